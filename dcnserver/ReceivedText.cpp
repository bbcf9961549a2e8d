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

    // Too long: as many bytes as fit beside the notice of how many are left
    // out. The whole text does not fit, so the loop stops before the end.
    std::string shown;
    std::size_t count = 0;
    for (std::string next = Escaped(static_cast<unsigned char>(bytes[0]));
         shown.size() + next.size() + CutNotice(bytes.size() - count - 1).size() <= maxChars;
         next = Escaped(static_cast<unsigned char>(bytes[count]))) {
        shown += next;
        ++count;
    }
    return shown + CutNotice(bytes.size() - count);
}

}  // namespace korvel
