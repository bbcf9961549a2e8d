#include "DeviceResult.h"

namespace korvel {

int ResultMessageId(DeviceResult code) {
    switch (code) {
    case DR_SUCCESS: return 219;
    case DR_FAILED: return 220;
    case DR_INVALID_DATA: return 213;
    case DR_NOT_FOUND: return 214;
    case DR_NOT_READY: return 215;
    case DR_TIMEOUT: return 216;
    case DR_ALREADY_DONE: return 221;
    case DR_BUSY: return 217;
    default: return 218;
    }
}

}  // namespace korvel
