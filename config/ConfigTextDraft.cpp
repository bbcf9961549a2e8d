/*
 * Keeps a draft image beside a mask, `given_`, of the bits that named fields have set, and
 * converts bytes to and from hex. Give writes bits and marks them, while Imply writes them
 * unmarked. RestOf takes the XOR of an original with the draft over the unmarked bits, and
 * ApplyRest XORs it back in. The two cancel out only against the same drafted bytes, so a rest is
 * applied once the fields are in.
 */
#include "ConfigTextDraft.h"

#include <algorithm>

namespace korvel::text {

// The reference must point into this draft's own `bytes`; one into another image would give a
// meaningless offset.
std::size_t ImageDraft::OffsetOf(const std::uint8_t& field) const {
    return static_cast<std::size_t>(&field - BytesOf(bytes).data());
}

void ImageDraft::Give(const std::uint8_t& field, std::uint8_t value, std::uint8_t mask) {
    const std::size_t at = OffsetOf(field);
    std::uint8_t& target = BytesOf(bytes)[at];
    target = static_cast<std::uint8_t>((target & ~mask) | (value & mask));
    given_[at] |= mask;
}

void ImageDraft::Imply(const std::uint8_t& field, std::uint8_t value, std::uint8_t mask) {
    std::uint8_t& target = BytesOf(bytes)[OffsetOf(field)];
    target = static_cast<std::uint8_t>((target & ~mask) | (value & mask));
}

std::vector<std::uint8_t> ImageDraft::RestOf(const DevConfigData& original, std::size_t begin, std::size_t size) const {
    const auto source = BytesOf(original);
    const auto drafted = BytesOf(bytes);
    std::vector<std::uint8_t> rest(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t at = begin + i;
        // With source 0x53, draft 0x41 and given bits 0x0F, the XOR 0x12 keeps only 0x10. Applying
        // that to 0x41 gives 0x51: the high half comes back, the low half stays as given.
        rest[i] = static_cast<std::uint8_t>((source[at] ^ drafted[at]) & ~given_[at]);
    }
    while (!rest.empty() && rest.back() == 0) rest.pop_back();
    return rest;
}

void ImageDraft::ApplyRest(const std::uint8_t& first, std::span<const std::uint8_t> rest) {
    const std::size_t begin = OffsetOf(first);
    const auto drafted = BytesOf(bytes);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::size_t at = begin + i;
        drafted[at] = static_cast<std::uint8_t>(drafted[at] ^ (rest[i] & ~given_[at]));
    }
}

std::size_t ImageDraft::FirstGivenDifference(const DevConfigData& original) const {
    const auto source = BytesOf(original);
    const auto drafted = BytesOf(bytes);
    for (std::size_t at = 0; at < kDevConfigSize; ++at) {
        if ((source[at] ^ drafted[at]) & given_[at]) return at;
    }
    return kNoDifference;
}

int GivenCodeBytes(const KeyFunction& function) {
    switch (function.type) {
    // Three keys give four bytes, counting the zero after them; a sequence that fills the record
    // has no terminator, hence the cap.
    case KeyFunctionType::Sequence: return std::min(static_cast<int>(function.sequence.size()) + 1, kKeyCodeBytes);
    case KeyFunctionType::OposKey: return 9;          // the marker and eight digit codes
    case KeyFunctionType::KeylockPosition: return 2;  // the marker and the digit code
    case KeyFunctionType::None:
    case KeyFunctionType::LayerShift:
    case KeyFunctionType::KeyboardLock: break;
    }
    return 1;
}

std::string HexText(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

namespace {

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHexText(std::string_view text, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    // Empty text passes and yields no bytes.
    if (text.size() % 2 != 0) return false;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        // On failure `bytes` keeps the pairs read so far, so the caller must go by the return
        // value.
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return true;
}

}  // namespace korvel::text
