// Korvel's own window messages. Pages, dialogs and the transfer dialog talk to
// the main window (and it to them) with these numbers.
#pragma once

#include <windows.h>

inline constexpr UINT UM_SHOW_MESSAGE = 4024;
inline constexpr UINT UM_RELOAD_CONFIG = 4027;
inline constexpr UINT UM_TRANSFER_DONE = 4028;
// A key page opens the key definition dialog of a key (wparam: its button
// index).
inline constexpr UINT UM_KEY_BUTTON_CLICKED = 4030;
inline constexpr UINT UM_PICTURE_CLICK = 4031;
inline constexpr UINT UM_GLOBAL_VOLUME = 4032;
inline constexpr UINT UM_APPLY_VOLUME = 4033;
// 4034-4036 (progress) and 4038 (captured key) come from the device code:
// device/win32/DeviceWindowMessages.h.
inline constexpr UINT UM_LANGUAGE_CHANGED = 4037;
inline constexpr UINT UM_SET_FW_VERSION = 4039;

// The list selection dialog's private fill request (application range + 100).
inline constexpr UINT UM_FILL_LIST = WM_APP + 100;
// The transfer dialog's worker asks its window whether a write may go on to
// the device that opened (lparam: its version text); the result is 1 or 0.
inline constexpr UINT UM_CONFIRM_WRITE = WM_APP + 101;
// The MSR page checks a filtering box the user left (wparam: its id; lparam:
// the page's count of range reports when it was left).
inline constexpr UINT UM_FILTERING_FIELD_LEFT = WM_APP + 103;

// Control ids of the keylock page's labels, created at run time.
inline constexpr int KeylockLabelId = 60000;
