/*
 * Translates a result code into a message number with a single switch, which keeps no state.
 */
#include "DeviceResult.h"

#include "DeviceMessages.h"

namespace korvel {

int ResultMessageId(DeviceResult code) {
    switch (code) {
    case DR_SUCCESS: return IDS_OPERATION_SUCCEEDED;
    case DR_FAILED: return IDS_OPERATION_FAILED;
    case DR_INVALID_DATA: return IDS_INVALID_DATA;
    case DR_NOT_FOUND: return IDS_DEVICE_NOT_FOUND;
    case DR_NOT_READY: return IDS_DEVICE_NOT_READY;
    case DR_TIMEOUT: return IDS_COMMUNICATION_TIMEOUT;
    case DR_ALREADY_DONE: return IDS_OPERATION_ALREADY_DONE;
    case DR_BUSY: return IDS_DEVICE_BUSY;
    // DR_BAD_ARGUMENT (8) has no case of its own, so it ends here as well.
    default: return IDS_UNKNOWN_DEVICE_ERROR;
    }
}

}  // namespace korvel
