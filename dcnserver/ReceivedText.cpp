#include "ReceivedText.h"

#include "EscapedText.h"

namespace korvel {
namespace {

std::string CutNotice(std::size_t bytesLeftOut) { return " ... (" + std::to_string(bytesLeftOut) + " more bytes)"; }

}  // namespace

std::string DescribeReceived(std::string_view bytes, std::size_t maxChars) {
    std::string text;
    for (const char byte : bytes) text += EscapedByte(static_cast<unsigned char>(byte));
    if (text.size() <= maxChars) return text;

    // Too long: as many bytes as fit beside the notice of how many are left
    // out. The whole text does not fit, so the loop stops before the end.
    std::string shown;
    std::size_t count = 0;
    for (std::string next = EscapedByte(static_cast<unsigned char>(bytes[0]));
         shown.size() + next.size() + CutNotice(bytes.size() - count - 1).size() <= maxChars;
         next = EscapedByte(static_cast<unsigned char>(bytes[count]))) {
        shown += next;
        ++count;
    }
    return shown + CutNotice(bytes.size() - count);
}

}  // namespace korvel
