/*
 * Builds the application object and returns Run's result as exit code.
 */
#include <windows.h>

#include "QEMPCNApp.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    korvel::CQEMPCNApp app;
    return app.Run();
}
