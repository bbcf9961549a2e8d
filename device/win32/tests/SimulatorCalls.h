#pragma once
// The simulator's own key-event call, looked up at run time in the QEMPMan.dll
// that the process has bound, as the programs look up every call: tests
// play the keys of a device through it.
#include <windows.h>

#include "QEMPManLibrary.h"

namespace korvel::test {

// The number of events played; -1 for a script the simulator cannot read.
inline int PlaySimulatedKeyEvents(const char* script) {
    using PlayCall = int(QEMPMAN_CALL*)(const char* script);
    const HMODULE module = ::GetModuleHandleW(TheQEMPManLibrary().Binding().fileName.c_str());
    const auto play =
        reinterpret_cast<PlayCall>(reinterpret_cast<void*>(::GetProcAddress(module, "QEMPMan_Sim_PlayKeyEvents")));
    return play != nullptr ? play(script) : -1;
}

}  // namespace korvel::test
