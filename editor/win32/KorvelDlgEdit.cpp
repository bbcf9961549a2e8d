// The main window's undo and redo. The history (EditHistory) keeps the bytes;
// here the pages store what they hold before a step goes back, and show the
// image again afterwards.
#include "DeviceMessages.h"
#include "KorvelDlg.h"
#include "Localize.h"
#include "Messages.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

UINT EditKindTextId(EditKind kind) {
    switch (kind) {
    case EditKind::KeyDefinition: return IDS_EDIT_KEY_DEFINITION;
    case EditKind::ClearLayer: return IDS_EDIT_CLEAR_LAYER;
    case EditKind::Volume: return IDS_EDIT_VOLUME;
    case EditKind::PageSettings: return IDS_EDIT_PAGE_SETTINGS;
    case EditKind::Merge: return IDS_EDIT_MERGE;
    case EditKind::PasteKey: return IDS_EDIT_PASTE_KEY;
    case EditKind::ClearKey: return IDS_EDIT_CLEAR_KEY;
    case EditKind::CopyLayer: return IDS_EDIT_COPY_LAYER;
    case EditKind::DeviceWrite: return IDS_EDIT_DEVICE_WRITE;
    case EditKind::Other: break;
    }
    return IDS_EDIT_OTHER;
}

// "Key definition (Layer 2)"
std::wstring DescribeStep(const EditStep& step) {
    std::wstring text = win::LoadStringOrProgramText(EditKindTextId(step.kind));
    if (step.place.layer >= 0) {
        text += L" (" + LayerName(step.place.layer) + L")";
    }
    return text;
}

bool IsTextInput(HWND window) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return ::lstrcmpiW(name, L"Edit") == 0;
}

}  // namespace

void CKorvelDlg::Undo() { UndoOrRedo(true); }

void CKorvelDlg::Redo() { UndoOrRedo(false); }

void CKorvelDlg::UndoOrRedo(bool undo) {
    if (!image_) return;
    // Values typed into a page count as the newest step; a page that refuses
    // them has told the user why, and nothing goes back.
    if (!StorePagesIntoImage()) return;
    const std::optional<ShownStep> shown = undo ? session_.Undo() : session_.Redo();
    if (!shown) {
        ::MessageBeep(MB_OK);
        return;
    }
    ShowEditPlace(shown->step.place, shown->msrChanged);
    const std::u16string format = ToU16(win::LoadStringOrProgramText(undo ? IDS_UNDONE : IDS_REDONE));
    AddLogLine(ToWide(FormatWithText(format, ToU16(DescribeStep(shown->step)))));
}

void CKorvelDlg::ShowEditPlace(const EditPlace& place, bool msrChanged) {
    for (int index = 0; index < kPageSlots; ++index) {
        const CConfigPage* page = pageTable_[static_cast<size_t>(index)];
        if (page == nullptr || page->Kind() != place.page) continue;
        if (index != currentPageIndex_) {
            tab_.SetCurSel(index);
            OnTabChanged();
        }
        break;
    }
    if (place.page == PageKind::Keyboard) keyboardPage_.ShowLayer(place.layer);
    // Every page shows the image again: a step may have changed the key-name
    // language, which all of them use. The MSR page's many controls are left
    // alone when nothing of theirs changed.
    for (CConfigPage* page : pageTable_) {
        if (page == nullptr || (page == &msrPage_ && !msrChanged)) continue;
        page->ReloadFromImage();
    }
}

bool CKorvelDlg::OnEditShortcut(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (::GetKeyState(VK_CONTROL) & 0x8000) == 0 || !image_) return false;
    // Text boxes keep their own Ctrl+Z.
    if (IsTextInput(msg.hwnd)) return false;
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (msg.wParam == 'Z' && !shift) {
        Undo();
        return true;
    }
    if (msg.wParam == 'Y' || (msg.wParam == 'Z' && shift)) {
        Redo();
        return true;
    }
    return false;
}

}  // namespace korvel::editor
