#pragma once
// What a connected device tells of the model it belongs to. The protocol has
// no command that names the model; two things hint at it: the firmware
// version text, which on some firmware names the key count ("112K"), and
// the keys the device holds.
#include <optional>
#include <string_view>

#include "DevConfig.h"

namespace korvel {

// The key count a firmware version text names as a word of digits and a
// "K" ("112K"), in either case; none when no such word is there or the count
// is not one a keyboard can have (1..kDeviceKeySlots).
std::optional<int> FirmwareKeyCount(std::u16string_view firmwareVersion);

// True when the firmware version names a key count other than the image's
// model has: the device is another model.
bool ReportsAnotherModel(const DevConfigData& image, std::u16string_view firmwareVersion);

// True when the device (an image read from it with the parts in
// `readParts`) keeps keys in slots the file's model has no key for: it holds
// another model's image. An erased keyboard fits any model.
bool HoldsAnotherModel(const DevConfigData& device, const DevConfigData& file, int readParts);

}  // namespace korvel
