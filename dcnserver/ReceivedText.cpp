#include "ReceivedText.h"

namespace korvel {
namespace {

std::string Escaped(unsigned char byte) {
    if (byte == '\\') return "\\\\";
    if (byte >= 0x20 && byte <= 0x7E) return std::string(1, static_cast<char>(byte));
    constexpr char kHex[] = "0123456789abcdef";
    return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0x0F]};
}

std::string CutNotice(std::size_t bytesLeftOut) { return " ... (" + std::to_string(bytesLeftOut) + " more bytes)"; }

}  // namespace

std::string DescribeReceived(std::string_view bytes, std::size_t maxChars) {
    std::string text;
    for (const char byte : bytes) text += Escaped(static_cast<unsigned char>(byte));
    if (text.size() <= maxChars) return text;

    // Too long: as many bytes as fit with the notice of how many are left out.
    text.clear();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::string escaped = Escaped(static_cast<unsigned char>(bytes[at]));
        if (text.size() + escaped.size() + CutNotice(bytes.size() - at - 1).size() > maxChars)
            return text + CutNotice(bytes.size() - at);
        text += escaped;
    }
    return text;  // not reached: the whole text was too long
}

}  // namespace korvel
