#pragma once
// Test doubles of the device channel's surroundings: a device library that
// records every call and answers packets by script, and a progress receiver
// that records what it is told.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DeviceLibrary.h"
#include "DeviceProgress.h"
#include "DeviceResult.h"

namespace korvel::test {

using Bytes = std::vector<std::uint8_t>;

struct ScriptedReply {
    DeviceResult result = DR_SUCCESS;
    Bytes answer;  // as the library hands it over (PS/2 already encoded)
};

class ScriptedLibrary final : public DeviceLibrary {
public:
    // Answers packet number `index` (from 0); the default succeeds with no answer bytes.
    std::function<ScriptedReply(const Bytes& packet, int index)> reply;
    DeviceResult initResult = DR_SUCCESS;
    DeviceResult unloadResult = DR_SUCCESS;
    // Answers PropertySet; the default succeeds.
    std::function<DeviceResult(int property, int value)> propertyReply;
    std::vector<DeviceResult> initResults;  // consumed first, one per Init
    // The answer length a faulty library claims for every answer, instead of
    // the bytes it gave.
    std::optional<int> claimedAnswerLength;

    struct Sent {
        int deviceType;
        Bytes packet;
        int capacity;
        int timeoutMs;
    };
    std::vector<Sent> sent;
    std::vector<std::pair<int, int>> inits, unloads, properties;

    int Init(int deviceType, int deviceCode) override;
    int Unload(int deviceType, int deviceCode) override;
    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override;
    int PropertySet(int property, int value) override;
    int GetVersion(std::uint8_t* version) override;
    int HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) override;
    int HandlerRemoveKeyboard() override;

    // Packets sent whose first bytes equal `prefix`.
    int CountSent(const Bytes& prefix) const;
};

struct ProgressEvent {
    enum Kind { Text, Range, Pos } kind;
    int value;  // upper bound or position
    std::u16string text;
    bool operator==(const ProgressEvent&) const = default;
};

class RecordingProgress final : public DeviceProgressSink {
public:
    bool alive = true;
    std::vector<ProgressEvent> events;
    // Called after every position, e.g. to request cancellation at a chosen point.
    std::function<void(int position)> onPosition;

    bool IsAlive() const override { return alive; }
    void SetProgressText(std::u16string_view text) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int position) override;

    std::vector<int> Positions() const;
    std::vector<int> Ranges() const;
    std::vector<std::u16string> Texts() const;
};

}  // namespace korvel::test
