// Portable texts are UTF-16 std::u16string; on Windows wchar_t is the same
// 16-bit unit, so a conversion is a copy.
#pragma once

#include <string>
#include <string_view>

namespace korvel::editor {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

inline std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string ToU16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace korvel::editor
