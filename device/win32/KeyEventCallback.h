#pragma once
// The key-event handler that Korvel installs with QEMPMan_Handler_Set_Keyboard.
// It only posts UM_KEY_CAPTURED to the window given at install, so the editor
// changes its list on its own thread whichever thread the library calls from.
#include <atomic>
#include <cstdint>

#include "DeviceLibrary.h"

namespace korvel {

// Set by the virtual input editor and the key definition dialog while keys
// of the device are wanted.
extern std::atomic<bool> captureEnabled;

// Returns 1 after posting, 0 when capture is off or the window is gone.
int QEMPMAN_CALL KeyEventCallback(std::int32_t scanCode, std::int32_t secondByte, std::int32_t breakFlag,
                                  std::int32_t extendedFlag, std::int32_t ignored, void* window);

}  // namespace korvel
