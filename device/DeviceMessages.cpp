#include "DeviceMessages.h"

namespace korvel {

std::u16string_view DefaultDeviceMessageText(int messageId) {
    switch (messageId) {
    case MSG_FAILED_TO_OPEN_DEVICE: return u"Failed to open device!";
    case MSG_INVALID_DATA: return u"Invalid data or data type";
    case 214: return u"Device not found.";
    case 215: return u"Device is not ready.";
    case 216: return u"Communication time out.";
    case 217: return u"Device is busy.";
    case 218: return u"Unknown device error.";
    case 219: return u"Operation succeeded.";
    case 220: return u"Operation failed.";
    case 221: return u"Operation alrady done.";
    case MSG_READING_PART: return u"Reading %s configuration from the device. \r\nPlease, wait for a while...";
    case MSG_READ_ERROR:
        return u"Error occurred while reading data from the device! \r\nPlease, check the device and its "
               u"connection, and try later again...";
    case MSG_WRITING_PART: return u"Writing %s configuration to the device. \r\nPlease, wait for a while...";
    case MSG_WRITE_ERROR:
        return u"Error occurred while writing data to the device! \r\nPlease, check the device and its "
               u"connection, and try later again...";
    case MSG_LOADED_FROM_DEVICE: return u"Configuration data has been loaded from the device.";
    case MSG_STORED_TO_DEVICE: return u"Configuration data has been stored to the device.";
    case MSG_FIRMWARE_DUMPED:
        return u"The configuration data has been successfully dumped out to a F/W binary file.";
    case MSG_FIRMWARE_DUMP_FAILED: return u"Failed to dump out the configuration data to a F/W binary file.";
    case TEXT_KEYBOARD: return u"Keyboard";
    case TEXT_KEYLOCK: return u"Keylock";
    default: return {};
    }
}

std::u16string FormatWithText(std::u16string_view format, std::u16string_view argument) {
    std::u16string text(format);
    const auto marker = text.find(u"%s");
    if (marker != std::u16string::npos) text.replace(marker, 2, argument);
    return text;
}

}  // namespace korvel
