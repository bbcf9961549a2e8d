/*
 * Checks key labels, prepares them for display and stores them by place. Callers test the place
 * and the text before Set, which tests neither. Empty strings are not stored, so an empty result
 * from Get means the place has no label.
 */
#include "KeyLabels.h"

#include <algorithm>

#include "DevConfig.h"
#include "EscapedText.h"
#include "TextUtf16.h"

namespace korvel {

namespace {

bool IsUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Counts the bytes that begin a character, so a two-byte letter counts once; a combining mark
// counts separately.
std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += IsUtf8Continuation(byte) ? 0 : 1;
    return count;
}

}  // namespace

bool IsLabelPlace(const LabelPlace& place) {
    const bool key = place.kind == RecordKind::Key;
    const int groups = key ? kLayerCount : kKeylockSetCount;
    const int indexes = key ? kSlotsPerLayer : kKeylockPositionCount;
    return place.group >= 0 && place.group < groups && place.index >= 0 && place.index < indexes;
}

std::string CheckLabel(std::string_view label) {
    // Invalid sequences would come back as U+FFFD.
    if (ToUtf8(FromUtf8(label)) != label) return "a label must be UTF-8 text";
    int line = 0;
    std::size_t begin = 0;
    while (true) {
        ++line;
        // When no break is left, find returns npos and min turns it into the end of the text.
        const std::size_t end = std::min(label.find('\n', begin), label.size());
        if (line > kLabelMaxLines) {
            return "a label has at most " + std::to_string(kLabelMaxLines) + " lines";
        }
        const std::size_t characters = CharacterCount(label.substr(begin, end - begin));
        if (characters > static_cast<std::size_t>(kLabelMaxLineCharacters)) {
            return "line " + std::to_string(line) + " of the label has " + std::to_string(characters) +
                   " characters, at most " + std::to_string(kLabelMaxLineCharacters) + " fit";
        }
        // A trailing break opens one more, empty line: "A\nB\n" has three lines and is refused.
        if (end == label.size()) return {};
        begin = end + 1;
    }
}

std::u16string LabelDisplayText(std::string_view label) {
    std::u16string text;
    std::size_t begin = 0;
    while (true) {
        const std::size_t end = std::min(label.find('\n', begin), label.size());
        // Splitting comes before escaping, so the line breaks themselves are not escaped.
        text += FromUtf8(EscapeControlCharacters(label.substr(begin, end - begin)));
        if (end == label.size()) return text;
        text += u"\r\n";
        begin = end + 1;
    }
}

const std::string& KeyLabels::Get(const LabelPlace& place) const {
    // Static, so the returned reference outlives the call.
    static const std::string kNone;
    const auto found = labels_.find(place);
    return found == labels_.end() ? kNone : found->second;
}

void KeyLabels::Set(const LabelPlace& place, std::string label) {
    if (label.empty()) {
        labels_.erase(place);
    } else {
        labels_[place] = std::move(label);
    }
}

}  // namespace korvel
