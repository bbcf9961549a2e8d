#pragma once
// The exports of QEMPMan.dll: the seven calls that Korvel and korvelctl bind
// at run time, and two of the simulator's own, which they look up there too.
//
// Calling convention: __stdcall, the Windows API convention, so that the
// library serves any binder; the exports carry the plain names
// ("QEMPMan_Init", not "_QEMPMan_Init@8"), fixed by QEMPMan.def. On x64 there
// is only one convention and the names are plain anyway.
#include <cstdint>

#include "DeviceLibrary.h"

extern "C" {

int QEMPMAN_CALL QEMPMan_Init(int deviceType, int deviceCode);
int QEMPMAN_CALL QEMPMan_Unload(int deviceType, int deviceCode);
int QEMPMAN_CALL QEMPMan_WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                                 int* answerLength, int timeoutMs);
int QEMPMAN_CALL QEMPMan_Property_Set(int property, int value);
int QEMPMAN_CALL QEMPMan_GetVersion(std::uint8_t* version);
int QEMPMAN_CALL QEMPMan_Handler_Set_Keyboard(korvel::KeyEventHandler callback, int mode, void* window);
int QEMPMAN_CALL QEMPMan_Handler_Remove_Keyboard();

// The simulator's own: plays key events (see KeyEventScript.h) to the installed
// handler on the calling thread; the number played, -1 for an unreadable script.
int QEMPMAN_CALL QEMPMan_Sim_PlayKeyEvents(const char* script);
// Copies why the last Init, Unload or transfer failed (UTF-8, zero-terminated, cut to
// the capacity); returns the full length.
int QEMPMAN_CALL QEMPMan_Sim_LastError(char* text, int capacity);

}  // extern "C"
