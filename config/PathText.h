#pragma once
// A path as a message or a screen shows it. A name on Linux is bytes that
// need not be UTF-8, and one on Windows UTF-16 that may hold a lone
// surrogate; the conversions of std::filesystem throw for both, and nothing
// that only shows a name may fail because of it.
#include <filesystem>
#include <string>

namespace korvel {

// UTF-8: bytes that are not UTF-8 and control characters as "\xHH"
// (EscapeControlCharacters), a lone surrogate as U+FFFD.
std::string PathText(const std::filesystem::path& path);

// The same as UTF-16, for a window or a sheet.
std::u16string PathText16(const std::filesystem::path& path);

}  // namespace korvel
