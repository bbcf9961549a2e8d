// Thin wrappers of the common controls: inline one-liners over SendMessage,
// one small class per control kind.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "Window.h"

namespace korvel::win {

class CButton : public CWindow {
public:
    using CWindow::CWindow;
    // Acts like a click by the user: the parent gets BN_CLICKED, and its handler has run by the
    // time this returns.
    void Click() const { Send(BM_CLICK); }
    // The third state of a three-state button, BST_INDETERMINATE, reads as not checked.
    bool IsChecked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetCheck(bool checked) const { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }
    // The button uses the handle without owning it, so the caller keeps the icon alive while it is
    // shown and destroys it afterwards.
    void SetIcon(HICON icon) const { Send(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)); }
    HICON Icon() const { return reinterpret_cast<HICON>(Send(BM_GETIMAGE, IMAGE_ICON)); }
};

class CStatic : public CWindow {
public:
    using CWindow::CWindow;
    void SetIcon(HICON icon) const { Send(STM_SETICON, reinterpret_cast<WPARAM>(icon)); }
};

class CEdit : public CWindow {
public:
    using CWindow::CWindow;
    // 0 and -1 select the whole text. The view does not move by itself; call ScrollCaret
    // afterwards to bring the caret into sight.
    void SetSel(int start, int end) const { Send(EM_SETSEL, static_cast<WPARAM>(start), end); }
    void ScrollCaret() const { Send(EM_SCROLLCARET); }
};

class CComboBox : public CWindow {
public:
    using CWindow::CWindow;
    // Returns the new item's index, which in a sorted box depends on the text, so pass this value
    // to SetItemData. Negative on failure.
    int AddString(const std::wstring& text) const {
        return static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    int GetCount() const { return static_cast<int>(Send(CB_GETCOUNT)); }
    // CB_ERR, which is -1, when nothing is selected.
    int GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
    // -1 clears the selection. The parent gets no CBN_SELCHANGE, so a caller that relies on that
    // handler must do its work itself.
    void SetCurSel(int index) const { Send(CB_SETCURSEL, static_cast<WPARAM>(index)); }
    LPARAM GetItemData(int index) const { return Send(CB_GETITEMDATA, static_cast<WPARAM>(index)); }
    void SetItemData(int index, LPARAM data) const { Send(CB_SETITEMDATA, static_cast<WPARAM>(index), data); }
    void ResetContent() const { Send(CB_RESETCONTENT); }
    std::wstring GetItemText(int index) const {
        const LRESULT length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
        if (length < 0) return {};
        // The length leaves out the closing zero, but CB_GETLBTEXT writes one. For "COM1" the
        // length is 4, the buffer holds 5 characters, and the resize below drops the zero again.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        return text;
    }
};

class CListBox : public CWindow {
public:
    using CWindow::CWindow;
    int AddString(const std::wstring& text) const {
        return static_cast<int>(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    }
    // Index -1 appends. Unlike AddString, this does not sort, even in a list with LBS_SORT.
    int InsertString(int index, const std::wstring& text) const {
        return static_cast<int>(
            Send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
    }
    // Later items move up by one index, so delete several from the highest index down.
    void DeleteString(int index) const { Send(LB_DELETESTRING, static_cast<WPARAM>(index)); }
    int GetCount() const { return static_cast<int>(Send(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(Send(LB_GETCURSEL)); }
    void SetCurSel(int index) const { Send(LB_SETCURSEL, static_cast<WPARAM>(index)); }
    LPARAM GetItemData(int index) const { return Send(LB_GETITEMDATA, static_cast<WPARAM>(index)); }
    void SetItemData(int index, LPARAM data) const { Send(LB_SETITEMDATA, static_cast<WPARAM>(index), data); }
    void ResetContent() const { Send(LB_RESETCONTENT); }
    std::wstring GetText(int index) const {
        const LRESULT length = Send(LB_GETTEXTLEN, static_cast<WPARAM>(index));
        // LB_ERR is negative; without this check an index out of range would turn into a wrong
        // buffer size.
        if (length < 0) return {};
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        Send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        return text;
    }
};

class CTabCtrl : public CWindow {
public:
    using CWindow::CWindow;
    int InsertItem(int index, const std::wstring& text) const {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // The structure also serves for reading, hence the non-const pointer; inserting only reads
        // the text and copies it.
        item.pszText = const_cast<wchar_t*>(text.c_str());
        return static_cast<int>(Send(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }
    void DeleteAllItems() const { Send(TCM_DELETEALLITEMS); }
    int GetItemCount() const { return static_cast<int>(Send(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return static_cast<int>(Send(TCM_GETCURSEL)); }
    // Returns the index selected before, or -1. The control sends no TCN_SELCHANGE for this, so
    // the caller has to switch the page too.
    int SetCurSel(int index) const { return static_cast<int>(Send(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
    std::wstring GetItemText(int index) const {
        // Starts as zeros, so a failed request gives an empty string. There is room for 255
        // characters and the closing zero.
        wchar_t buffer[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 256;
        Send(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
};

class CProgressCtrl : public CWindow {
public:
    using CWindow::CWindow;
    // The 32-bit message takes full int limits, where PBM_SETRANGE would cut them to 16 bits.
    void SetRange(int lower, int upper) const { Send(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    // A position outside the range is moved to the nearest limit by the control.
    void SetPos(int pos) const { Send(PBM_SETPOS, static_cast<WPARAM>(pos)); }
    int GetPos() const { return static_cast<int>(Send(PBM_GETPOS)); }
};

// A tooltip control whose tools are whole child windows. Messages reach it by
// RelayEvent from the owner's PreTranslateMessage.
class CToolTip : public CWindow {
public:
    bool Create(HWND parent) {
        hwnd_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
        parent_ = parent;
        return hwnd_ != nullptr;
    }
    bool AddTool(HWND tool, const std::wstring& text) const {
        TTTOOLINFOW info = ToolInfo(tool);
        info.lpszText = const_cast<wchar_t*>(text.c_str());
        return Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
    }
    // A rectangle of `window` (its client coordinates) as tool `id`, whose
    // text `window` gives when the tip shows (TTN_GETDISPINFOW to `window`).
    bool AddRectToolWithTextCallback(HWND window, UINT_PTR id, const RECT& rect) const {
        TTTOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = window;
        info.uId = id;
        info.rect = rect;
        info.lpszText = LPSTR_TEXTCALLBACKW;
        return Send(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != FALSE;
    }
    void DelRectTool(HWND window, UINT_PTR id) const {
        TTTOOLINFOW info{};
        info.cbSize = sizeof(info);
        info.hwnd = window;
        info.uId = id;
        Send(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
    int ToolCount() const { return static_cast<int>(Send(TTM_GETTOOLCOUNT)); }
    void RelayEvent(const MSG& msg) const {
        if (hwnd_ != nullptr) Send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    }
    void SetBackgroundColor(COLORREF color) const { Send(TTM_SETTIPBKCOLOR, color); }
    void SetDelayTime(DWORD which, int milliseconds) const { Send(TTM_SETDELAYTIME, which, milliseconds); }
    void Destroy() {
        if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }

private:
    TTTOOLINFOW ToolInfo(HWND tool) const {
        TTTOOLINFOW info{};
        info.cbSize = sizeof(info);
        // Makes uId a window handle, so the tool covers that whole window and follows its size
        // without a rectangle.
        info.uFlags = TTF_IDISHWND;
        info.hwnd = parent_;
        info.uId = reinterpret_cast<UINT_PTR>(tool);
        return info;
    }
    HWND parent_ = nullptr;
};

}  // namespace korvel::win
