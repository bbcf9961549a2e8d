#pragma once
// Message numbers of device communication: the string table entries that the
// channel and the transfers show, and the program's own English texts of
// them for korvelctl and for a program without resources.
#include <string>
#include <string_view>

namespace korvel {

enum DeviceMessageId : int {
    MSG_FAILED_TO_OPEN_DEVICE = 212,
    MSG_INVALID_DATA = 213,
    MSG_READING_PART = 222,        // "%s" is the part
    MSG_READ_ERROR = 223,
    MSG_WRITING_PART = 224,        // "%s" is the part
    MSG_WRITE_ERROR = 225,
    MSG_LOADED_FROM_DEVICE = 232,
    MSG_STORED_TO_DEVICE = 233,
    MSG_FIRMWARE_DUMPED = 242,
    MSG_FIRMWARE_DUMP_FAILED = 243,
    TEXT_KEYBOARD = 1150,
    TEXT_KEYLOCK = 1154,
};

// The program's own text of a device message or of a result's message
// (ResultMessageId); empty for any other number.
std::u16string_view DefaultDeviceMessageText(int messageId);

// Replaces the first "%s" of a format with the argument.
std::u16string FormatWithText(std::u16string_view format, std::u16string_view argument);

}  // namespace korvel
