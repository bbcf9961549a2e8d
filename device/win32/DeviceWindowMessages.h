#pragma once
// The window messages that device communication sends: progress to the
// transfer dialog, captured keys to the virtual input editor.
#include <windows.h>

namespace korvel {

inline constexpr UINT UM_PROGRESS_POS = 4034;    // lparam: position, 0 after a failure, -1 complete
inline constexpr UINT UM_PROGRESS_RANGE = 4035;  // wparam: lower bound, lparam: upper bound
inline constexpr UINT UM_PROGRESS_TEXT = 4036;   // lparam: zero-terminated wide text, valid during the call
inline constexpr UINT UM_KEY_CAPTURED = 4038;    // lparam: KeyCapturedParameter

}  // namespace korvel
