#pragma once
// What the device commands share with apply and the inventory (ApplyCommand.cpp,
// DeviceInventory.cpp).
#include <memory>
#include <string>

#include "Clock.h"
#include "Command.h"
#include "DeviceConnection.h"
#include "DeviceLibrary.h"
#include "DeviceTransfer.h"

namespace korvel {
class CDevConfig;
}

namespace korvel::ctl {

inline constexpr OptionRule kPartsOption{"--parts"};
// The report of apply and of the inventory as one JSON object.
inline constexpr OptionRule kJsonOption{"--json", false, false};

// The part mask of --parts, `fallback` without it; -1 after printing why.
int PartsOptionMask(const CommandContext& context, int fallback);
// The parts of --parts, or all the image's model has; -1 after printing why.
int SelectedDeviceParts(const CommandContext& context, const CDevConfig& image);
// A message of the program's own texts on one line.
std::string DeviceTextLine(int messageId);
// Text the device sent (its firmware version), made safe for any output: a
// device's escape sequence must not act on the terminal (EscapedText.h).
std::string DeviceSentText(std::u16string_view text);
std::string TransferPartName(int part);
// The device's refusal of a step: its result's text and what the library said.
std::string DeviceRefusalText(const TransferReport& report, const std::string& libraryError);

// The clock of the device commands: the device's fixed waits (and the
// in-process simulator's latency) go through it, so tests run at full speed.
Clock& DeviceCommandClock();
// Null gives the system clock back.
void SetDeviceCommandClock(Clock* clock);

}  // namespace korvel::ctl
