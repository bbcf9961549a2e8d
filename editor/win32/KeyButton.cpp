#include "KeyButton.h"

#include <commctrl.h>

#include "KeyAccessible.h"
#include "Messages.h"

namespace korvel::editor {

namespace {
// The button object behind a button window, found by the parent's hook.
constexpr wchar_t kButtonProperty[] = L"Korvel.KeyButton";
constexpr UINT_PTR kParentSubclassId = 0x4B42;
constexpr UINT_PTR kButtonSubclassId = 0x4B43;
}  // namespace

CKeyButton::~CKeyButton() {
    if (OwnsWindow()) {
        ::RemovePropW(hwnd_, kButtonProperty);
        ::DestroyWindow(hwnd_);
    }
    ReleaseFont();
}

bool CKeyButton::OwnsWindow() const {
    return hwnd_ != nullptr && ::IsWindow(hwnd_) && ::GetPropW(hwnd_, kButtonProperty) == this;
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
    // Installing the same hook again only renews it.
    if (!::SetPropW(hwnd_, kButtonProperty, this) ||
        !::SetWindowSubclass(parent, ParentSubclassProc, kParentSubclassId, 0) ||
        !::SetWindowSubclass(hwnd_, ButtonSubclassProc, kButtonSubclassId, 0)) {
        ::DestroyWindow(hwnd_);
        hwnd_ = nullptr;
        return false;
    }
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
        const auto* button = static_cast<const CKeyButton*>(::GetPropW(reinterpret_cast<HWND>(lp), kButtonProperty));
        if (button != nullptr) {
            button->OnClicked();
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, ParentSubclassProc, id);
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK CKeyButton::ButtonSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
    if (msg == WM_GETOBJECT && static_cast<LONG>(lp) == OBJID_CLIENT) {
        const auto* button = static_cast<const CKeyButton*>(::GetPropW(hwnd, kButtonProperty));
        std::wstring name;
        if (button != nullptr && button->owner_ != nullptr) {
            ::SendMessageW(button->owner_, UM_KEY_ACCESSIBLE_NAME, static_cast<WPARAM>(button->commandId_),
                           reinterpret_cast<LPARAM>(&name));
        }
        if (!name.empty()) {
            if (const LRESULT answer = AnswerWithAccessibleName(hwnd, wp, name)) return answer;
        }
    }
    if (msg == WM_NCDESTROY) ::RemoveWindowSubclass(hwnd, ButtonSubclassProc, id);
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace korvel::editor
