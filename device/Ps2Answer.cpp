/*
 * Converts between plain bytes and pairs of make codes, using one digit table for both directions
 * so that encoding and decoding stay inverse.
 */
#include "Ps2Answer.h"

#include <algorithm>

#include "DeviceProtocol.h"

namespace korvel {

namespace {

// A byte that is no hexadecimal make code counts as digit 0.
std::uint8_t HexDigitOfMakeCode(std::uint8_t code) {
    // A code's index in the table is the value of its digit.
    const auto& codes = protocol::PS2_HEX_MAKE_CODES;
    const auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? 0 : static_cast<std::uint8_t>(found - codes.begin());
}

}  // namespace

int DecodePs2Answer(std::uint8_t* answer, int length) {
    int decoded = 0;
    // Stops at a zero byte or a lone last byte. Two bytes are read for each one written, so
    // decoding in place does not overwrite unread input.
    for (int i = 0; i + 1 < length && answer[i] != 0 && answer[i + 1] != 0; i += 2) {
        const std::uint8_t low = HexDigitOfMakeCode(answer[i]);
        const std::uint8_t high = HexDigitOfMakeCode(answer[i + 1]);
        // The codes for digits 5 and A, in that order, give 0xA5.
        answer[decoded++] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // The maximum keeps the range empty when length is negative.
    std::fill(answer + decoded, answer + std::max(length, decoded), std::uint8_t{0});
    return decoded;
}

std::vector<std::uint8_t> EncodePs2Answer(const std::vector<std::uint8_t>& plain) {
    std::vector<std::uint8_t> encoded;
    encoded.reserve(plain.size() * 2);
    for (const std::uint8_t byte : plain) {
        encoded.push_back(protocol::PS2_HEX_MAKE_CODES[byte & 0x0F]);
        encoded.push_back(protocol::PS2_HEX_MAKE_CODES[byte >> 4]);
    }
    return encoded;
}

}  // namespace korvel
