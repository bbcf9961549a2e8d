// The key pages' edits beside the key definition dialog: copy, paste and
// clear of one key (right-click menu, Ctrl+C, Ctrl+V), Copy Layer To..., and
// the undo/redo entries of the menu, which the main window carries out.
#include "DeviceMessages.h"
#include "DlgTabKbd.h"
#include "KeyClipboardAccess.h"
#include "KeyEdit.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "TextUtf16.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

bool ControlKeyDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

void AppendMenuText(HMENU menu, UINT id, UINT textId, bool enabled) {
    ::AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), id, win::LoadStringOrProgramText(textId).c_str());
}

}  // namespace

void CDlgTabKbd::ShowLayer(int layer) {
    if (mode_ != KeyPageMode::Keyboard || layer < 0 || layer >= kLayerCount || hwnd_ == nullptr) return;
    win::CComboBox layers(Item(IDC_LAYER_COMBO));
    for (int item = 0; item < layers.GetCount(); ++item) {
        if (static_cast<int>(layers.GetItemData(item)) == layer) layers.SetCurSel(item);
    }
    RefreshKeyLabels(-1);
}

int CDlgTabKbd::ButtonIndexOf(HWND window) const {
    return window != nullptr && window == keyGrid_.Handle() ? keyGrid_.CurrentKey() : -1;
}

void CDlgTabKbd::ShowRefusal(KeyFunctionError error) const {
    const std::u16string text =
        FormatWithText(ToU16(win::LoadStringOrProgramText(IDS_PASTE_REFUSED)), FromUtf8(KeyFunctionErrorText(error)));
    win::ShowMessageBox(hwnd_, ToWide(text), ApplicationTitle(), MB_ICONWARNING | MB_OK);
}

bool CDlgTabKbd::CopyKey(int index) {
    const EditingSession* session = Session();
    const std::optional<LabelPlace> place = ButtonPlace(index);
    if (session == nullptr || !place || !keyGrid_.HasKey(index)) return false;
    const std::optional<ClipboardKey> key = session->CopyKey(*place);
    if (!key) return false;
    const std::u16string text = KeyClipboardText(*key, image_->Data().keyNameLanguage, LocalKeyTextWords());
    return PutKeyOnClipboard(hwnd_, *key, ToWide(text));
}

void CDlgTabKbd::PasteKey(int index) {
    EditingSession* session = Session();
    const std::optional<LabelPlace> place = ButtonPlace(index);
    if (session == nullptr || !place || !keyGrid_.HasKey(index)) return;
    const std::optional<ClipboardKey> key = KeyOnClipboard(hwnd_);
    if (!key) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    const KeyStoreResult stored = session->PasteKey(*place, *key);
    if (stored.error != KeyFunctionError::None) ShowRefusal(stored.error);
    if (stored.changed) RefreshKeyLabels(-1);
}

void CDlgTabKbd::ClearKey(int index) {
    EditingSession* session = Session();
    const std::optional<LabelPlace> place = ButtonPlace(index);
    if (session == nullptr || !place || !keyGrid_.HasKey(index)) return;
    const KeyStoreResult stored = session->ClearKey(*place);
    if (stored.error != KeyFunctionError::None) ShowRefusal(stored.error);
    if (stored.changed) RefreshKeyLabels(-1);
}

void CDlgTabKbd::CopyLayerTo(int layer) {
    EditingSession* session = Session();
    if (session == nullptr || mode_ != KeyPageMode::Keyboard || layer == currentLayer_) return;
    if (LayerHasFunctions(*image_, layer)) {
        const std::u16string question =
            FormatWithText(ToU16(win::LoadStringOrProgramText(IDS_COPY_LAYER_QUESTION)), ToU16(LayerName(layer)));
        if (win::ShowMessageBox(hwnd_, ToWide(question), ApplicationTitle(), MB_ICONQUESTION | MB_YESNO) != IDYES) {
            return;
        }
    }
    if (!session->CopyLayer(currentLayer_, layer)) return;
    ShowLayer(layer);
}

// ---- Menus and shortcuts ------------------------------------------------------------

void CDlgTabKbd::ShowEditMenu(HWND clicked, POINT screen) {
    if (image_ == nullptr) return;
    // A right click on the grid has made the key under it current; a click
    // between keys is on none.
    const bool fromKeyboard = screen.x == -1 && screen.y == -1;
    POINT inGrid = screen;
    if (clicked == keyGrid_.Handle() && !fromKeyboard) ::ScreenToClient(keyGrid_, &inGrid);
    const int index = clicked != keyGrid_.Handle() || fromKeyboard ? ButtonIndexOf(clicked) : keyGrid_.KeyAt(inGrid);
    if (fromKeyboard) {
        // Below the key, or below the clicked window.
        RECT rect{};
        ::GetWindowRect(clicked, &rect);
        if (index >= 0) {
            rect = keyGrid_.KeyRect(index);
            ::MapWindowPoints(keyGrid_, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
        }
        screen = POINT{rect.left, rect.bottom};
    }
    HMENU menu = ::CreatePopupMenu();
    if (index >= 0) {
        AppendMenuText(menu, IDM_KEY_COPY, IDS_MENU_KEY_COPY, true);
        AppendMenuText(menu, IDM_KEY_PASTE, IDS_MENU_KEY_PASTE, KeyOnClipboard(hwnd_).has_value());
        AppendMenuText(menu, IDM_KEY_CLEAR, IDS_MENU_KEY_CLEAR, true);
        ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    const EditingSession* session = Session();
    AppendMenuText(menu, IDM_UNDO, IDS_MENU_UNDO, session == nullptr || session->History().CanUndo());
    AppendMenuText(menu, IDM_REDO, IDS_MENU_REDO, session == nullptr || session->History().CanRedo());
    const UINT command = static_cast<UINT>(
        win::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, hwnd_));
    ::DestroyMenu(menu);
    switch (command) {
    case IDM_KEY_COPY: CopyKey(index); break;
    case IDM_KEY_PASTE: PasteKey(index); break;
    case IDM_KEY_CLEAR: ClearKey(index); break;
    case IDM_UNDO:
    case IDM_REDO: ::SendMessageW(Owner(), WM_COMMAND, MAKEWPARAM(command, 0), 0); break;
    default: break;
    }
}

void CDlgTabKbd::ShowCopyLayerMenu() {
    if (image_ == nullptr) return;
    HMENU menu = ::CreatePopupMenu();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (layer == currentLayer_) continue;
        ::AppendMenuW(menu, MF_STRING, IDM_COPY_TO_LAYER_FIRST + layer, LayerName(layer).c_str());
    }
    const RECT button = win::CWindow(Item(IDC_COPY_LAYER)).WindowRect();
    const int command = win::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, button.left, button.bottom, hwnd_);
    ::DestroyMenu(menu);
    if (command >= IDM_COPY_TO_LAYER_FIRST && command < IDM_COPY_TO_LAYER_FIRST + kLayerCount) {
        CopyLayerTo(command - IDM_COPY_TO_LAYER_FIRST);
    }
}

bool CDlgTabKbd::OnEditShortcut(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !ControlKeyDown() || image_ == nullptr) return false;
    const int index = ButtonIndexOf(msg.hwnd);
    if (index < 0) return false;
    switch (msg.wParam) {
    case 'C': CopyKey(index); return true;
    case 'V': PasteKey(index); return true;
    default: return false;
    }
}

}  // namespace korvel::editor
