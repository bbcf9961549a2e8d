#pragma once
// The seven calls of the QEMPMan device library, as one seam. Korvel's binding
// forwards them to QEMPMan.dll; tests use the simulated device in process or a
// scripted fake.
#include <cstdint>

#if defined(_WIN32)
// QEMPMan follows the Windows API convention: __stdcall, exported under the
// plain names (QEMPMan_Init, ...) so that any binder finds them.
#define QEMPMAN_CALL __stdcall
#else
#define QEMPMAN_CALL
#endif

namespace korvel {

// Device types that the library takes as its first argument.
inline constexpr int DEVICE_TYPE_NONE = -1;
inline constexpr int DEVICE_TYPE_USB = 0;
inline constexpr int DEVICE_TYPE_PS2 = 1;

// The handler the library calls for every key event of the device: scan code, a
// second byte, break flag, extended flag, a value the receiver ignores, and
// the window handle given when the handler was installed.
using KeyEventHandler = int(QEMPMAN_CALL*)(std::int32_t scanCode, std::int32_t secondByte, std::int32_t breakFlag,
                                           std::int32_t extendedFlag, std::int32_t ignored, void* window);

class DeviceLibrary {
public:
    virtual ~DeviceLibrary() = default;

    virtual int Init(int deviceType, int deviceCode) = 0;
    virtual int Unload(int deviceType, int deviceCode) = 0;
    // answerLength: in the answer buffer's capacity, out the bytes received.
    virtual int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                        int* answerLength, int timeoutMs) = 0;
    virtual int PropertySet(int property, int value) = 0;
    // Fills four bytes: the library version, most significant part first.
    virtual int GetVersion(std::uint8_t* version) = 0;
    virtual int HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) = 0;
    virtual int HandlerRemoveKeyboard() = 0;

    // True for our simulated keyboard: the tools say so wherever a user
    // could take it for a real one. No device's own library is.
    virtual bool IsSimulated() const { return false; }
};

}  // namespace korvel
