#pragma once
// What a key means at the till ("TOTAL", "Coffee L"), as printed on its paper
// insert. Labels are not part of the image: the device never holds them, and
// the 23858 bytes stay exact. They travel in the text form and in a file of
// their own beside a configuration file (LabelFile.h).
#include <compare>
#include <map>
#include <string>
#include <string_view>

#include "KeyFunction.h"

namespace korvel {

// An insert of 14 mm holds two short lines; longer texts would only shrink
// past reading on paper and on the key buttons.
inline constexpr int kLabelMaxLines = 2;
inline constexpr int kLabelMaxLineCharacters = 20;

// The record a label belongs to: a key (layer, slot) or a keylock position
// (set, position), all 0-based.
struct LabelPlace {
    RecordKind kind = RecordKind::Key;
    int group = 0;  // layer 0..3, or keylock set 0..3
    int index = 0;  // slot 0..127, or keylock position 0..6

    auto operator<=>(const LabelPlace&) const = default;
};

bool IsLabelPlace(const LabelPlace& place);

// Why the text cannot be a label, empty when it can: UTF-8, lines separated
// by "\n", at most kLabelMaxLines lines of at most kLabelMaxLineCharacters
// characters each, no noncharacters (U+FDD0..U+FDEF, U+xFFFE, U+xFFFF) and no
// controls that turn the direction of the text (U+202A..U+202E,
// U+2066..U+2069). Other control characters are kept as they are; whatever
// shows a label escapes them.
std::string CheckLabel(std::string_view label);

// A label as a screen or an insert shows it: its line break as "\r\n",
// other control characters escaped.
std::u16string LabelDisplayText(std::string_view label);

class KeyLabels {
public:
    // The label of a place, empty when it has none.
    const std::string& Get(const LabelPlace& place) const;
    // An empty label removes the place's label. The caller has checked the
    // place and the text (IsLabelPlace, CheckLabel).
    void Set(const LabelPlace& place, std::string label);

    bool Empty() const { return labels_.empty(); }
    const std::map<LabelPlace, std::string>& All() const { return labels_; }

    bool operator==(const KeyLabels&) const = default;

private:
    std::map<LabelPlace, std::string> labels_;
};

}  // namespace korvel
