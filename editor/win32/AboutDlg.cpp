#include "AboutDlg.h"

#include "Localize.h"
#include "Window.h"
#include "resource.h"

namespace korvel::editor {

CAboutDlg::CAboutDlg(std::wstring libraryVersionText)
    : win::CDialogBase(IDD_ABOUTBOX),
      versionText_(BuildVersionText()),
      libraryVersionText_(std::move(libraryVersionText)) {}

BOOL CAboutDlg::OnInitDialog() {
    // The About box keeps its template texts apart from these two lines.
    SetItemText(IDC_ABOUT_VERSION, versionText_);
    SetItemText(IDC_ABOUT_LIBRARY_VERSION, libraryVersionText_);
    return TRUE;
}

}  // namespace korvel::editor
