// The channel of the test build of Kelvane: the scripted driver instead of
// SetupAPI, and a few extra exports through which a test in another module
// scripts the driver and reads what it was sent. Only plain C types cross.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "FakeKbdDriver.h"
#include "KelvaneChannel.h"

namespace korvel {
namespace {

struct FakeKelvane {
    FakeKbdDriver driver;
    std::atomic<int> unloadTimeouts{0};
    KbdDeviceChannel channel{driver, SystemClock(), [this] { ++unloadTimeouts; }};
};

FakeKelvane& TheFake() {
    static FakeKelvane* const fake = new FakeKelvane;  // outlives the poll threads, as in the product
    return *fake;
}

}  // namespace

KbdDeviceChannel& KelvaneChannel() { return TheFake().channel; }

}  // namespace korvel

using korvel::TheFake;

extern "C" {

__declspec(dllexport) void KelvaneFake_SetInterfaceCount(int count) { TheFake().driver.SetInterfaceCount(count); }

__declspec(dllexport) void KelvaneFake_QueueReply(int command, int succeeded, std::uint32_t systemError,
                                                  const std::uint8_t* bytes, int count) {
    TheFake().driver.QueueReply(static_cast<korvel::KbdCommand>(command),
                                {succeeded != 0, systemError, {bytes, bytes + count}});
}

// Copies the last request of `command` into `packet`; returns its full length.
__declspec(dllexport) int KelvaneFake_LastRequest(int command, std::uint8_t* packet, int capacity) {
    const auto requests = TheFake().driver.RequestsFor(static_cast<korvel::KbdCommand>(command));
    if (requests.empty()) return 0;
    const auto& input = requests.back().input;
    std::copy_n(input.begin(), std::min<std::size_t>(input.size(), static_cast<std::size_t>(capacity)), packet);
    return static_cast<int>(input.size());
}

__declspec(dllexport) int KelvaneFake_RequestsOnClosedDevice() { return TheFake().driver.RequestsOnClosedDevice(); }

__declspec(dllexport) int KelvaneFake_UnloadTimeouts() { return TheFake().unloadTimeouts.load(); }

}  // extern "C"
