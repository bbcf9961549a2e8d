#pragma once
// Message numbers of device communication: the string table entries that the
// channel and the transfers show, and the program's own English texts of
// them for korvelctl and for a program without resources.
#include <string>
#include <string_view>

namespace korvel {

enum DeviceMessageId : int {
#define KORVEL_MESSAGE(name, number, text) name = number,
#define KORVEL_PART_NAME KORVEL_MESSAGE
#include "DeviceMessages.def"
#undef KORVEL_PART_NAME
#undef KORVEL_MESSAGE
};

// The program's own text of a device message or of a result's message
// (ResultMessageId); empty for any other number.
std::u16string_view DefaultDeviceMessageText(int messageId);

// Replaces the first "%s" of a format with the argument.
std::u16string FormatWithText(std::u16string_view format, std::u16string_view argument);

}  // namespace korvel
