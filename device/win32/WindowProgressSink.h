#pragma once
// Progress of the channel as synchronous messages to a window (the transfer
// dialog): the window's thread must keep dispatching while a transfer runs.
#include <windows.h>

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
};

}  // namespace korvel
