// Korvel.exe: the application object runs the whole program with the device
// library bound at start-up.
#include <windows.h>

#include "KorvelApp.h"
#include "QEMPManLibrary.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    korvel::QEMPManLibrary& library = korvel::TheQEMPManLibrary();
    korvel::editor::CKorvelApp app(&library, &library.Binding());
    app.InitInstance();
    return app.ExitCode();
}
