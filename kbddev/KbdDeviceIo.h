#pragma once
// What the keyboard channel needs from the operating system: find the present
// keyboard device interfaces, open one, exchange a control request with the
// filter driver behind it, close it. SetupAPI and DeviceIoControl in the
// product, a scripted driver in tests.
#include <cstdint>
#include <span>

namespace korvel {

// An open keyboard interface as the backend names it; kNoKbdDevice is none.
using KbdDeviceHandle = std::uintptr_t;
inline constexpr KbdDeviceHandle kNoKbdDevice = 0;

struct KbdControlResult {
    bool succeeded = false;
    std::uint32_t systemError = 0;    // the system's error code when not succeeded
    std::uint32_t bytesReturned = 0;  // as the driver reported it
};

class KbdDeviceIo {
public:
    virtual ~KbdDeviceIo() = default;

    // Replaces the kept interface list by a fresh one of the present keyboard
    // interfaces and returns how many it holds (0 also when no list could be made).
    virtual int EnumerateInterfaces() = 0;
    // Drops the kept interface list.
    virtual void ReleaseInterfaces() = 0;
    // Opens interface `index` of the kept list; kNoKbdDevice when that fails.
    virtual KbdDeviceHandle OpenInterface(int index) = 0;
    virtual KbdControlResult Control(KbdDeviceHandle device, std::span<const std::uint8_t> input,
                                     std::span<std::uint8_t> output) = 0;
    // The system's result of closing the handle (nonzero on success).
    virtual int Close(KbdDeviceHandle device) = 0;
};

}  // namespace korvel
