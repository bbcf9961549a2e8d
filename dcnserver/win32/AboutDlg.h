#pragma once
// The About box (dialog 100), opened from the server window's system menu.
#include <windows.h>

namespace korvel {

void RunAboutBox(HWND owner);

}  // namespace korvel
