#pragma once
// korvelctl info --json (DeviceInventory.cpp).
#include "Command.h"

namespace korvel::ctl {

int RunDeviceInventory(const CommandContext& context);

}  // namespace korvel::ctl
