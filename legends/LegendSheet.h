#pragma once
// A key legend sheet: the inserts for the clear caps of a keyboard, laid out
// on paper pages as the editor arranges the keys, at true size. The sheet is
// plain geometry in millimetres; the SVG and PDF writers only draw it.
#include <string>
#include <vector>

#include "CapText.h"
#include "DevConfig.h"
#include "KeyArrangement.h"
#include "KeyFunction.h"
#include "KeyLabels.h"

namespace korvel::legends {

enum class Paper { A4, Letter };

// Common relegendable POS keycaps: the standard key pitch of 19.05 mm and a
// paper insert of 14 x 14 mm under the clear cap.
inline constexpr double kDefaultPitchMm = 19.05;
inline constexpr double kDefaultInsertMm = 14.0;
inline constexpr double kSmallestInsertMm = 6.0;
inline constexpr double kLargestInsertMm = 40.0;

struct LegendOptions {
    Paper paper = Paper::A4;
    // A printer's paper in millimetres, in place of `paper` when set; the
    // sheet still picks the orientation that suits the keys.
    double paperWidthMm = 0;
    double paperHeightMm = 0;
    double pitchMm = kDefaultPitchMm;
    double insertMm = kDefaultInsertMm;
    std::vector<int> layers{0, 1, 2, 3};  // 0-based, one page (or more) each, in this order
    std::u16string fileName;              // for the header; empty: the image was never saved
    std::u16string date;                  // for the header, as the caller wants it shown
    KeyTextWords words;                   // the translatable words of keylock texts
    // A labelled insert shows its label large and centred and, unless
    // showFunctions is off, the function small beneath it; the others show
    // the function as before.
    KeyLabels labels;
    bool showFunctions = true;
};

enum class TextAnchor { Start, Middle, End };

struct SheetText {
    double x = 0;
    double y = 0;  // baseline
    double size = 0;
    double width = 0;  // the width the text is drawn in (TextWidthEm x size)
    TextAnchor anchor = TextAnchor::Start;
    bool bold = false;
    bool faint = false;  // hints: grey
    std::u16string text;
};

// The fixed keys of the function-key strip (Esc, Print Screen, ...) carry
// printed legends and get no insert; the strip's sheet holds F1..F12.
enum class SheetCapKind {
    Key,      // a programmable key
    Keylock,  // a keylock position
};

struct SheetCap {
    SheetCapKind kind = SheetCapKind::Key;
    int layer = 0;
    int index = 0;  // key table slot or keylock position
    double x = 0;
    double y = 0;
    double size = 0;          // the insert is square
    std::u16string place;     // "row 3, column 5", "F4", "Keylock #2"
    std::u16string label;     // the key's label, lines separated by "\r\n"; empty for none
    std::u16string fullText;  // what the insert says (label, then function), before fitting
    bool shortened = false;
    std::vector<SheetText> lines;
};

struct SheetLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct SheetPage {
    int layer = 0;
    std::vector<SheetText> texts;  // header, keylock labels, notes
    std::vector<SheetCap> caps;
    std::vector<SheetLine> cutMarks;
};

struct LegendSheet {
    double width = 0;  // paper size in millimetres, as oriented
    double height = 0;
    double spacing = 0;  // distance of neighbouring inserts on paper
    std::vector<SheetPage> pages;
};

enum class LegendStatus {
    Ok,
    NothingToPrint,   // the model has neither keys nor a keylock
    InvalidKeyCount,  // the image's key or keylock counts cannot be arranged
    BadOptions,       // pitch, insert size, paper or layers out of range
    DoesNotFit,       // the keys do not fit on the paper even with inserts edge to edge
};

struct LegendResult {
    LegendStatus status = LegendStatus::Ok;
    std::string message;  // English, for the command line and message details
};

LegendResult BuildLegendSheet(const CDevConfig& image, const LegendOptions& options, LegendSheet& sheet);

}  // namespace korvel::legends
