#include "DlgTabTone.h"

#include "Localize.h"
#include "Messages.h"
#include "ResourceModule.h"
#include "resource.h"

namespace korvel::editor {

CDlgTabTone::CDlgTabTone() : CConfigPage(IDD_TAB_TONE) {}

std::wstring CDlgTabTone::TabText() const { return win::LoadStringOrEmpty(IDS_TONE_INDICATOR); }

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
