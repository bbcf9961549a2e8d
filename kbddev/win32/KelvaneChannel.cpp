#include "KelvaneChannel.h"

#include <windows.h>

#include <cstdio>

#include "WinKbdDeviceIo.h"

namespace korvel {
namespace {

void ShowUnloadTimeout() {
    const DWORD error = GetLastError();
    char text[64];
    std::snprintf(text, sizeof text, "Error Code: %d (Ln: %d)", static_cast<int>(error), 125);
    MessageBoxA(nullptr, text, nullptr, MB_OK);
}

struct Kelvane {
    WinKbdDeviceIo io;
    KbdDeviceChannel channel{io, SystemClock(), ShowUnloadTimeout};
};

}  // namespace

KbdDeviceChannel& KelvaneChannel() {
    // Never destroyed: at process detach a still loaded channel would have to
    // join its poll threads under the loader lock, which cannot succeed. The
    // process ends right after, or the client has unloaded the channel first.
    static Kelvane* const kelvane = new Kelvane;
    return kelvane->channel;
}

}  // namespace korvel
