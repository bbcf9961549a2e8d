#include "KeyButton.h"

#include <commctrl.h>

#include "KeyAccessible.h"
#include "Messages.h"

namespace korvel::editor {

namespace {
constexpr UINT_PTR kParentSubclassId = 0x4B42;
}  // namespace

CKeyButton::~CKeyButton() {
    if (OwnsWindow()) {
        // The window ends with the button class's own procedure.
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProc_));
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    ReleaseFont();
}

const CKeyButton* CKeyButton::Of(HWND window) {
    if (window == nullptr || ::GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ButtonProc)) {
        return nullptr;
    }
    return reinterpret_cast<const CKeyButton*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool CKeyButton::OwnsWindow() const { return hwnd_ != nullptr && ::IsWindow(hwnd_) && Of(hwnd_) == this; }

bool CKeyButton::Create(HWND parent, const RECT& rect, const std::wstring& text) {
    hwnd_ =
        ::CreateWindowExW(0,
                          WC_BUTTONW,
                          text.c_str(),
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER,
                          rect.left,
                          rect.top,
                          rect.right - rect.left,
                          rect.bottom - rect.top,
                          parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(commandId_)),
                          ::GetModuleHandleW(nullptr),
                          nullptr);
    if (hwnd_ == nullptr) return false;
    // Installing the same hook again only renews it.
    if (!::SetWindowSubclass(parent, ParentSubclassProc, kParentSubclassId, 0)) {
        ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        return false;
    }
    // The button's own hook is a plain window procedure with the object in the
    // window's user slot: it sees every message of the button, and a
    // common-controls subclass would look itself up in a window property for
    // each of them (a round trip to the server under Wine).
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    buttonProc_ =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc)));
    return true;
}

void CKeyButton::AdoptFont(HFONT font) {
    ReleaseFont();
    font_ = font;
    if (hwnd_ != nullptr) SetFont(font_);
}

void CKeyButton::ReleaseFont() {
    if (font_ != nullptr) ::DeleteObject(font_);
    font_ = nullptr;
}

void CKeyButton::OnClicked() const {
    if (owner_ != nullptr) ::PostMessageW(owner_, UM_KEY_BUTTON_CLICKED, static_cast<WPARAM>(commandId_), 0);
}

LRESULT CALLBACK CKeyButton::ParentSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && lp != 0) {
        if (const CKeyButton* button = Of(reinterpret_cast<HWND>(lp))) {
            button->OnClicked();
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, ParentSubclassProc, id);
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK CKeyButton::ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Only our buttons run this procedure; the slot is set before it.
    const auto* button = reinterpret_cast<const CKeyButton*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_GETOBJECT && static_cast<LONG>(lp) == OBJID_CLIENT && button->owner_ != nullptr) {
        std::wstring name;
        ::SendMessageW(button->owner_, UM_KEY_ACCESSIBLE_NAME, static_cast<WPARAM>(button->commandId_),
                       reinterpret_cast<LPARAM>(&name));
        if (!name.empty()) {
            if (const LRESULT answer = AnswerWithAccessibleName(hwnd, wp, name)) return answer;
        }
    }
    return ::CallWindowProcW(button->buttonProc_, hwnd, msg, wp, lp);
}

}  // namespace korvel::editor
