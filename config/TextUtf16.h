#pragma once
// Small helpers for the UTF-16 text of records and names.
#include <string>
#include <string_view>

namespace korvel {

// Without white space (blank, tab, line breaks, vertical tab, form feed) at both ends.
std::u16string_view TrimWhiteSpace(std::u16string_view text);

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Invalid sequences become U+FFFD.
std::u16string FromUtf8(std::string_view text);

}  // namespace korvel
