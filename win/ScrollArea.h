// Scroll bars for a child dialog whose controls need more room than its
// window has (a page or pane at a large display scale): the window scrolls
// its children instead of cutting them off. Nothing shows while they fit.
#pragma once

#include <windows.h>

namespace korvel::win {

class CScrollArea {
public:
    // Measures the room the children of `hwnd` take now, shown or not (at
    // scroll position 0), and shows scroll bars where the window is smaller.
    void Attach(HWND hwnd);
    // Sees the window's messages: size, scroll bars and the wheel. True when
    // the message is handled.
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    // Scrolls so that `child` is inside the window, as far as it can be.
    void ScrollIntoView(HWND child);
    POINT Offset() const { return offset_; }
    // The room the children took when last measured, with the margin.
    SIZE Content() const { return content_; }

private:
    void Update();
    void ScrollTo(int x, int y);
    void OnScroll(int bar, WORD request);

    HWND hwnd_ = nullptr;
    SIZE content_{};
    POINT offset_{};
};

}  // namespace korvel::win
