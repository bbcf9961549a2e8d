// Korvel.exe: the application object runs the whole program with the device
// library bound at load time.
#include <windows.h>

#include "KorvelApp.h"
#include "QEMPManLibrary.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    korvel::editor::CKorvelApp app(&korvel::TheQEMPManLibrary());
    app.InitInstance();
    return 0;
}
