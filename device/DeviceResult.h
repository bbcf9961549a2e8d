#pragma once
// Result codes of the device library and of every channel operation.
#include <cstdint>

namespace korvel {

using DeviceResult = std::int32_t;

inline constexpr DeviceResult DR_SUCCESS = 0;
inline constexpr DeviceResult DR_FAILED = 1;
inline constexpr DeviceResult DR_INVALID_DATA = 2;
inline constexpr DeviceResult DR_NOT_FOUND = 3;
inline constexpr DeviceResult DR_NOT_READY = 4;
inline constexpr DeviceResult DR_TIMEOUT = 5;
inline constexpr DeviceResult DR_ALREADY_DONE = 6;
inline constexpr DeviceResult DR_BUSY = 7;
inline constexpr DeviceResult DR_BAD_ARGUMENT = 8;

// The string-table number of the message that explains a result; codes
// outside 0..7 share the "unknown device error" text.
int ResultMessageId(DeviceResult code);

}  // namespace korvel
