#pragma once
// korvelctl info --json (DeviceInventory.cpp).
#include <string>
#include <string_view>

#include "Command.h"

namespace korvel::ctl {

// Every outcome is one JSON object on standard output (config/InfoReport.schema.json).
int RunDeviceInventory(const CommandContext& context);

// The report of an inventory that failed at `step` before the device was reached.
std::string InventoryFailureJson(std::string_view step, std::string_view message);

}  // namespace korvel::ctl
