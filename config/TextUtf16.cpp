#include "TextUtf16.h"

namespace korvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // The offset leaves 20 bits, ten for each surrogate: U+1F600 gives 0xF600 and so D83D
        // DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

// Length of the UTF-8 sequence a lead byte starts and its payload bits; 0 for an invalid lead.
int Utf8SequenceLength(unsigned char lead, char32_t& bits) {
    // clang-format off
    if (lead < 0x80) { bits = lead; return 1; }
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead < 0xE0) { bits = lead & 0x1F; return 2; }
    if (lead >= 0xE0 && lead < 0xF0) { bits = lead & 0x0F; return 3; }
    if (lead >= 0xF0 && lead < 0xF5) { bits = lead & 0x07; return 4; }
    // clang-format on
    return 0;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::u16string_view TrimWhiteSpace(std::u16string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The index test comes before the look at the next unit, so a high surrogate at the very
        // end counts as unpaired.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, IsSurrogate(unit) ? kReplacement : unit);
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text) {
    // Smallest code point per sequence length, used to reject overlong forms: E0 80 80 decodes to
    // 0, below 0x800.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const int length = Utf8SequenceLength(static_cast<unsigned char>(text[i]), c);
        int taken = 1;
        bool valid = length > 0 && i + length <= text.size();
        for (; valid && taken < length; ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (valid && (c < kSmallest[length] || c > 0x10FFFF || IsSurrogate(c))) valid = false;
        AppendUtf16(out, valid ? c : kReplacement);
        // After an invalid sequence only one byte is skipped, so that a valid character inside it
        // is not lost: E2 82 41 gives U+FFFD twice and then "A".
        i += valid ? length : 1;
    }
    return out;
}

}  // namespace korvel
