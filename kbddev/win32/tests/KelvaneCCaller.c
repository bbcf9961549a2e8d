/*
 * A client of Kelvane written as other teams write theirs: C, the public
 * header only, bound to Kelvane.dll through an import library. It calls what
 * answers without a keyboard's filter driver and checks the results that the
 * header promises; the exit code is the number of broken promises.
 * Built with KELVANE_CALLER_WITHOUT_CRT it has no C runtime (the objects of
 * Microsoft's compiler, linked here without its libraries): its entry point
 * KelvaneCallerEntry returns that number and nothing is printed.
 */
#include <stddef.h>
#ifndef KELVANE_CALLER_WITHOUT_CRT
#include <stdio.h>
#endif

#include "Kelvane.h"

static int gBroken = 0;

static void Expect(const char* call, int32_t result, int32_t expected) {
    if (result == expected) return;
#ifdef KELVANE_CALLER_WITHOUT_CRT
    (void)call;
#else
    printf("%s gave %ld, expected %ld\n", call, (long)result, (long)expected);
#endif
    ++gBroken;
}

static int32_t KELVANE_CALL IgnoreByte(int32_t byte, int32_t reserved) {
    (void)byte;
    (void)reserved;
    return 0;
}

/* 1 when the channel opened a keyboard interface. */
static int CheckPromises(void) {
    static const uint8_t data[KELVANE_MAX_DATA_BYTES + 1] = {1, 2, 3};
    int32_t loaded;

    Expect("UnloadDriver() before any load", UnloadDriver(), 0);
    Expect("ResetDevice()", ResetDevice(), 0);
    Expect("BlockKBDInput(1)", BlockKBDInput(1), 0);
    Expect("MonitorKBDInput(0)", MonitorKBDInput(0), 0);
    Expect("SendDataBytes(data, 3)", SendDataBytes(data, 3), 0);
    Expect("SendDataBytes(data, KELVANE_MAX_DATA_BYTES + 1)", SendDataBytes(data, KELVANE_MAX_DATA_BYTES + 1), 0);
    Expect("SendDataBytes(NULL, 1)", SendDataBytes(NULL, 1), 0);
    Expect("PrintDebugMsg(7)", PrintDebugMsg(7), 0);

    /* Where the system has a keyboard interface the channel opens; either
       way load and unload must agree, and a second load changes nothing. */
    loaded = LoadDriver(IgnoreByte);
    if (loaded != 0 && loaded != 1) Expect("LoadDriver(callback)", loaded, 1);
    if (loaded == 1) {
        Expect("LoadDriver(callback) while loaded", LoadDriver(IgnoreByte), 0);
        Expect("LoadDriverEx(callback, NULL) while loaded", LoadDriverEx(IgnoreByte, NULL), 0);
        if (UnloadDriver() == 0) Expect("UnloadDriver() after a load", 0, 1);
    } else {
        Expect("LoadDriverEx(callback, NULL) without a keyboard", LoadDriverEx(IgnoreByte, NULL), 0);
    }
    Expect("UnloadDriver() after the unload", UnloadDriver(), 0);
    return loaded == 1;
}

#ifdef KELVANE_CALLER_WITHOUT_CRT
int KelvaneCallerEntry(void) {
    CheckPromises();
    return gBroken;
}
#else
int main(void) {
    const int opened = CheckPromises();
    printf("%s: %d broken\n", opened ? "with a keyboard interface" : "without a keyboard interface", gBroken);
    return gBroken;
}
#endif
