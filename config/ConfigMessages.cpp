#include "ConfigMessages.h"

namespace korvel {

std::u16string_view DefaultConfigMessageText(int messageId) {
    // The texts stand as the program's string table has them.
    switch (messageId) {
    case MSG_DISCARD_MODIFIED:
        return u"The modified data will not be saved. \r\nWould you like to continue?";
    case MSG_WRONG_CONTENTS:
        return u"The file contains wrong contents or format mismatch.";
    case MSG_CANNOT_OPEN_FILE:
        return u"Could not open the specified file.";
    case MSG_DEVICE_OBJECT_FAILURE:
        return u"Internal failure during processing device object operation.";
    case MSG_LOADED_FROM_FILE:
        return u"Configuration data has been loaded from a file.";
    case MSG_STORED_TO_FILE:
        return u"Configuration data has ben stored to a file.";
    case MSG_INSUFFICIENT_MEMORY:
        return u"Insufficient meory error!\r\nPlease, try later again.";
    case MSG_SOURCE_NOT_LOADED:
        return u"The source file could not be loaded properly.\r\nPlease, try later again.";
    case MSG_SOURCE_TOO_BIG:
        return u"The size of the source file is too big...!";
    case MSG_OLD_FASHIONED_FORMAT:
        return u"The file format of the data file is old-fashioned. \r\nWould you like to convert to new format?";
    default:
        return {};
    }
}

}  // namespace korvel
