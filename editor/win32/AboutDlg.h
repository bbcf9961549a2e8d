// "About Korvel": the program's and the device library's versions.
#pragma once

#include <string>

#include "Dialog.h"

namespace korvel::editor {

class CAboutDlg : public win::CDialogBase {
public:
    // The two lines are fixed when the dialog is made; `libraryVersionText` is
    // what BuildLibraryVersionText gives at that moment.
    explicit CAboutDlg(std::wstring libraryVersionText);

    const std::wstring& VersionText() const { return versionText_; }
    const std::wstring& LibraryVersionText() const { return libraryVersionText_; }

protected:
    BOOL OnInitDialog() override;

private:
    std::wstring versionText_;
    std::wstring libraryVersionText_;
};

}  // namespace korvel::editor
