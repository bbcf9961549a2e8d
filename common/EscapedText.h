#pragma once
// Bytes from outside made safe to show. Texts that quote them end up on a
// terminal or in a window, where a control character would act (move the
// cursor, change colours, retitle the window) instead of being seen; such a
// byte is shown as "\xHH" with two lower-case hex digits.
#include <string>
#include <string_view>

namespace korvel {

// One byte as a log shows received data: 0x20..0x7E as it is, the backslash
// as "\\" (so that escapes stay unambiguous), every other byte as "\xHH".
std::string EscapedByte(unsigned char byte);

// UTF-8 text for a message: the C0 controls, DEL, the C1 controls
// (U+0080..U+009F) and bytes that are not UTF-8 become "\xHH" per byte;
// everything else stays, backslashes too, so that a path reads as typed.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace korvel
