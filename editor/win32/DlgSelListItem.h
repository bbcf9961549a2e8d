// The list pane of the key definition dialog: one combo box of layers, OPOS
// keylock positions or OPOS keys, filled by UM_FILL_LIST.
#pragma once

#include <windows.h>

#include "Dialog.h"
#include "KeyDefinition.h"

namespace korvel::editor {

class CDlgSelListItem : public win::CDialogBase {
public:
    CDlgSelListItem();

    void SetListMode(ListMode mode) { listMode_ = mode; }
    ListMode GetListMode() const { return listMode_; }
    // Item data of the selected item, -1 when none is selected.
    int SelectedData() const;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void FillList(int value);

    ListMode listMode_ = ListMode::Layers;
};

}  // namespace korvel::editor
