#pragma once
// The library's one channel. Each build of the DLL supplies it with its own
// device I/O: the product's over SetupAPI, the test build's over a fake driver.
#include "KbdDeviceChannel.h"

namespace korvel {

KbdDeviceChannel& KelvaneChannel();

}  // namespace korvel
