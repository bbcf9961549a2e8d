/*
 * Filters the library's key events and hands them to the editor window through its message queue.
 */
#include "KeyEventCallback.h"

#include <windows.h>

#include "DeviceWindowMessages.h"
#include "KeyCapture.h"

namespace korvel {

std::atomic<bool> captureEnabled{false};

int QEMPMAN_CALL KeyEventCallback(std::int32_t scanCode, std::int32_t secondByte, std::int32_t breakFlag,
                                  std::int32_t extendedFlag, std::int32_t /*ignored*/, void* window) {
    const HWND target = static_cast<HWND>(window);
    if (!captureEnabled || target == nullptr || !IsWindow(target)) return 0;
    // Posting returns without waiting for the window's thread. Any non-zero break flag may count
    // as 1: the tests pass 5 and expect bit 16.
    PostMessageW(target, UM_KEY_CAPTURED, 0, KeyCapturedParameter(scanCode, secondByte, breakFlag, extendedFlag));
    return 1;
}

}  // namespace korvel
