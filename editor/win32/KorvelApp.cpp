/*
 * Runs the program from start to end within InitInstance: common controls, COM, language resources
 * and strings, an optional check of the device library, then the main dialog as a modal loop. Each
 * exit undoes COM only if its start succeeded, as the calls must balance.
 */
#include "KorvelApp.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "DeviceLibraryCheck.h"
#include "KorvelDlg.h"
#include "LanguageResources.h"
#include "Localize.h"
#include "ModelCatalogue.h"

namespace korvel::editor {

bool CKorvelApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
    // The file dialogs are shell dialogs; they want COM on this thread.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    LoadLanguageResources();
    LoadApplicationStrings();
    if (binding_ != nullptr && !CheckDeviceLibrary(*binding_)) {
        exitCode_ = 1;
        if (SUCCEEDED(com)) ::CoUninitialize();
        return false;
    }

    {
        // The inner block destroys the dialog before COM is closed below.
        CKorvelDlg dialog(ModelCatalogue(), library_);
        dialog.DoModal(nullptr);
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return false;
}

}  // namespace korvel::editor
