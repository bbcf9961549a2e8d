// The keyboard hook of the main window's thread. While a device transfer
// runs, and until half a second passes without a key afterwards, no key
// reaches the program (KeyBlock decides; the hook and a timer carry it out).
#include "KorvelDlg.h"
#include "Localize.h"

namespace korvel::editor {

namespace {

constexpr UINT kKeyBlockQuietMs = 500;

}  // namespace

// The window whose flags the hook reads: a hook procedure has no context.
CKorvelDlg* CKorvelDlg::hookOwner_ = nullptr;

void CKorvelDlg::InstallKeyboardHook() {
    hookOwner_ = this;
    keyboardHook_ = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, ::GetCurrentThreadId());
}

void CKorvelDlg::RemoveKeyboardHook() {
    if (keyboardHook_ != nullptr) ::UnhookWindowsHookEx(keyboardHook_);
    keyboardHook_ = nullptr;
    if (hookOwner_ == this) hookOwner_ = nullptr;
    ::KillTimer(hwnd_, kKeyBlockTimer);
}

void CKorvelDlg::RunWithKeysBlocked(const std::function<void()>& transfer) {
    keyBlock_.TransferStarts();
    transfer();
    keyBlock_.TransferEnded();
}

void CKorvelDlg::EndKeyBlock() {
    ::KillTimer(hwnd_, kKeyBlockTimer);
    keyBlock_.QuietPeriodPassed();
}

LRESULT CALLBACK CKorvelDlg::KeyboardHookProc(int code, WPARAM wp, LPARAM lp) {
    CKorvelDlg* owner = hookOwner_;
    if (code >= 0 && owner != nullptr && ApplicationMainWindow() != nullptr) {
        const KeyBlock::Decision decision = owner->keyBlock_.OnKey();
        if (decision.restartTimer) ::SetTimer(owner->hwnd_, kKeyBlockTimer, kKeyBlockQuietMs, nullptr);
        if (decision.swallow) return 1;
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace korvel::editor
