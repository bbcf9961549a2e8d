// QEMPMan.dll: the library calls over one simulated device per process.
#include <algorithm>
#include <cstring>
#include <string>

#include "Clock.h"
#include "QEMPManApi.h"
#include "SimulatedDeviceLibrary.h"
#include "WindowsEnvironment.h"

namespace {

korvel::sim::SimulatedDeviceLibrary& Device() {
    // Built on first use; its destructor at unload saves an open session.
    static korvel::sim::SimulatedDeviceLibrary device(
        [] { return korvel::sim::SettingsFromEnvironment(korvel::sim::WindowsEnvironment()); }, korvel::SystemClock());
    return device;
}

}  // namespace

extern "C" {

int QEMPMAN_CALL QEMPMan_Init(int deviceType, int deviceCode) { return Device().Init(deviceType, deviceCode); }

int QEMPMAN_CALL QEMPMan_Unload(int deviceType, int deviceCode) { return Device().Unload(deviceType, deviceCode); }

int QEMPMAN_CALL QEMPMan_WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                                 int* answerLength, int timeoutMs) {
    return Device().WriteEx(deviceType, command, commandLength, answer, answerLength, timeoutMs);
}

int QEMPMAN_CALL QEMPMan_Property_Set(int property, int value) { return Device().PropertySet(property, value); }

int QEMPMAN_CALL QEMPMan_GetVersion(std::uint8_t* version) { return Device().GetVersion(version); }

int QEMPMAN_CALL QEMPMan_Handler_Set_Keyboard(korvel::KeyEventHandler callback, int mode, void* window) {
    return Device().HandlerSetKeyboard(callback, mode, window);
}

int QEMPMAN_CALL QEMPMan_Handler_Remove_Keyboard() { return Device().HandlerRemoveKeyboard(); }

int QEMPMAN_CALL QEMPMan_Sim_PlayKeyEvents(const char* script) {
    // Null gets the answer of an unreadable script here, before Device() could build the device.
    return script == nullptr ? -1 : Device().PlayKeyEvents(script);
}

int QEMPMAN_CALL QEMPMan_Sim_LastError(char* text, int capacity) {
    // A local copy, so the bytes copied and the length returned belong to the same text.
    const std::string error = Device().LastError();
    if (text != nullptr && capacity > 0) {
        // One byte stays free for the zero: with 10 bytes of error and a capacity of 5, 4 are
        // copied, text[4] ends them and 10 is returned.
        const std::size_t copied = std::min(error.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(text, error.data(), copied);
        text[copied] = '\0';
    }
    return static_cast<int>(error.size());
}

}  // extern "C"
