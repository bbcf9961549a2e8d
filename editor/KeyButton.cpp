/*
 * Creates a push button and turns its clicks into a message posted to an owner window. A button
 * reports clicks to its parent, so each object subclasses the parent and picks out the commands of
 * its own handle. The parent's hook holds the object's address, so the object must stay at one
 * place in memory while hooked.
 */
#include "KeyButton.h"

#include <commctrl.h>

#include "Messages.h"

namespace korvel::editor {

CKeyButton::~CKeyButton() {
    // Unhooking comes first, so messages the parent gets while the button is being destroyed no
    // longer reach this object.
    if (parent_ != nullptr) ::RemoveWindowSubclass(parent_, ParentSubclassProc, reinterpret_cast<UINT_PTR>(this));
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    ReleaseFont();
}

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
    // Each button hooks the parent under its own subclass id, so buttons come
    // and go independently.
    if (!::SetWindowSubclass(
            parent, ParentSubclassProc, reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this))) {
        ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        return false;
    }
    parent_ = parent;
    return true;
}

// Takes ownership of `font`, which is deleted at the next call or in the destructor.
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
    // Posting lets the owner act after the parent's WM_COMMAND handling has returned. Without an
    // owner the click is dropped.
    if (owner_ != nullptr) ::PostMessageW(owner_, UM_KEY_BUTTON_CLICKED, static_cast<WPARAM>(commandId_), 0);
}

LRESULT CALLBACK CKeyButton::ParentSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                                DWORD_PTR data) {
    auto* button = reinterpret_cast<CKeyButton*>(data);
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && reinterpret_cast<HWND>(lp) == button->hwnd_) {
        button->OnClicked();
        return 0;
    }
    // The parent is going and its children with it; clearing both handles keeps the destructor
    // from using them later.
    if (msg == WM_NCDESTROY) {
        ::RemoveWindowSubclass(hwnd, ParentSubclassProc, id);
        button->parent_ = nullptr;
        button->hwnd_ = nullptr;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace korvel::editor
