/*
 * Turns the shared message list into a switch from number to UTF-16 text, and fills the
 * placeholder of such a text.
 */
#include "DeviceMessages.h"

namespace korvel {

std::u16string_view DefaultDeviceMessageText(int messageId) {
    switch (messageId) {
// The empty u"" literal joins the text beside it, which makes the whole literal UTF-16.
#define KORVEL_MESSAGE(name, number, text) \
    case name:                             \
        return u"" text;
#define KORVEL_PART_NAME KORVEL_MESSAGE
#include "DeviceMessages.def"
#undef KORVEL_PART_NAME
#undef KORVEL_MESSAGE
    default: return {};
    }
}

std::u16string FormatWithText(std::u16string_view format, std::u16string_view argument) {
    std::u16string text(format);
    const auto marker = text.find(u"%s");
    // A format without a marker comes back unchanged.
    if (marker != std::u16string::npos) text.replace(marker, 2, argument);
    return text;
}

}  // namespace korvel
