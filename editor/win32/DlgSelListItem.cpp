#include "DlgSelListItem.h"

#include "Controls.h"
#include "Messages.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

CDlgSelListItem::CDlgSelListItem() : win::CDialogBase(IDD_SEL_LIST_ITEM) {}

BOOL CDlgSelListItem::OnInitDialog() {
    // The number edit shares the combo's place; it is never shown.
    const RECT combo = win::CWindow(Item(IDC_LIST_COMBO)).RectInParent();
    win::CWindow(Item(IDC_LIST_NUMBER_EDIT)).Move(combo.left, combo.top, combo.right - combo.left, 21);
    // Posted, so the list is filled after this call returns, in the mode set by then.
    Post(UM_FILL_LIST, 0);
    return TRUE;
}

int CDlgSelListItem::SelectedData() const {
    const win::CComboBox combo(Item(IDC_LIST_COMBO));
    const int selected = combo.GetCurSel();
    return selected < 0 ? -1 : static_cast<int>(combo.GetItemData(selected));
}

bool CDlgSelListItem::OnMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg != UM_FILL_LIST) return false;
    FillList(static_cast<int>(wp));
    result = 0;
    return true;
}

void CDlgSelListItem::FillList(int value) {
    ListWords words;
    words.layer = ToU16(win::LoadStringOrEmpty(IDS_LAYER));
    words.keyboardLock = ToU16(win::LoadStringOrEmpty(IDS_KEYBOARD_LOCK));
    words.position = ToU16(win::LoadStringOrEmpty(IDS_POSITION));
    const win::CComboBox combo(Item(IDC_LIST_COMBO));
    combo.ResetContent();
    combo.Show(false);
    ShowItem(IDC_LIST_NUMBER_EDIT, false);

    UINT group = 0;
    UINT label = 0;
    switch (listMode_) {
    case ListMode::LayersAndLock:
    case ListMode::Layers:
        group = IDS_LIST_LAYER_GROUP;
        label = IDS_LIST_LAYER_LABEL;
        break;
    case ListMode::Positions:
        group = IDS_LIST_POSITION_GROUP;
        label = IDS_LIST_POSITION_LABEL;
        break;
    case ListMode::OposKeys:
        group = IDS_LIST_OPOS_GROUP;
        label = IDS_LIST_OPOS_LABEL;
        break;
    default: return;
    }
    for (const ListItem& item : ListItems(listMode_, words)) {
        combo.SetItemData(combo.AddString(ToWide(item.text)), item.data);
    }
    combo.SetCurSel(ListIndexFor(listMode_, value));
    combo.Show(true);
    SetItemText(IDC_LIST_GROUP, win::LoadStringOrEmpty(group));
    SetItemText(IDC_LIST_LABEL, win::LoadStringOrEmpty(label));
}

bool CDlgSelListItem::PreTranslateMessage(MSG& msg) { return IsEnterOrEscape(msg, false); }

}  // namespace korvel::editor
