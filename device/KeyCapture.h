#pragma once
// What the key-event callback makes of a key event of the device: the
// message parameter that tells the virtual input editor about it.
#include <cstdint>

namespace korvel {

// scan code | second byte << 8 | (break != 0) << 16 | (extended != 0) << 24
constexpr std::int32_t KeyCapturedParameter(std::int32_t scanCode, std::int32_t secondByte, std::int32_t breakFlag,
                                            std::int32_t extendedFlag) {
    return (scanCode & 0xFF) | (secondByte & 0xFF) << 8 | (breakFlag != 0 ? 1 : 0) << 16 |
           (extendedFlag != 0 ? 1 : 0) << 24;
}

}  // namespace korvel
