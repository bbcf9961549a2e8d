// Push buttons that show one icon and are drawn by their parent window, so
// that a disabled one shows its picture greyed (DisabledLook).
#pragma once

#include <windows.h>

namespace korvel::win {

// Makes `button` owner drawn; its parent passes WM_DRAWITEM to DrawIconButton.
void MakeIconButton(HWND button);
// Gives `button` icon `iconId` of the program's own module, `size` pixels square.
void SetIconButtonIcon(HWND button, int iconId, int size);
// Draws an icon button for WM_DRAWITEM, its icon `iconSize` pixels square and
// centred; false when `item` is not a button's.
bool DrawIconButton(const DRAWITEMSTRUCT& item, int iconSize);

}  // namespace korvel::win
