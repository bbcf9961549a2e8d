// The key labels on the key pages: which label a button shows and edits, the
// button's text and tooltip with it, and the labels that follow a layer copied.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KeyLabels.h"
#include "KeyPageGrid.h"

namespace korvel::editor {

// The label of button `index` of the shown layer (keylock set), or nothing
// when the button edits no record.
std::optional<LabelPlace> ButtonLabelPlace(KeyPageMode mode, const KeyGridModel& model, int layer, int index);

// Sets or removes the label of `place`; a keylock position's goes to every
// set, as its function does.
void SetRecordLabel(KeyLabels& labels, const LabelPlace& place, const std::string& label);

// A labelled key shows its whole label, in its lines: what the key means at
// the till. Other keys show their function cut short (KeyLabelText).
std::u16string KeyButtonCaption(std::string_view label, const std::u16string& function);

// How a labelled key shows its label: the rule of the legend sheets for a
// label on a cap (its own lines kept, set smaller until they fit) applied to
// the key's text area in pixels, from the key font's size `fontPx` down to
// one pixel. Every label the tool accepts keeps both lines whole so.
struct KeyFaceLabel {
    std::vector<std::u16string> lines;
    int fontPx = 0;
};
// `measure` gives the width and height the lines take in the key font at a
// size: the sheets' widths are an estimate of another font, so the rule
// picks the lines and the key font the size.
struct TextExtent {
    int width = 0;
    int height = 0;
};
using MeasureLines = std::function<TextExtent(const std::vector<std::u16string>& lines, int fontPx)>;
KeyFaceLabel FitLabelOnKey(std::string_view label, int widthPx, int heightPx, int fontPx, const MeasureLines& measure);
// A key's function (KeyLabelText) by the rule of the sheets for a function:
// wrapped at blanks, and smaller where a word is wider than the key.
KeyFaceLabel FitFunctionOnKey(std::u16string_view caption, int widthPx, int heightPx, int fontPx,
                              const MeasureLines& measure);

// The tooltip of a labelled key: the label, in quotes and its lines apart,
// before the place and function of `tip`.
std::u16string KeyTipWithLabel(std::string_view label, const std::u16string& tip);

// What the key definition dialog's "Label" field stands for. The field shows
// LabelDisplayText(shownLabel); a text left as shown keeps that label as it
// was, control characters and all, where reading the escapes back would
// change it. An edited text's lines ("\r\n") become "\n" lines and line breaks
// at its end go. `error` says why the result is no label (CheckLabel).
struct LabelFieldValue {
    std::string label;
    std::string error;
};
LabelFieldValue LabelFromField(std::u16string_view text, std::string_view shownLabel);
// What a screen reader says of a key: its place ("Layer 1, row 2, column
// 5", KeyPlaceText), then what it does: its label, its lines joined, with the
// function in brackets, or the function alone ("...: TOTAL (a b c)", "...: a
// b c"); blanks around the function's text are left out. A key that does
// nothing is named by its place only.
std::u16string KeyAccessibleName(const std::u16string& place, std::string_view label, const std::u16string& text);

// After a layer's keys were copied over layer `to`, its key labels are those
// of layer `from`.
void CopyLayerLabels(KeyLabels& labels, int from, int to);

}  // namespace korvel::editor
