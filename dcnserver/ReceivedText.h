#pragma once
// How bytes a client sent appear in the log. The log is shown in a window, so
// only printable ASCII goes there as it is: every other byte, and the
// backslash that introduces an escape, is written as an escape, so the line
// tells exactly which bytes came and no font or code page sees them raw.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// The longest log line for received data, in characters, the cut notice
// included: a 2047-byte receive of binary data would otherwise give a line of
// 8 KiB that nobody reads.
inline constexpr std::size_t kReceivedLineChars = 400;

// Bytes 0x20..0x7E stay (the backslash becomes "\\"), every other byte
// becomes "\xHH" with two lower-case hex digits. When the result would pass
// `maxChars`, it ends with the bytes that fit and " ... (N more bytes)".
std::string DescribeReceived(std::string_view bytes, std::size_t maxChars = kReceivedLineChars);

}  // namespace korvel
