/*
 * Draws one button from the state bits of its DRAWITEMSTRUCT: flat and framed when disabled,
 * otherwise a push button face that looks pressed while ODS_SELECTED is set. Either branch leaves
 * in `content` the rectangle in which the caption is then centred.
 */
#include "SequenceButton.h"

#include <string>

#include "ButtonFace.h"
#include "Window.h"

namespace korvel::editor {

void MakeSequenceButton(HWND button) { ::SendMessageW(button, BM_SETSTYLE, BS_OWNERDRAW, TRUE); }

void DrawSequenceButton(const DRAWITEMSTRUCT& item) {
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    RECT content = item.rcItem;
    // The system owns these brushes, so they are not deleted here.
    if (disabled) {
        ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
        ::FrameRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNSHADOW));
        ::InflateRect(&content, -1, -1);
    } else {
        const bool pushed = (item.itemState & ODS_SELECTED) != 0;
        const ButtonTheme theme(item.hwndItem);
        content = DrawPushButtonFace(theme, item.hDC, item.rcItem,
                                     pushed ? ButtonFaceState::Pressed : ButtonFaceState::Normal);
    }
    const std::wstring text = win::CWindow(item.hwndItem).Text();
    // The control's own font has to be asked for and selected. Font, background mode and text
    // colour are put back afterwards, because the device context belongs to the caller.
    const HGDIOBJ previousFont =
        ::SelectObject(item.hDC, reinterpret_cast<HFONT>(::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    const int previousMode = ::SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF previousColour = ::SetTextColor(item.hDC, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &content,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    ::SetTextColor(item.hDC, previousColour);
    ::SetBkMode(item.hDC, previousMode);
    ::SelectObject(item.hDC, previousFont);
    if ((item.itemState & ODS_FOCUS) != 0 && !disabled) DrawButtonFocus(item.hwndItem, item.hDC, item.rcItem);
}

}  // namespace korvel::editor
