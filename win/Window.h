// A window handle with the one-liners every control shares. Owns nothing.
#pragma once

#include <windows.h>

#include <string>

namespace korvel::win {

// Copies share one handle and no destructor closes it, so an object can outlive its window. The
// methods are const because they change the window, not the stored handle.
class CWindow {
public:
    CWindow() = default;
    CWindow(HWND hwnd) : hwnd_(hwnd) {}  // NOLINT: a handle is a window
    operator HWND() const { return hwnd_; }
    HWND Handle() const { return hwnd_; }
    // Windows may reuse the handle of a destroyed window, so true does not prove that it is still
    // the same one.
    bool Exists() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }

    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(hwnd_, msg, wp, lp); }
    // Returns before the message is handled, unlike Send, so anything lp points to must live until
    // then. True means only that the message was queued.
    bool Post(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(hwnd_, msg, wp, lp) != FALSE; }

    int Id() const { return ::GetDlgCtrlID(hwnd_); }
    HWND Item(int id) const { return ::GetDlgItem(hwnd_, id); }
    HWND Parent() const { return ::GetParent(hwnd_); }

    void Enable(bool enable) const { ::EnableWindow(hwnd_, enable ? TRUE : FALSE); }
    bool IsEnabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }
    void Show(bool show) const { ::ShowWindow(hwnd_, show ? SW_SHOW : SW_HIDE); }
    // True when the window itself carries WS_VISIBLE (its parents aside).
    bool HasVisibleStyle() const { return (::GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
    // Needs all parents to be visible as well: a control on a hidden page gives false here but can
    // still have the visible style.
    bool IsVisible() const { return ::IsWindowVisible(hwnd_) != FALSE; }

    void SetText(const std::wstring& text) const { ::SetWindowTextW(hwnd_, text.c_str()); }
    std::wstring Text() const {
        // Room for the text and its NUL. For "abc" the buffer has 4 characters and the second
        // resize cuts it to the 3 copied; an empty text or a failure gives "".
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hwnd_)) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    void Move(int x, int y, int width, int height, bool repaint = true) const {
        ::MoveWindow(hwnd_, x, y, width, height, repaint ? TRUE : FALSE);
    }
    RECT ClientRect() const {
        RECT rect{};
        ::GetClientRect(hwnd_, &rect);
        return rect;
    }
    RECT WindowRect() const {
        RECT rect{};
        ::GetWindowRect(hwnd_, &rect);
        return rect;
    }
    // The window's rectangle in its parent's client coordinates.
    RECT RectInParent() const {
        // Without a parent the target is null, which stands for the desktop, so the rectangle
        // stays in screen coordinates.
        RECT rect = WindowRect();
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(hwnd_), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // The control keeps the handle and does not take ownership, so the font must outlive its use
    // there.
    void SetFont(HFONT font, bool redraw = true) const { Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
    HFONT Font() const { return reinterpret_cast<HFONT>(Send(WM_GETFONT)); }
    void Invalidate(bool erase = true) const { ::InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE); }
    void Update() const { ::UpdateWindow(hwnd_); }

protected:
    HWND hwnd_ = nullptr;
};

}  // namespace korvel::win
