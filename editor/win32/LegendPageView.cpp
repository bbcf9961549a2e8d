#include "LegendPageView.h"

#include <windowsx.h>

#include <algorithm>

#include "Dpi.h"
#include "LegendSheetGdi.h"

namespace korvel::editor {

namespace {

constexpr int kGap96 = 12;   // grey around the paper, at 96 DPI
constexpr int kLine96 = 24;  // one arrow key or scroll bar arrow
constexpr double kMmPerInch = 25.4;

struct PageView {
    const legends::LegendSheet* sheet = nullptr;
    std::size_t page = 0;
    POINT scroll{};
};

PageView* ViewOf(HWND hwnd) { return reinterpret_cast<PageView*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

double DotsPerMm(HWND hwnd) { return win::WindowDpi(hwnd) / kMmPerInch; }

int Gap(HWND hwnd) { return win::ScaleForDpi(kGap96, win::WindowDpi(hwnd)); }

// The paper and the grey around it, in pixels.
SIZE ContentSize(HWND hwnd, const PageView& view) {
    if (view.sheet == nullptr) return {};
    const double dots = DotsPerMm(hwnd);
    return {static_cast<LONG>(view.sheet->width * dots) + 2 * Gap(hwnd),
            static_cast<LONG>(view.sheet->height * dots) + 2 * Gap(hwnd)};
}

void UpdateScrollBars(HWND hwnd, PageView& view) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const SIZE content = ContentSize(hwnd, view);
    const int width = client.right;
    const int height = client.bottom;
    view.scroll.x = std::clamp<LONG>(view.scroll.x, 0, std::max<LONG>(0, content.cx - width));
    view.scroll.y = std::clamp<LONG>(view.scroll.y, 0, std::max<LONG>(0, content.cy - height));
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = content.cx - 1;
    info.nPage = static_cast<UINT>(width);
    info.nPos = view.scroll.x;
    ::SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
    info.nMax = content.cy - 1;
    info.nPage = static_cast<UINT>(height);
    info.nPos = view.scroll.y;
    ::SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void ScrollTo(HWND hwnd, PageView& view, LONG x, LONG y) {
    view.scroll = {x, y};
    UpdateScrollBars(hwnd, view);
    ::InvalidateRect(hwnd, nullptr, FALSE);
}

LONG ScrollPosition(HWND hwnd, int bar, WORD request, LONG now) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ::GetScrollInfo(hwnd, bar, &info);
    const LONG line = win::ScaleForDpi(kLine96, win::WindowDpi(hwnd));
    switch (request) {
    case SB_LINEUP: return now - line;
    case SB_LINEDOWN: return now + line;
    case SB_PAGEUP: return now - static_cast<LONG>(info.nPage);
    case SB_PAGEDOWN: return now + static_cast<LONG>(info.nPage);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return info.nTrackPos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return info.nMax;
    default: return now;
    }
}

POINT Origin(HWND hwnd, const PageView& view) { return {Gap(hwnd) - view.scroll.x, Gap(hwnd) - view.scroll.y}; }

// Drawn off screen first, so that scrolling does not flicker.
void Paint(HWND hwnd, const PageView& view) {
    PAINTSTRUCT paint{};
    HDC screen = ::BeginPaint(hwnd, &paint);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap =
        ::CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    if (view.sheet != nullptr && view.page < view.sheet->pages.size()) {
        const POINT origin = Origin(hwnd, view);
        const double dots = DotsPerMm(hwnd);
        const RECT paper{origin.x, origin.y, origin.x + static_cast<LONG>(view.sheet->width * dots),
                         origin.y + static_cast<LONG>(view.sheet->height * dots)};
        ::FillRect(dc, &paper, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        DrawLegendPage(
            dc, view.sheet->pages[view.page],
            legends::DeviceMapping{dots, dots, static_cast<double>(origin.x), static_cast<double>(origin.y)});
    }
    ::BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::EndPaint(hwnd, &paint);
}

bool OnKey(HWND hwnd, PageView& view, WPARAM key) {
    const LONG line = win::ScaleForDpi(kLine96, win::WindowDpi(hwnd));
    switch (key) {
    case VK_LEFT: ScrollTo(hwnd, view, view.scroll.x - line, view.scroll.y); return true;
    case VK_RIGHT: ScrollTo(hwnd, view, view.scroll.x + line, view.scroll.y); return true;
    case VK_UP: ScrollTo(hwnd, view, view.scroll.x, view.scroll.y - line); return true;
    case VK_DOWN: ScrollTo(hwnd, view, view.scroll.x, view.scroll.y + line); return true;
    default: return false;
    }
}

LRESULT CALLBACK PageViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PageView));
    PageView* view = ViewOf(hwnd);
    if (view == nullptr) return ::DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete view;
        break;
    case WM_SIZE: UpdateScrollBars(hwnd, *view); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *view); return 0;
    case WM_HSCROLL:
        ScrollTo(hwnd, *view, ScrollPosition(hwnd, SB_HORZ, LOWORD(wp), view->scroll.x), view->scroll.y);
        return 0;
    case WM_VSCROLL:
        ScrollTo(hwnd, *view, view->scroll.x, ScrollPosition(hwnd, SB_VERT, LOWORD(wp), view->scroll.y));
        return 0;
    case WM_MOUSEWHEEL: {
        const LONG step = win::ScaleForDpi(kLine96, win::WindowDpi(hwnd)) * 3;
        ScrollTo(hwnd, *view, view->scroll.x, view->scroll.y - GET_WHEEL_DELTA_WPARAM(wp) * step / WHEEL_DELTA);
        return 0;
    }
    case WM_LBUTTONDOWN: ::SetFocus(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (OnKey(hwnd, *view, wp)) return 0;
        break;
    default: break;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

void RegisterLegendPageView() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // Global: the dialog may come from a language library, not from this module.
        windowClass.style = CS_GLOBALCLASS;
        windowClass.lpfnWndProc = PageViewProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kLegendPageClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

void ShowLegendPage(HWND hwnd, const legends::LegendSheet& sheet, std::size_t page) {
    PageView* view = ViewOf(hwnd);
    if (view == nullptr) return;
    view->sheet = &sheet;
    view->page = page;
    ScrollTo(hwnd, *view, 0, 0);
}

POINT LegendPageOrigin(HWND hwnd) {
    const PageView* view = ViewOf(hwnd);
    return view != nullptr ? Origin(hwnd, *view) : POINT{};
}

}  // namespace korvel::editor
