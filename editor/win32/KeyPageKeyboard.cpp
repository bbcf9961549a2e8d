// The key grid without a mouse: one stop of the Tab key, the arrow keys over
// the keys as they are drawn, Enter to open a key and Delete to clear it.
#include "DlgTabKbd.h"
#include "Messages.h"

namespace korvel::editor {

void CDlgTabKbd::MakeCurrentKey(int index) {
    // The grid is one stop of the Tab key: only its current key carries it.
    currentKey_ = index;
    for (int button = 0; button < kMaxKeyButtons; ++button) {
        const HWND window = KeyButtonWindow(button);
        if (window == nullptr) continue;
        const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        const LONG_PTR wanted = button == index ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP);
        if (wanted != style) ::SetWindowLongPtrW(window, GWL_STYLE, wanted);
    }
}

void CDlgTabKbd::FocusKey(int index) {
    const HWND window = KeyButtonWindow(index);
    if (window == nullptr) return;
    MakeCurrentKey(index);
    // Through the dialog manager, so that the default button follows.
    ::SendMessageW(::GetAncestor(hwnd_, GA_ROOT), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window), TRUE);
}

bool CDlgTabKbd::OnKeyNavigation(const MSG& msg) {
    if (msg.message == WM_LBUTTONDOWN) {
        if (const int index = ButtonIndexOf(msg.hwnd); index >= 0) MakeCurrentKey(index);
        return false;
    }
    // Ctrl with a key is a shortcut (copy, paste, page switch).
    if (msg.message != WM_KEYDOWN || (::GetKeyState(VK_CONTROL) & 0x8000) != 0) return false;
    const int index = ButtonIndexOf(msg.hwnd);
    if (index < 0) return false;
    KeyStep step{};
    switch (msg.wParam) {
        case VK_LEFT: step = KeyStep::Left; break;
        case VK_RIGHT: step = KeyStep::Right; break;
        case VK_UP: step = KeyStep::Up; break;
        case VK_DOWN: step = KeyStep::Down; break;
        case VK_HOME: step = KeyStep::RowStart; break;
        case VK_END: step = KeyStep::RowEnd; break;
        case VK_RETURN: Post(UM_KEY_BUTTON_CLICKED, static_cast<WPARAM>(KeyButtonId + index)); return true;
        case VK_DELETE: ClearKey(index); return true;
        default: return false;
    }
    FocusKey(StepKey(gridKeys_, index, step));
    return true;
}

}  // namespace korvel::editor
