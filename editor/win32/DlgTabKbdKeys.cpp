// The key grid without a mouse: one stop of the Tab key, the arrow keys over
// the keys as they are drawn, Enter or Space to open a key and Delete to
// clear it.
#include "DlgTabKbd.h"
#include "Messages.h"

namespace korvel::editor {

bool CDlgTabKbd::OnKeyNavigation(const MSG& msg) {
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
    case VK_RETURN:
    case VK_SPACE: OnKeyClicked(index); return true;
    case VK_DELETE: ClearKey(index); return true;
    default: return false;
    }
    FocusKey(StepKey(gridKeys_, index, step));
    return true;
}

}  // namespace korvel::editor
