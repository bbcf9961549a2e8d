#pragma once
// Progress of the channel as synchronous messages to a window (the transfer
// dialog): the window's thread must keep dispatching while a transfer runs.
// Every message stops the transfer until the window has taken it, so plain
// positions go at most every few tens of milliseconds, more often than the
// eye sees the bar move; the first of a range, a failure's 0 and the end
// (-1) always go.
#include <windows.h>

#include <chrono>

#include "DeviceProgress.h"

namespace korvel {

class WindowProgressSink final : public DeviceProgressSink {
public:
    explicit WindowProgressSink(HWND window) : window_(window) {}

    bool IsAlive() const override;
    void SetProgressText(std::u16string_view text) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int position) override;

private:
    HWND window_;
    std::chrono::steady_clock::time_point lastPosition_{};
    bool rangeStarted_ = false;
};

}  // namespace korvel
