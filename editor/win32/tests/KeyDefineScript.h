// Drives the key definition dialog that a click on a key opens: what the key
// page tests and the undo tests share.
#pragma once

#include <functional>

#include "Controls.h"
#include "DlgKeyDefine.h"
#include "DlgTabKbd.h"
#include "ScriptedPrompts.h"
#include "resource.h"

namespace korvel::editor::testing {

// Clicks key `index` of `page` with the mouse, as the grid sees it.
inline void ClickKey(CDlgTabKbd& page, int index) {
    const RECT key = page.KeyGrid().KeyRect(index);
    const LPARAM middle = MAKELPARAM((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    page.KeyGrid().Send(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    page.KeyGrid().Send(WM_LBUTTONUP, 0, middle);
}

// Clicks key `index` of `page` and lets `drive` work the dialog; the button it
// returns ends the dialog.
inline void DefineKey(CDlgTabKbd& page, int index, const std::function<int(CDlgKeyDefine&)>& drive) {
    win::testing::ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
        win::testing::PumpMessages();
        auto& define = static_cast<CDlgKeyDefine&>(dialog);
        const int button = drive(define);
        win::testing::PumpMessages();
        win::CButton(dialog.Item(button)).Click();
    });
    ClickKey(page, index);
    win::testing::PumpMessages();
}

// Picks function type `radioId` and the list item whose data is `data`.
inline void ChooseListItem(CDlgKeyDefine& dialog, int radioId, int data) {
    for (int id : {IDC_TYPE_VIRTUAL_INPUT, IDC_TYPE_LAYER, IDC_TYPE_OPOS_KEY}) {
        win::CButton(dialog.Item(id)).SetCheck(id == radioId);
    }
    dialog.Send(WM_COMMAND, MAKEWPARAM(radioId, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.Item(radioId)));
    win::testing::PumpMessages();
    const win::CComboBox combo(dialog.ListPane().Item(IDC_LIST_COMBO));
    for (int item = 0; item < combo.GetCount(); ++item) {
        if (static_cast<int>(combo.GetItemData(item)) == data) combo.SetCurSel(item);
    }
}

}  // namespace korvel::editor::testing
