#include "CPOSDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

#include "DevConfig.h"
#include "DeviceMessages.h"
#include "DeviceProgress.h"
#include "ModelCatalogue.h"
#include "Ps2Answer.h"

namespace korvel {

namespace p = protocol;

namespace {

// EraseKeylockTable sends one erase command for each value, in this order.
constexpr std::uint8_t KEYLOCK_UNITS[] = {0xAE, 0xBE, 0xCE, 0xDE};
constexpr std::chrono::milliseconds WAIT_AFTER_LAYOUT1_CLOSE{500};
constexpr std::chrono::milliseconds WAIT_AFTER_CLOSE{800};
constexpr std::chrono::milliseconds WAIT_AFTER_POST_WRITE{1500};
// The first word of the version text is counted but not kept, so up to six words after it survive.
constexpr int MAX_FIRMWARE_TOKENS = 6;

// High and Low split a 16-bit address into its two command bytes: 0x1234 gives 0x12 and 0x34. Bits
// above the sixteenth are dropped.
std::uint8_t High(int address) { return static_cast<std::uint8_t>(address >> 8); }
std::uint8_t Low(int address) { return static_cast<std::uint8_t>(address & 0xFF); }

}  // namespace

CPOSDevice::CPOSDevice(DeviceLibrary& library, Clock& clock, StringLoader strings)
    : library_(library), clock_(clock), strings_(std::move(strings)) {}

// An interface type other than these two gives DEVICE_TYPE_NONE, which LibraryOpenArguments later
// refuses.
int CPOSDevice::DeviceTypeForInterface(int interfaceType) {
    switch (interfaceType) {
    case INTERFACE_PS2: return DEVICE_TYPE_PS2;
    case INTERFACE_USB: return DEVICE_TYPE_USB;
    default: return DEVICE_TYPE_NONE;
    }
}

void CPOSDevice::Attach(CDevConfig* image) {
    config = image;
    // A null image detaches: with no device type left, Open and Close return DR_INVALID_DATA
    // before they reach the library.
    deviceType = image ? DeviceTypeForInterface(image->Data().interfaceType) : DEVICE_TYPE_NONE;
}

DeviceResult CPOSDevice::Transact(const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                                  int* answerLength, int timeoutMs) {
    // Zero asks for the block timeout of the attached device type; the block reads, writes and
    // erases pass it.
    if (timeoutMs == 0) {
        timeoutMs = deviceType == DEVICE_TYPE_PS2 ? p::PS2_BLOCK_TIMEOUT_MS : p::USB_BLOCK_TIMEOUT_MS;
    }
    // Saved before the call, because the library overwrites the capacity with the received length.
    const int capacity = *answerLength;
    const DeviceResult result = library_.WriteEx(deviceType, command, commandLength, answer, answerLength, timeoutMs);
    // On a failure the length stays as the library left it, neither bounded nor decoded, so
    // callers must look at the result first.
    if (result != DR_SUCCESS) return result;
    // The library's length is not trusted further than the buffer reaches:
    // the decoding and every reader of the answer go by it.
    *answerLength = std::clamp(*answerLength, 0, capacity);
    // Decoding comes after the clamp, so it stays inside the buffer; callers then see the decoded
    // length, not the received one.
    if (deviceType == DEVICE_TYPE_PS2) *answerLength = DecodePs2Answer(answer, *answerLength);
    return DR_SUCCESS;
}

DeviceResult CPOSDevice::Send(const p::Command& command, AnswerBuffer& answer, int& answerLength, int timeoutMs) {
    return Transact(command.data(), static_cast<int>(command.size()), answer.data(), &answerLength, timeoutMs);
}

// The answer buffer still has the size the device may fill.
DeviceResult CPOSDevice::SendPacket(const std::uint8_t* packet, int length, int answerCapacity, int timeoutMs) {
    AnswerBuffer answer{};
    // answerCapacity must not exceed the size of AnswerBuffer, since the library takes it as the
    // room it may fill.
    int answerLength = answerCapacity;
    return Transact(packet, length, answer.data(), &answerLength, timeoutMs);
}

DeviceResult CPOSDevice::Send(const p::Command& command, int answerCapacity, int timeoutMs) {
    return SendPacket(command.data(), static_cast<int>(command.size()), answerCapacity, timeoutMs);
}

// Open and Close both ask here, so with an unchanged config the library is unloaded with the same
// pair it was initialised with. A USB model that the catalogue does not list gets code 0, as PS/2
// does.
DeviceResult CPOSDevice::LibraryOpenArguments(int& type, int& code) const {
    if (config == nullptr) return DR_INVALID_DATA;
    type = deviceType;
    if (deviceType == DEVICE_TYPE_USB) {
        const ModelInfo* model = FindModelById(config->Data().modelId);
        code = model ? model->deviceCode : 0;
        return DR_SUCCESS;
    }
    if (deviceType == DEVICE_TYPE_PS2) {
        code = 0;
        return DR_SUCCESS;
    }
    return DR_INVALID_DATA;
}

DeviceResult CPOSDevice::Open() {
    int type = 0;
    int code = 0;
    if (const DeviceResult invalid = LibraryOpenArguments(type, code); invalid != DR_SUCCESS) return invalid;
    const DeviceResult result = library_.Init(type, code);
    // A library that is already initialised is no failure: the identify command still goes out,
    // and its result decides whether Open succeeded.
    if (result != DR_SUCCESS && result != DR_ALREADY_DONE) return result;
    return Send(p::MakeCommand(p::GROUP_SYSTEM, p::SYSTEM_IDENTIFY), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
}

DeviceResult CPOSDevice::Close() {
    int type = 0;
    int code = 0;
    if (const DeviceResult invalid = LibraryOpenArguments(type, code); invalid != DR_SUCCESS) return invalid;
    return library_.Unload(type, code);
}

std::u16string CPOSDevice::GetFirmwareVersion() {
    AnswerBuffer answer{};
    int answerLength = static_cast<int>(answer.size());
    const DeviceResult result =
        Send(p::MakeCommand(p::GROUP_SYSTEM, p::SYSTEM_VERSION), answer, answerLength, p::CONFIG_TIMEOUT_MS);
    // An empty text stands both for a refused command and for an empty answer.
    if (result != DR_SUCCESS || answerLength <= 0) return {};
    // An 8-bit text; the versions the devices report are plain ASCII, so each
    // byte is taken as its Latin-1 character.
    const auto end = std::find(answer.begin(), answer.end(), std::uint8_t{0});
    return std::u16string(answer.begin(), end);
}

bool CPOSDevice::FormatFirmwareVersion(std::u16string& text) {
    if (text.empty()) return false;
    constexpr std::u16string_view separators = u"= ";
    const std::u16string_view source = text;
    std::u16string kept;
    int token = 0;
    std::size_t start = source.find_first_not_of(separators);
    while (start != std::u16string_view::npos && token <= MAX_FIRMWARE_TOKENS) {
        const std::size_t end = source.find_first_of(separators, start);
        if (token > 0) {
            kept += source.substr(start, end - start);
            kept += u' ';
        }
        ++token;
        start = source.find_first_not_of(separators, end);
    }
    std::transform(kept.begin(), kept.end(), kept.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; });
    text = std::u16string(DefaultDeviceMessageText(IDS_FW_VERSION_PREFIX)) + kept;
    return true;
}

DeviceResult CPOSDevice::SetKeyboardLanguage(int language) {
    // The range is checked before the narrowing to a byte, which would turn 256 into 0.
    if (language < 0 || language > p::MAX_LANGUAGE) return DR_INVALID_DATA;
    return Send(p::MakeCommand(p::GROUP_LANGUAGE, p::LANGUAGE_SET, static_cast<std::uint8_t>(language)),
                p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
}

DeviceResult CPOSDevice::QueryRecordLengths(int slot, AnswerBuffer* answer) {
    if (slot < 0 || slot >= p::SLOTS_PER_LAYER) return DR_INVALID_DATA;
    if (answer == nullptr) return DR_BAD_ARGUMENT;
    answer->fill(0);  // a short answer must not leave another slot's lengths
    int answerLength = static_cast<int>(answer->size());
    return Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_USED_LENGTHS, static_cast<std::uint8_t>(slot)), *answer,
                answerLength, 0);
}

DeviceResult CPOSDevice::ReadBlock(int address, int length, AnswerBuffer& answer) {
    answer.fill(0);
    if (length > static_cast<int>(answer.size())) return DR_BAD_ARGUMENT;
    if (length < 1 || length > p::MAX_READ_LENGTH) return DR_INVALID_DATA;
    int answerLength = static_cast<int>(answer.size());
    return Send(
        p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_READ, High(address), Low(address), static_cast<std::uint8_t>(length)),
        answer, answerLength, 0);
}

void CPOSDevice::StoreReadRecord(KeyRecord& record, const AnswerBuffer& answer, int length) {
    if (length > static_cast<int>(sizeof(KeyRecord))) return;
    // Zeroed first, so that a shorter record keeps no tail of the old one. The length must not be
    // negative, as the cast below would make it huge.
    std::memset(&record, 0, sizeof(record));
    std::memcpy(&record, answer.data(), static_cast<std::size_t>(length));
    config->modified = true;
}

DeviceResult CPOSDevice::WriteBlock(const std::uint8_t* data, int length, int addressHigh, int addressLow) {
    if (data == nullptr || length < 1 || length > p::MAX_WRITE_DATA) return DR_BAD_ARGUMENT;
    if (addressHigh < 0 || addressHigh > 0xFF || addressLow < 0 || addressLow > 0xFF) return DR_INVALID_DATA;
    // clang-format off
    std::array<std::uint8_t, p::WRITE_HEADER_LENGTH + p::MAX_WRITE_DATA + 1> packet{
        p::PACKET_START, p::GROUP_WRITE, p::WRITE_BLOCK, static_cast<std::uint8_t>(addressHigh),
        static_cast<std::uint8_t>(addressLow), static_cast<std::uint8_t>(length)};
    // clang-format on
    std::copy(data, data + length, packet.begin() + p::WRITE_HEADER_LENGTH);
    // The sum of the data bytes modulo 256, without the header: 0xF0 and 0x20 add up to 0x110 and
    // give 0x10.
    packet[p::WRITE_HEADER_LENGTH + length] = static_cast<std::uint8_t>(std::accumulate(data, data + length, 0u));
    return SendPacket(packet.data(), p::WRITE_HEADER_LENGTH + length + 1, p::SHORT_ANSWER, 0);
}

DeviceResult CPOSDevice::WriteBlockAt(const std::uint8_t* data, int length, int address) {
    // The address has to fit in 16 bits; High and Low cut it to bytes, so the range check in
    // WriteBlock cannot refuse it.
    return WriteBlock(data, length, High(address), Low(address));
}

DeviceResult CPOSDevice::EraseKeyTable() {
    ReportText(Text(IDS_ERASING_KEY_TABLE));
    ReportRange(std::popcount(keyUnits));
    if (!HasLiveWindow()) return DR_FAILED;
    DeviceResult result = DR_SUCCESS;
    int erased = 0;
    for (int layer = 0; layer < p::LAYERS; ++layer) {
        // A failed unit ends its layer; the other layers are still erased.
        for (int unit = 0; unit < p::KEY_UNITS_PER_LAYER; ++unit) {
            if (!HasKeySlot(keyUnits, layer, unit * p::SLOTS_PER_ERASE_UNIT)) continue;
            result = Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_ERASE, p::KeyUnitHighByte(layer, unit)),
                          p::LONG_ANSWER, 0);
            if (result != DR_SUCCESS) break;
            ReportPosition(++erased);
        }
    }
    return result;
}

DeviceResult CPOSDevice::EraseKeylockTable() {
    // Stops at the first refusal, so the units after it are not erased.
    for (const std::uint8_t unit : KEYLOCK_UNITS) {
        const DeviceResult result = Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_ERASE, unit), p::LONG_ANSWER, 0);
        if (result != DR_SUCCESS) return result;
    }
    return DR_SUCCESS;
}

DeviceResult CPOSDevice::FinishSession(int msrLayout) {
    // Layout 1 closes through the system group, the others through the memory group with a longer
    // wait. The wait follows a refused command too, which is why the result is kept until after
    // it.
    if (msrLayout == MSR_LAYOUT_1) {
        const DeviceResult result =
            Send(p::MakeCommand(p::GROUP_SYSTEM, p::SYSTEM_CLOSE), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
        clock_.SleepFor(WAIT_AFTER_LAYOUT1_CLOSE);
        return result;
    }
    const DeviceResult result =
        Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_CLOSE), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
    clock_.SleepFor(WAIT_AFTER_CLOSE);
    return result;
}

DeviceResult CPOSDevice::FinishWrite() {
    const DeviceResult result =
        Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_POST_WRITE), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
    clock_.SleepFor(WAIT_AFTER_POST_WRITE);
    // The close is sent even when the post-write command was refused, so the device is not left
    // without it.
    const DeviceResult closed =
        Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_CLOSE), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
    clock_.SleepFor(WAIT_AFTER_CLOSE);
    // Either refusal means the device may not have kept what was written.
    return result != DR_SUCCESS ? result : closed;
}

// Takes the erase as a member pointer, so that the key table and the keylocks share one opening.
// It reads config unchecked; CanTransfer is the test for that. Cancellation returns false without
// touching the position, whereas a failure sets it to 0.
bool CPOSDevice::BeginTableWrite(DeviceResult (CPOSDevice::*erase)()) {
    if (SetKeyboardLanguage(config->Data().keyNameLanguage) != DR_SUCCESS) return Fail();
    if (cancelRequested) return false;
    if ((this->*erase)() != DR_SUCCESS) return Fail();
    // A cancel seen here ends the write after the erase has already been done.
    return !cancelRequested;
}

int CPOSDevice::CountUsedRecords(int groups, int perGroup, const std::function<int(int, int)>& usedLength) {
    int count = 0;
    for (int group = 0; group < groups; ++group) {
        for (int index = 0; index < perGroup; ++index) {
            if (usedLength(group, index) != 0) ++count;
            // Polled after each record; -1 keeps a cancelled count apart from a true count of 0.
            if (cancelRequested) return -1;
        }
    }
    return count;
}

bool CPOSDevice::HasLiveWindow() const { return progressWindow != nullptr && progressWindow->IsAlive(); }

bool CPOSDevice::CanTransfer() const { return config != nullptr && HasLiveWindow(); }

void CPOSDevice::ReportText(std::u16string_view text) {
    if (progressWindow) progressWindow->SetProgressText(text);
}

void CPOSDevice::ReportPartText(int formatId, std::u16string_view part) {
    ReportText(FormatWithText(Text(formatId), part));
}

void CPOSDevice::ReportRange(int upper) {
    if (progressWindow) progressWindow->SetProgressRange(0, upper);
}

void CPOSDevice::ReportPosition(int position) {
    if (progressWindow) progressWindow->SetProgressPos(position);
}

bool CPOSDevice::Fail(int position) {
    ReportPosition(position);
    return false;
}

bool CPOSDevice::Complete() {
    ReportPosition(-1);
    // Without this, a cancel that arrived after the last poll would end the next transfer. Fail
    // leaves the request as it is.
    cancelRequested = false;
    return true;
}

std::u16string CPOSDevice::Text(int messageId) const {
    // An empty std::function would throw when called, so without a loader the built-in texts are
    // used.
    if (strings_) return strings_(messageId);
    return std::u16string(DefaultDeviceMessageText(messageId));
}

}  // namespace korvel
