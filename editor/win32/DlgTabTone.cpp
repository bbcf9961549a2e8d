#include "DlgTabTone.h"

#include "Localize.h"
#include "Messages.h"
#include "resource.h"

namespace korvel::editor {

CDlgTabTone::CDlgTabTone() : win::CDialogBase(IDD_TAB_TONE) {}

BOOL CDlgTabTone::OnInitDialog() {
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

bool CDlgTabTone::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& result) {
    if (msg != UM_LANGUAGE_CHANGED) return false;
    // Nothing on this page is named in the key-name language.
    result = 0;
    return true;
}

bool CDlgTabTone::PreTranslateMessage(MSG& msg) {
    // The page's template has OK and Cancel; neither key may close the page.
    return IsEnterOrEscape(msg, false);
}

}  // namespace korvel::editor
