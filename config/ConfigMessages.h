#pragma once
// Message numbers of the file commands. The decisions name a number; the
// Windows program shows the text of that number from its active resources,
// korvelctl prints the program's own English text.
#include <string_view>

namespace korvel {

enum ConfigMessageId : int {
    MSG_DISCARD_MODIFIED = 204,
    MSG_WRONG_CONTENTS = 205,
    MSG_CANNOT_OPEN_FILE = 206,
    MSG_DEVICE_OBJECT_FAILURE = 207,
    MSG_LOADED_FROM_FILE = 230,
    MSG_STORED_TO_FILE = 231,
    MSG_INSUFFICIENT_MEMORY = 239,
    MSG_SOURCE_NOT_LOADED = 240,
    MSG_SOURCE_TOO_BIG = 241,
    MSG_OLD_FASHIONED_FORMAT = 247,
};

// The program's own text of a message above; empty for any other number.
std::u16string_view DefaultConfigMessageText(int messageId);

}  // namespace korvel
