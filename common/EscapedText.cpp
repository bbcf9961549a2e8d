#include "EscapedText.h"

namespace korvel {

namespace {

constexpr char kHex[] = "0123456789abcdef";

std::string HexEscape(unsigned char byte) { return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]}; }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at the start of `text` that is a
// printable character, 0 when the first byte is to be escaped.
std::size_t PrintableSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x20 || lead == 0x7F) return 0;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte; narrower after some leads
    unsigned char high = 0xBF;
    if (lead == 0xC2) {
        length = 2;
        low = 0xA0;  // C2 80..C2 9F are the C1 controls
    } else if (lead > 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // shorter forms of smaller characters
        if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
    }
    return length;
}

}  // namespace

std::string EscapedByte(unsigned char byte) {
    if (byte == '\\') return "\\\\";
    if (byte >= 0x20 && byte <= 0x7E) return std::string(1, static_cast<char>(byte));
    return HexEscape(byte);
}

std::string EscapeControlCharacters(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = PrintableSequence(text);
        if (length == 0) {
            escaped += HexEscape(static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
        } else {
            escaped += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return escaped;
}

}  // namespace korvel
