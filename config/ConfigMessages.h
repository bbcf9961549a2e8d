#pragma once
// Message numbers of the file commands. The decisions name a number; the
// Windows program shows the text of that number from its active resources,
// korvelctl prints the program's own English text.
#include <string_view>

namespace korvel {

enum ConfigMessageId : int {
#define KORVEL_MESSAGE(name, number, text) name = number,
#include "ConfigMessages.def"
#undef KORVEL_MESSAGE
};

// The program's own text of a message above; empty for any other number.
std::u16string_view DefaultConfigMessageText(int messageId);

}  // namespace korvel
