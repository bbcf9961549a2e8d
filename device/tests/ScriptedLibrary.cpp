#include "ScriptedLibrary.h"

#include <algorithm>

namespace korvel::test {

int ScriptedLibrary::Init(int deviceType, int deviceCode) {
    inits.emplace_back(deviceType, deviceCode);
    // Queued results go first, one per call. With two queued, the third Init returns initResult.
    if (!initResults.empty()) {
        const DeviceResult result = initResults.front();
        initResults.erase(initResults.begin());
        return result;
    }
    return initResult;
}

int ScriptedLibrary::Unload(int deviceType, int deviceCode) {
    unloads.emplace_back(deviceType, deviceCode);
    return unloadResult;
}

int ScriptedLibrary::WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                             int* answerLength, int timeoutMs) {
    const Bytes packet(command, command + commandLength);
    sent.push_back({deviceType, packet, *answerLength, timeoutMs});
    const ScriptedReply scripted = reply ? reply(packet, static_cast<int>(sent.size()) - 1) : ScriptedReply{};
    if (scripted.result != DR_SUCCESS) return scripted.result;
    const auto length = std::min<std::size_t>(scripted.answer.size(), static_cast<std::size_t>(*answerLength));
    std::copy_n(scripted.answer.begin(), length, answer);
    *answerLength = claimedAnswerLength.value_or(static_cast<int>(length));
    return DR_SUCCESS;
}

int ScriptedLibrary::PropertySet(int property, int value) {
    properties.emplace_back(property, value);
    return propertyReply ? propertyReply(property, value) : DR_SUCCESS;
}

int ScriptedLibrary::GetVersion(std::uint8_t* version) {
    std::fill_n(version, 4, std::uint8_t{0});
    return DR_SUCCESS;
}

int ScriptedLibrary::HandlerSetKeyboard(KeyEventHandler, int, void*) { return DR_SUCCESS; }
int ScriptedLibrary::HandlerRemoveKeyboard() { return DR_SUCCESS; }

int ScriptedLibrary::CountSent(const Bytes& prefix) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) {
        // The size test comes first so that a packet shorter than the prefix is not read past its
        // end.
        return s.packet.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), s.packet.begin());
    }));
}

void RecordingProgress::SetProgressText(std::u16string_view text) {
    events.push_back({ProgressEvent::Text, 0, std::u16string(text)});
}

void RecordingProgress::SetProgressRange(int, int upper) { events.push_back({ProgressEvent::Range, upper, {}}); }

void RecordingProgress::SetProgressPos(int position) {
    events.push_back({ProgressEvent::Pos, position, {}});
    // Runs after the event is stored, so a callback already finds this position in the list.
    if (onPosition) onPosition(position);
}

namespace {

template <typename Value, typename Pick>
std::vector<Value> Collect(const std::vector<ProgressEvent>& events, ProgressEvent::Kind kind, Pick pick) {
    std::vector<Value> values;
    for (const ProgressEvent& event : events) {
        if (event.kind == kind) values.push_back(pick(event));
    }
    return values;
}

}  // namespace

std::vector<int> RecordingProgress::Positions() const {
    return Collect<int>(events, ProgressEvent::Pos, [](const ProgressEvent& e) { return e.value; });
}

std::vector<int> RecordingProgress::Ranges() const {
    return Collect<int>(events, ProgressEvent::Range, [](const ProgressEvent& e) { return e.value; });
}

std::vector<std::u16string> RecordingProgress::Texts() const {
    return Collect<std::u16string>(events, ProgressEvent::Text, [](const ProgressEvent& e) { return e.text; });
}

}  // namespace korvel::test
