#include "KeyPageLabels.h"

#include <algorithm>
#include <vector>

#include "CapText.h"
#include "DevConfig.h"
#include "TextUtf16.h"

namespace korvel::editor {

std::optional<LabelPlace> ButtonLabelPlace(KeyPageMode mode, const KeyGridModel& model, int layer, int index) {
    LabelPlace place{RecordKind::Key, layer, KeyTableIndex(model, index)};
    // A keylock button's index is its position, so the key table lookup above does not apply.
    if (mode == KeyPageMode::Keylock) place = {RecordKind::Keylock, layer, index};
    if (!IsLabelPlace(place)) return std::nullopt;
    return place;
}

void SetRecordLabel(KeyLabels& labels, const LabelPlace& place, const std::string& label) {
    if (place.kind == RecordKind::Keylock) {
        for (int set = 0; set < kKeylockSetCount; ++set) labels.Set({RecordKind::Keylock, set, place.index}, label);
    } else {
        labels.Set(place, label);
    }
}

LabelFieldValue LabelFromField(std::u16string_view text, std::string_view shownLabel) {
    if (text == LabelDisplayText(shownLabel)) return {std::string(shownLabel), {}};
    std::u16string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a "\r" only right before "\n"; a lone one stays in the text that CheckLabel
        // judges.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        lines += text[i];
    }
    while (!lines.empty() && lines.back() == u'\n') lines.pop_back();
    // The label is filled in even when CheckLabel objects, so a caller must look at `error` before
    // storing it.
    LabelFieldValue value{ToUtf8(lines), {}};
    value.error = CheckLabel(value.label);
    return value;
}

std::u16string KeyButtonCaption(std::string_view label, const std::u16string& function) {
    return label.empty() ? KeyLabelText(function) : LabelDisplayText(label);
}

namespace {

KeyFaceLabel FitOnKey(std::u16string_view text, bool keepLines, int widthPx, int heightPx, int fontPx,
                      const MeasureLines& measure) {
    legends::CapTextBox box{static_cast<double>(widthPx), static_cast<double>(heightPx),
                            static_cast<double>(std::max(fontPx, 1)), 1.0};
    box.keepLines = keepLines;
    const legends::FittedCapText fitted = legends::FitCapText(text, box);
    KeyFaceLabel face;
    for (const legends::FittedLine& line : fitted.lines) face.lines.push_back(line.text);
    if (face.lines.empty()) return face;
    // The rule chose the lines; the size is the largest at which the font
    // drawn in holds them.
    face.fontPx = std::max(fontPx, 1);
    while (face.fontPx > 1) {
        const TextExtent extent = measure(face.lines, face.fontPx);
        if (extent.width <= widthPx && extent.height <= heightPx) break;
        --face.fontPx;
    }
    return face;
}

}  // namespace

KeyFaceLabel FitLabelOnKey(std::string_view label, int widthPx, int heightPx, int fontPx, const MeasureLines& measure) {
    return FitOnKey(LabelDisplayText(label), true, widthPx, heightPx, fontPx, measure);
}

KeyFaceLabel FitFunctionOnKey(std::u16string_view caption, int widthPx, int heightPx, int fontPx,
                              const MeasureLines& measure) {
    return FitOnKey(caption, false, widthPx, heightPx, fontPx, measure);
}

namespace {

// A label as one line: what a tip or a screen reader says of it.
std::u16string LabelOnOneLine(std::string_view label) {
    const std::u16string shown = LabelDisplayText(label);
    const std::size_t lineBreak = shown.find(u"\r\n");
    return lineBreak == std::u16string::npos ? shown : shown.substr(0, lineBreak) + u" " + shown.substr(lineBreak + 2);
}

}  // namespace

std::u16string KeyTipWithLabel(std::string_view label, const std::u16string& tip) {
    if (label.empty()) return tip;
    return u"\"" + LabelDisplayText(label) + u"\"   " + tip;
}

std::u16string KeyAccessibleName(const std::u16string& place, std::string_view label, const std::u16string& text) {
    // A key's long text ends in a blank, which a reader need not hear.
    const std::u16string function(TrimWhiteSpace(text));
    std::u16string does = label.empty() ? function : LabelOnOneLine(label);
    if (!label.empty() && !function.empty()) does += u" (" + function + u")";
    return does.empty() ? place : place + u": " + does;
}

// Collects first and writes afterwards, so that Set does not change the labels while All() is
// being walked. Old labels of `to` go before the copies arrive, otherwise keys unlabelled in
// `from` would keep theirs. With `from` equal to `to`, the same labels are removed and put back.
void CopyLayerLabels(KeyLabels& labels, int from, int to) {
    std::vector<std::pair<LabelPlace, std::string>> copied;
    std::vector<LabelPlace> replaced;
    for (const auto& [place, label] : labels.All()) {
        if (place.kind != RecordKind::Key) continue;
        if (place.group == from) copied.emplace_back(LabelPlace{RecordKind::Key, to, place.index}, label);
        if (place.group == to) replaced.push_back(place);
    }
    for (const LabelPlace& place : replaced) labels.Set(place, {});
    for (auto& [place, label] : copied) labels.Set(place, std::move(label));
}

}  // namespace korvel::editor
