#include "KeyLabels.h"

#include <algorithm>
#include <cstdio>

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

// Code points that Unicode keeps out of text: U+FDD0..U+FDEF and the last
// two of every plane.
bool IsNonCharacter(char32_t point) { return (point >= 0xFDD0 && point <= 0xFDEF) || (point & 0xFFFE) == 0xFFFE; }

// The embeddings, overrides and isolates, which turn or reorder the text that
// follows them; the marks (U+200E, U+200F, U+061C) only give a direction to
// the characters beside them and stay.
bool IsDirectionControl(char32_t point) {
    return (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

std::string CodePointName(char32_t point) {
    char name[12];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(point));
    return name;
}

// Why a label cannot hold one of its characters, empty when it can hold them all.
std::string CheckCharacters(std::u16string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        char32_t point = text[at];
        if (point >= 0xD800 && point <= 0xDBFF && at + 1 < text.size()) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++at] - 0xDC00);
        }
        if (IsNonCharacter(point)) return "a label cannot hold " + CodePointName(point) + ", which is no character";
        if (IsDirectionControl(point)) {
            return "a label cannot hold " + CodePointName(point) + ", which changes the direction of the text";
        }
    }
    return {};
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
    const std::u16string text = FromUtf8(label);
    if (ToUtf8(text) != label) return "a label must be UTF-8 text";
    if (std::string why = CheckCharacters(text); !why.empty()) return why;
    int line = 0;
    std::size_t begin = 0;
    while (true) {
        ++line;
        const std::size_t end = std::min(label.find('\n', begin), label.size());
        if (line > kLabelMaxLines) {
            return "a label has at most " + std::to_string(kLabelMaxLines) + " lines";
        }
        const std::size_t characters = CharacterCount(label.substr(begin, end - begin));
        if (characters > static_cast<std::size_t>(kLabelMaxLineCharacters)) {
            return "line " + std::to_string(line) + " of the label has " + std::to_string(characters) +
                   " characters, at most " + std::to_string(kLabelMaxLineCharacters) + " fit";
        }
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
