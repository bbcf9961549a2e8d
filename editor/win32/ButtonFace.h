// Push button faces drawn by hand, for windows that paint buttons of their own:
// the theme's push button where a theme is active, the classic raised frame
// otherwise.
#pragma once

#include <windows.h>
#include <uxtheme.h>

namespace korvel::editor {

enum class ButtonFaceState { Normal, Hot, Pressed, Disabled };

// The push button theme of a window, while it lives; none where no theme is
// active. Opening one is a round trip to Wine's server (a window property),
// so a window that draws many buttons keeps one.
class ButtonTheme {
public:
    ButtonTheme() = default;
    explicit ButtonTheme(HWND window) { Open(window); }
    ~ButtonTheme() { Close(); }
    ButtonTheme(const ButtonTheme&) = delete;
    ButtonTheme& operator=(const ButtonTheme&) = delete;
    // Again after WM_THEMECHANGED.
    void Open(HWND window);
    HTHEME Handle() const { return theme_; }

private:
    void Close();
    HTHEME theme_ = nullptr;
};

// Draws the face of a push button over `rect` of `dc` in `theme` (the
// classic raised frame without one) and returns the room inside its edges.
RECT DrawPushButtonFace(const ButtonTheme& theme, HDC dc, const RECT& rect, ButtonFaceState state);

// The dotted focus rectangle a push button shows inside its edges, inset for
// the DPI of `window`.
void DrawButtonFocus(HWND window, HDC dc, const RECT& rect);

}  // namespace korvel::editor
