#pragma once
// The clock of the device commands: the device's fixed waits (and the
// in-process simulator's latency) go through it, so tests run at full speed.
#include "Clock.h"

namespace korvel::ctl {

Clock& DeviceCommandClock();
// Null gives the system clock back.
void SetDeviceCommandClock(Clock* clock);

}  // namespace korvel::ctl
