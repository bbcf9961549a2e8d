#pragma once
// The device library as Korvel uses it: QEMPMan.dll, bound at load time, so
// that a program without the library does not start.
#include "DeviceLibrary.h"

namespace korvel {

class QEMPManLibrary final : public DeviceLibrary {
public:
    int Init(int deviceType, int deviceCode) override;
    int Unload(int deviceType, int deviceCode) override;
    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                int* answerLength, int timeoutMs) override;
    int PropertySet(int property, int value) override;
    int GetVersion(std::uint8_t* version) override;
    int HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) override;
    int HandlerRemoveKeyboard() override;
};

// The one binding of the process.
QEMPManLibrary& TheQEMPManLibrary();

}  // namespace korvel
