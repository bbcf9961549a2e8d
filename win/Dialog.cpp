#include "Dialog.h"

#include "Prompts.h"
#include "ResourceModule.h"

namespace korvel::win {

CDialogBase::~CDialogBase() {
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

CDialogBase* CDialogBase::FromHandle(HWND hwnd) {
    // The dialog's own user slot, not a window property: every message asks
    // for it, and Wine answers a property only through its server. Another
    // dialog (a message box, a file dialog) may keep its own data there, so
    // the slot counts only in a dialog of ours.
    if (hwnd == nullptr || ::GetWindowLongPtrW(hwnd, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&DialogProc)) {
        return nullptr;
    }
    return reinterpret_cast<CDialogBase*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
}

bool CDialogBase::Create(HWND parent) {
    modal_ = false;
    ending_ = false;
    HMODULE module = FindResourceModule(MAKEINTRESOURCEW(templateId_), RT_DIALOG);
    return ::CreateDialogParamW(module, MAKEINTRESOURCEW(templateId_), parent, DialogProc,
                                reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR CDialogBase::DoModal(HWND owner) {
    // Like the system's modal dialogs, disable the top-level owner window.
    while (owner != nullptr && (::GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD) != 0) owner = ::GetParent(owner);
    modal_ = true;
    ending_ = false;
    result_ = IDCANCEL;
    HMODULE module = FindResourceModule(MAKEINTRESOURCEW(templateId_), RT_DIALOG);
    if (::CreateDialogParamW(module, MAKEINTRESOURCEW(templateId_), owner, DialogProc,
                             reinterpret_cast<LPARAM>(this)) == nullptr) {
        modal_ = false;
        return -1;
    }
    const bool disableOwner = owner != nullptr && ::IsWindowEnabled(owner);
    if (disableOwner) ::EnableWindow(owner, FALSE);
    if (!ending_) ::ShowWindow(hwnd_, SW_SHOW);
    if (!ending_) RunModalHook(*this);
    RunModalLoop();
    // Re-enable first, so that activation returns to the owner.
    if (disableOwner) ::EnableWindow(owner, TRUE);
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
    modal_ = false;
    return result_;
}

void CDialogBase::RunModalLoop() {
    while (!ending_) {
        MSG msg;
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT belongs to the outer loop; pass it on and give up.
            if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
            result_ = IDCANCEL;
            break;
        }
        if (PreTranslateChain(msg, hwnd_)) continue;
        if (hwnd_ != nullptr && ::IsDialogMessageW(hwnd_, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool CDialogBase::PreTranslateChain(MSG& msg, HWND top) {
    for (HWND h = msg.hwnd; h != nullptr; h = ::GetParent(h)) {
        if (CDialogBase* dialog = FromHandle(h); dialog != nullptr && dialog->PreTranslateMessage(msg)) return true;
        if (h == top) break;
    }
    return false;
}

void CDialogBase::EndDialog(INT_PTR result) {
    if (modal_) {
        result_ = result;
        ending_ = true;
        // Wake the loop in case it is waiting for a message.
        if (hwnd_ != nullptr) ::PostMessageW(hwnd_, WM_NULL, 0, 0);
    } else if (hwnd_ != nullptr) {
        ::DestroyWindow(hwnd_);
    }
}

bool CDialogBase::OnCommand(int id, int code, HWND) {
    if (code != BN_CLICKED) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool CDialogBase::OnNotify(NMHDR&, LRESULT&) { return false; }

bool CDialogBase::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool CDialogBase::PreTranslateMessage(MSG&) { return false; }

namespace {

// The combo box whose list is dropped down and that the key goes to: the
// combo itself, or the edit field inside a drop-down combo.
bool GoesToDroppedDownList(HWND target) {
    for (int level = 0; level < 2 && target != nullptr; ++level, target = ::GetParent(target)) {
        wchar_t className[16] = {};
        if (::GetClassNameW(target, className, 16) > 0 && ::lstrcmpiW(className, L"ComboBox") == 0) {
            return ::SendMessageW(target, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        }
    }
    return false;
}

}  // namespace

bool CDialogBase::IsEnterOrEscape(const MSG& msg, bool keyUpToo) {
    const bool key = msg.message == WM_KEYDOWN || (keyUpToo && msg.message == WM_KEYUP);
    // An open list closes on either key, as everywhere else; only then can
    // the key not end the page or dialog.
    return key && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) && !GoesToDroppedDownList(msg.hwnd);
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CDialogBase* dialog = nullptr;
    if (msg == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialogBase*>(lp);
        dialog->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = FromHandle(hwnd);
    }
    if (dialog == nullptr) return FALSE;
    if (msg == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        dialog->hwnd_ = nullptr;
        return FALSE;
    }
    return dialog->HandleMessage(msg, wp, lp);
}

INT_PTR CDialogBase::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND: return OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(*reinterpret_cast<NMHDR*>(lp), result)) return FALSE;
        ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_DESTROY: OnDestroy(); return FALSE;
    default: break;
    }
    LRESULT result = 0;
    if (!OnMessage(msg, wp, lp, result)) return FALSE;
    // These return their value directly instead of through DWLP_MSGRESULT.
    if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_QUERYDRAGICON) return result;
    ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace korvel::win
