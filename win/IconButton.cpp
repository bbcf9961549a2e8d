#include "IconButton.h"

#include <cstdint>
#include <span>

#include "Controls.h"
#include "DisabledLook.h"
#include "ResourceModule.h"

namespace korvel::win {

namespace {

void DrawDisabledIcon(HDC dc, int x, int y, int size, HICON icon) {
    // The icon is drawn on the button face off screen, then turned grey.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        ::DeleteDC(memory);
        return;
    }
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    const COLORREF faceColour = ::GetSysColor(COLOR_BTNFACE);
    const RECT all{0, 0, size, size};
    HBRUSH face = ::CreateSolidBrush(faceColour);
    ::FillRect(memory, &all, face);
    ::DeleteObject(face);
    ::DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    const std::uint32_t faceRgb = static_cast<std::uint32_t>(GetRValue(faceColour)) << 16 |
                                  static_cast<std::uint32_t>(GetGValue(faceColour)) << 8 | GetBValue(faceColour);
    ApplyDisabledLook(std::span<std::uint32_t>(static_cast<std::uint32_t*>(bits),
                                               static_cast<std::size_t>(size) * static_cast<std::size_t>(size)),
                      faceRgb);
    ::BitBlt(dc, x, y, size, size, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

}  // namespace

void MakeIconButton(HWND button) {
    const LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
    ::SetWindowLongPtrW(button, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK | BS_ICON)) | BS_OWNERDRAW);
}

void SetIconButtonIcon(HWND button, int iconId, int size) { CButton(button).SetIcon(LoadProgramIcon(iconId, size)); }

bool DrawIconButton(const DRAWITEMSTRUCT& item, int iconSize) {
    if (item.CtlType != ODT_BUTTON) return false;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    RECT rect = item.rcItem;
    ::DrawFrameControl(item.hDC, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const HICON icon = CButton(item.hwndItem).Icon();
    const int x = (rect.right - rect.left - iconSize) / 2 + (pushed ? 1 : 0);
    const int y = (rect.bottom - rect.top - iconSize) / 2 + (pushed ? 1 : 0);
    if (icon != nullptr && (item.itemState & ODS_DISABLED) != 0) {
        DrawDisabledIcon(item.hDC, x, y, iconSize, icon);
    } else if (icon != nullptr) {
        ::DrawIconEx(item.hDC, x, y, icon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::InflateRect(&rect, -4, -4);
        ::DrawFocusRect(item.hDC, &rect);
    }
    return true;
}

}  // namespace korvel::win
