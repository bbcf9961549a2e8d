// Korvel.exe: the application object runs the whole program.
#include <windows.h>

#include "KorvelApp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  korvel::editor::CKorvelApp app;
  app.InitInstance();
  return 0;
}
