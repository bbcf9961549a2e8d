#include "ScrollArea.h"

#include <algorithm>

#include "Dpi.h"

namespace korvel::win {

namespace {

constexpr int kMargin96 = 6;
constexpr int kLineStep96 = 20;

struct ChildExtent {
    HWND parent;
    SIZE extent;
};

BOOL CALLBACK AddChildExtent(HWND child, LPARAM data) {
    auto& found = *reinterpret_cast<ChildExtent*>(data);
    // Only direct children: grandchildren move with their parents. Hidden
    // ones count too, as a page shows them by its settings.
    if (::GetParent(child) != found.parent) return TRUE;
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, found.parent, reinterpret_cast<POINT*>(&rect), 2);
    // The extent starts at 0 and only grows, so the result is the farthest right and bottom edge,
    // and 0 for a window without children.
    found.extent.cx = std::max(found.extent.cx, rect.right);
    found.extent.cy = std::max(found.extent.cy, rect.bottom);
    return TRUE;
}

}  // namespace

// Attaching the same window again first scrolls it back, or the measured edges would be short by
// the old offset. A different window is taken to be unscrolled, since offset_ is reset without
// moving its children.
void CScrollArea::Attach(HWND hwnd) {
    // Measured from the top left, where the children were laid out.
    if (hwnd_ == hwnd) ScrollTo(0, 0);
    hwnd_ = hwnd;
    offset_ = {};
    ChildExtent found{hwnd, {}};
    ::EnumChildWindows(hwnd, AddChildExtent, reinterpret_cast<LPARAM>(&found));
    const int margin = ScaleForDpi(kMargin96, WindowDpi(hwnd));
    content_ = {found.extent.cx + margin, found.extent.cy + margin};
    Update();
}

void CScrollArea::Update() {
    if (hwnd_ == nullptr) return;
    // The bars take room themselves: without them the whole window is free.
    RECT window{};
    ::GetClientRect(hwnd_, &window);
    // Adding the present bars back makes the decision independent of what is shown now. Otherwise
    // a bar could keep itself alive by the room it takes, and repeated calls could disagree.
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
    int width = window.right + ((style & WS_VSCROLL) != 0 ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    int height = window.bottom + ((style & WS_HSCROLL) != 0 ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    // One bar can make the other necessary. With 17-pixel bars, a 200 x 100 window and 190 x 150
    // content, the height needs a vertical bar, which leaves 183 pixels for 190, so a horizontal
    // one follows. The third test covers the opposite direction.
    bool vertical = content_.cy > height;
    bool horizontal = content_.cx > width - (vertical ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    vertical = vertical || content_.cy > height - (horizontal ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    if (vertical) width -= ::GetSystemMetrics(SM_CXVSCROLL);
    if (horizontal) height -= ::GetSystemMetrics(SM_CYHSCROLL);

    // A bar is shown only when the content exceeds the room left, so the upper bound is above 0 as
    // clamp needs. In the example x may reach 190 - 183 = 7. After the window grows, this pulls
    // the content back instead of leaving a gap.
    const int x = horizontal ? std::clamp<int>(offset_.x, 0, content_.cx - width) : 0;
    const int y = vertical ? std::clamp<int>(offset_.y, 0, content_.cy - height) : 0;
    ScrollTo(x, y);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // nMax is inclusive. With a range of 0 to 189 and a page of 183 the last position is 189 - 183
    // + 1 = 7, which matches the clamp above.
    info.nMax = horizontal ? content_.cx - 1 : 0;
    info.nPage = horizontal ? static_cast<UINT>(width) : 0;
    info.nPos = offset_.x;
    ::ShowScrollBar(hwnd_, SB_HORZ, horizontal);
    if (horizontal) ::SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
    info.nMax = vertical ? content_.cy - 1 : 0;
    info.nPage = vertical ? static_cast<UINT>(height) : 0;
    info.nPos = offset_.y;
    ::ShowScrollBar(hwnd_, SB_VERT, vertical);
    if (vertical) ::SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

// Takes a position already brought into range by the caller. Content moves against the offset:
// going from y = 0 to y = 30 shifts the children up by 30.
void CScrollArea::ScrollTo(int x, int y) {
    if (x == offset_.x && y == offset_.y) return;
    ::ScrollWindowEx(hwnd_, offset_.x - x, offset_.y - y, nullptr, nullptr, nullptr, nullptr,
                     SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    offset_ = {x, y};
    ::SetScrollPos(hwnd_, SB_HORZ, x, TRUE);
    ::SetScrollPos(hwnd_, SB_VERT, y, TRUE);
}

void CScrollArea::OnScroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!::GetScrollInfo(hwnd_, bar, &info)) return;
    const int line = ScaleForDpi(kLineStep96, WindowDpi(hwnd_));
    const int page = static_cast<int>(info.nPage);
    int position = info.nPos;
    switch (request) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
    }
    position = std::clamp(position, 0, std::max(0, info.nMax - page + 1));
    if (bar == SB_HORZ) {
        ScrollTo(position, offset_.y);
    } else {
        ScrollTo(offset_.x, position);
    }
}

void CScrollArea::ScrollIntoView(HWND child) {
    // IsChild accepts descendants at any depth, so a control nested inside a child works too.
    if (hwnd_ == nullptr || child == nullptr || !::IsChild(hwnd_, child)) return;
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&rect), 2);
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    // Positions in content coordinates; the window shows [offset, offset + client).
    const auto place = [](int first, int last, int offset, int shown) {
        // The far edge is handled first and the near edge last, so a child larger than the window
        // shows its beginning. A child at 300 to 340 in a window of 200 moves the offset from 0 to
        // 140.
        if (last - offset > shown) offset = last - shown;
        if (first < offset) offset = first;
        return std::max(0, offset);
    };
    const int x = place(rect.left + offset_.x, rect.right + offset_.x, offset_.x, client.right);
    const int y = place(rect.top + offset_.y, rect.bottom + offset_.y, offset_.y, client.bottom);
    ScrollTo(x, y);
}

bool CScrollArea::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    // Scroll messages of a control (a track bar) name the control; the
    // window's own bars send none.
    if (hwnd_ == nullptr || ((msg == WM_VSCROLL || msg == WM_HSCROLL) && lp != 0)) return false;
    switch (msg) {
    case WM_SIZE: Update(); return false;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wp)); return true;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wp)); return true;
    case WM_MOUSEWHEEL: {
        if ((::GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VSCROLL) == 0) return false;
        const int notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
        for (int step = 0; step < 3 * std::abs(notches); ++step)
            OnScroll(SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
        return true;
    }
    default: return false;
    }
}

}  // namespace korvel::win
