#pragma once
// Repeats a device operation until it succeeds or the attempts are used up.
#include "DeviceResult.h"

namespace korvel {

template <typename Operation>
DeviceResult WithAttempts(int attempts, Operation operation) {
    DeviceResult result = DR_FAILED;
    for (int attempt = 0; attempt < attempts && result != DR_SUCCESS; ++attempt) result = operation();
    return result;
}

}  // namespace korvel
