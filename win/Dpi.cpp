/*
 * Finds the DPI and work area that apply to a window and makes fonts to fit. Each query falls back
 * to a system-wide value when the window or its monitor gives none.
 */
#include "Dpi.h"

namespace korvel::win {

UINT WindowDpi(HWND hwnd) {
    // Looked up at run time: the call exists from Windows 10 1607 on.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Static, so the lookup runs once; a null result is kept as well and leads to the system DPI
    // below.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr && hwnd != nullptr) {
        const UINT dpi = getDpiForWindow(hwnd);
        // 0 means the handle is not a valid window.
        if (dpi != 0) return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

RECT WorkAreaOf(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = ::MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY);
    if (monitor != nullptr && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

HFONT ScaledFont(HFONT base, int height96, int weight, UINT dpi) {
    LOGFONTW font{};
    if (base == nullptr || ::GetObjectW(base, sizeof(font), &font) == 0) {
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    }
    // A positive height is that of the whole character cell: 20 at 144 DPI becomes 30.
    font.lfHeight = ScaleForDpi(height96, dpi);
    // 0 lets GDI pick the width that suits the new height; the old width would distort the
    // letters.
    font.lfWidth = 0;
    font.lfWeight = weight;
    return ::CreateFontIndirectW(&font);
}

HFONT PointFont(int tenthsOfPoint, const wchar_t* face, UINT dpi) {
    // 720 is 72 points per inch times ten. 90 tenths at 96 DPI give -12, and the minus sign asks
    // for character height without internal leading.
    const int height = -::MulDiv(tenthsOfPoint, static_cast<int>(dpi), 720);
    return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace korvel::win
