#include "QEMPManLibrary.h"

#include "QEMPManApi.h"

namespace korvel {

int QEMPManLibrary::Init(int deviceType, int deviceCode) { return QEMPMan_Init(deviceType, deviceCode); }

int QEMPManLibrary::Unload(int deviceType, int deviceCode) { return QEMPMan_Unload(deviceType, deviceCode); }

int QEMPManLibrary::WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                            int* answerLength, int timeoutMs) {
    return QEMPMan_WriteEx(deviceType, command, commandLength, answer, answerLength, timeoutMs);
}

int QEMPManLibrary::PropertySet(int property, int value) { return QEMPMan_Property_Set(property, value); }

int QEMPManLibrary::GetVersion(std::uint8_t* version) { return QEMPMan_GetVersion(version); }

int QEMPManLibrary::HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) {
    return QEMPMan_Handler_Set_Keyboard(callback, mode, window);
}

int QEMPManLibrary::HandlerRemoveKeyboard() { return QEMPMan_Handler_Remove_Keyboard(); }

QEMPManLibrary& TheQEMPManLibrary() {
    static QEMPManLibrary library;
    return library;
}

}  // namespace korvel
