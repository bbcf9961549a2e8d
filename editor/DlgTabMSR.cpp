/*
 * Shows the firmware version that arrives by message; the text is copied, so the sender's buffer
 * needs to last only until the message returns, and a null pointer empties the display.
 */
#include "DlgTabMSR.h"

#include "Localize.h"
#include "Messages.h"
#include "Window.h"
#include "resource.h"

namespace korvel::editor {

CDlgTabMSR::CDlgTabMSR() : win::CDialogBase(IDD_TAB_MSR) {}

BOOL CDlgTabMSR::OnInitDialog() {
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

bool CDlgTabMSR::OnMessage(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    if (msg != UM_SET_FW_VERSION) return false;
    firmwareVersion_ = lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"";
    win::CWindow(Item(IDC_FW_VERSION)).SetText(firmwareVersion_);
    result = 0;
    return true;
}

bool CDlgTabMSR::PreTranslateMessage(MSG& msg) { return IsEnterOrEscape(msg, false); }

}  // namespace korvel::editor
