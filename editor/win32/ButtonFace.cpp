#include "ButtonFace.h"

#include <vssym32.h>

#include "Dpi.h"

namespace korvel::editor {

namespace {

constexpr int kFocusInset = 3;  // at 96 DPI

int ThemeState(ButtonFaceState state) {
    switch (state) {
    case ButtonFaceState::Hot: return PBS_HOT;
    case ButtonFaceState::Pressed: return PBS_PRESSED;
    case ButtonFaceState::Disabled: return PBS_DISABLED;
    case ButtonFaceState::Normal: break;
    }
    return PBS_NORMAL;
}

}  // namespace

void ButtonTheme::Open(HWND window) {
    // Open may be called again on the same object, and a handle not closed first would leak.
    Close();
    theme_ = ::OpenThemeData(window, L"BUTTON");
}

void ButtonTheme::Close() {
    if (theme_ != nullptr) ::CloseThemeData(theme_);
    theme_ = nullptr;
}

RECT DrawPushButtonFace(const ButtonTheme& theme, HDC dc, const RECT& rect, ButtonFaceState state) {
    // Starts as the whole rectangle, so the result stays defined when the theme query below fails.
    RECT content = rect;
    if (theme.Handle() != nullptr) {
        const int part = ThemeState(state);
        ::DrawThemeBackground(theme.Handle(), dc, BP_PUSHBUTTON, part, &rect, nullptr);
        ::GetThemeBackgroundContentRect(theme.Handle(), dc, BP_PUSHBUTTON, part, &rect, &content);
        return content;
    }
    RECT frame = rect;
    UINT look = DFCS_BUTTONPUSH;
    if (state == ButtonFaceState::Pressed) look |= DFCS_PUSHED;
    if (state == ButtonFaceState::Disabled) look |= DFCS_INACTIVE;
    ::DrawFrameControl(dc, &frame, DFC_BUTTON, look);
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    ::InflateRect(&content, -edge, -edge);
    return content;
}

void DrawButtonFocus(HWND window, HDC dc, const RECT& rect) {
    RECT focus = rect;
    // 3 pixels at 96 DPI become 6 at 192.
    const int inset = win::ScaleForDpi(kFocusInset, win::WindowDpi(window));
    ::InflateRect(&focus, -inset, -inset);
    ::DrawFocusRect(dc, &focus);
}

}  // namespace korvel::editor
