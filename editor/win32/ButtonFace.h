// Push button faces drawn by hand, for windows that paint buttons of their own:
// the theme's push button where a theme is active, the classic raised frame
// otherwise.
#pragma once

#include <windows.h>

namespace korvel::editor {

enum class ButtonFaceState { Normal, Hot, Pressed, Disabled };

// Draws the face of a push button over `rect` of `dc` (in the theme of
// `window`) and returns the room inside its edges.
RECT DrawPushButtonFace(HWND window, HDC dc, const RECT& rect, ButtonFaceState state);

// The dotted focus rectangle a push button shows inside its edges, inset for
// the DPI of `window`.
void DrawButtonFocus(HWND window, HDC dc, const RECT& rect);

}  // namespace korvel::editor
