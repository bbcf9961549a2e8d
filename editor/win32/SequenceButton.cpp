#include "SequenceButton.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <string>

#include "Dpi.h"
#include "Window.h"

namespace korvel::editor {

namespace {

constexpr int kFocusInset = 3;  // at 96 DPI

// The face of an enabled button: the theme's push button where a theme is
// active, the classic raised frame otherwise.
void DrawEnabledFace(const DRAWITEMSTRUCT& item, RECT& content) {
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    if (HTHEME theme = ::OpenThemeData(item.hwndItem, L"BUTTON")) {
        const int state = pushed ? PBS_PRESSED : PBS_NORMAL;
        ::DrawThemeBackground(theme, item.hDC, BP_PUSHBUTTON, state, &item.rcItem, nullptr);
        ::GetThemeBackgroundContentRect(theme, item.hDC, BP_PUSHBUTTON, state, &item.rcItem, &content);
        ::CloseThemeData(theme);
        return;
    }
    RECT frame = item.rcItem;
    ::DrawFrameControl(item.hDC, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const int edge = ::GetSystemMetrics(SM_CXEDGE);
    content = item.rcItem;
    ::InflateRect(&content, -edge, -edge);
}

}  // namespace

void MakeSequenceButton(HWND button) { ::SendMessageW(button, BM_SETSTYLE, BS_OWNERDRAW, TRUE); }

void DrawSequenceButton(const DRAWITEMSTRUCT& item) {
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    RECT content = item.rcItem;
    if (disabled) {
        ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
        ::FrameRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNSHADOW));
        ::InflateRect(&content, -1, -1);
    } else {
        DrawEnabledFace(item, content);
    }
    const std::wstring text = win::CWindow(item.hwndItem).Text();
    const HGDIOBJ previousFont =
        ::SelectObject(item.hDC, reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    const int previousMode = ::SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF previousColour = ::SetTextColor(item.hDC, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &content,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SetTextColor(item.hDC, previousColour);
    ::SetBkMode(item.hDC, previousMode);
    ::SelectObject(item.hDC, previousFont);
    if ((item.itemState & ODS_FOCUS) != 0 && !disabled) {
        RECT focus = item.rcItem;
        const int inset = win::ScaleForDpi(kFocusInset, win::WindowDpi(item.hwndItem));
        ::InflateRect(&focus, -inset, -inset);
        ::DrawFocusRect(item.hDC, &focus);
    }
}

}  // namespace korvel::editor
