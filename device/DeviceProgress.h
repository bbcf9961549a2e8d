#pragma once
// Where the channel reports progress. The Windows side turns these calls into
// synchronous window messages to the transfer dialog; tests record them.
#include <string_view>

namespace korvel {

class DeviceProgressSink {
public:
    virtual ~DeviceProgressSink() = default;

    // False once the receiver is gone; transfers need a live receiver.
    virtual bool IsAlive() const = 0;
    virtual void SetProgressText(std::u16string_view text) = 0;
    virtual void SetProgressRange(int lower, int upper) = 0;
    // 0 after a failure, -1 when the transfer is complete.
    virtual void SetProgressPos(int position) = 0;
};

// A receiver that is always there and shows nothing, for programs without a
// progress display.
class SilentProgressSink final : public DeviceProgressSink {
public:
    bool IsAlive() const override { return true; }
    void SetProgressText(std::u16string_view) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
};

}  // namespace korvel
