#pragma once
// The keyboard channel's device I/O on Windows: SetupAPI finds the present
// keyboard device interfaces, CreateFileA opens one, and every exchange with
// the filter driver is the keyboard set-indicators control request.
#include <windows.h>

#include <setupapi.h>

#include "KbdDeviceIo.h"

namespace korvel {

class WinKbdDeviceIo final : public KbdDeviceIo {
public:
    WinKbdDeviceIo() = default;
    WinKbdDeviceIo(const WinKbdDeviceIo&) = delete;
    WinKbdDeviceIo& operator=(const WinKbdDeviceIo&) = delete;
    ~WinKbdDeviceIo() override;

    int EnumerateInterfaces() override;
    void ReleaseInterfaces() override;
    KbdDeviceHandle OpenInterface(int index) override;
    KbdControlResult Control(KbdDeviceHandle device, std::span<const std::uint8_t> input,
                             std::span<std::uint8_t> output) override;
    int Close(KbdDeviceHandle device) override;

private:
    HDEVINFO interfaces_ = INVALID_HANDLE_VALUE;
};

}  // namespace korvel
