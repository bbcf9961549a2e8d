#include "LegendSheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "DecimalText.h"
#include "EscapedText.h"
#include "TextMetrics.h"
#include "TextUtf16.h"

namespace korvel::legends {

namespace {

constexpr double kMargin = 10;
constexpr double kHeaderHeight = 20;
constexpr double kTitleSize = 5;
constexpr double kInfoSize = 3.2;
constexpr double kHintSize = 2.6;
constexpr double kCapPadding = 0.8;
// Viewers that ignore the fitted line width (librsvg does) draw in whatever
// sans-serif face they have; DejaVu Sans, the widest common one, runs about a
// tenth wider than the measured face. Texts are fitted with that much room.
constexpr double kWideFaceAllowance = 1.12;
constexpr double kStripGapShare = 0.5;     // a group gap of the strip is half the spacing
constexpr double kKeylockLabelWidth = 22;  // "Keylock #7" right-aligned before the inserts
constexpr double kKeylockLabelSize = 3.2;
constexpr double kBlockGap = 10;
constexpr double kNoteSize = 2.8;
constexpr double kNoteLineHeight = kNoteSize * 1.3;
constexpr double kNoteGap = 6;
constexpr double kSmallestCutGap = 1.0;  // spacing never goes below insert + this
constexpr double kCutOffset = 0.6;       // marks start this far from the insert's corner
constexpr double kCutLength = 2.0;
constexpr double kBaselineBelowCentre = 0.35;  // of the font size: centres capitals on a line
// A label is what the cashier reads: up to about 14 pt; the function beneath
// it is a reminder for whoever programs the keys, at most about 6 pt, and
// takes at most this share of the insert.
constexpr double kLabelLargestSize = 5.0;
constexpr double kFunctionUnderLabelLargestSize = 2.1;
constexpr double kFunctionUnderLabelSmallestSize = 1.4;
constexpr double kFunctionShareUnderLabel = 0.34;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargestPaperMm = 2000;  // roll paper; anything larger is a driver's nonsense

struct PaperSize {
    double width;
    double height;
};

PaperSize PortraitSize(const LegendOptions& options) {
    if (options.paperWidthMm != 0 || options.paperHeightMm != 0) {
        return {std::min(options.paperWidthMm, options.paperHeightMm),
                std::max(options.paperWidthMm, options.paperHeightMm)};
    }
    return options.paper == Paper::Letter ? PaperSize{215.9, 279.4} : PaperSize{210, 297};
}

std::u16string Number(double value) { return FromUtf8(DecimalText(value, 2)); }

std::u16string Decimal(int value) { return FromUtf8(std::to_string(value)); }

SheetText Text(double x, double y, double size, TextAnchor anchor, std::u16string text) {
    SheetText sheetText;
    sheetText.x = x;
    sheetText.y = y;
    sheetText.size = size;
    // Must be measured before the text is moved into the result below.
    sheetText.width = TextWidthEm(text) * size;
    sheetText.anchor = anchor;
    sheetText.text = std::move(text);
    return sheetText;
}

// Where the programmable keys lie, in spacings from the first one: the
// strip's fixed keys are left out, so F1 starts the sheet.
struct KeyBlock {
    int firstColumn = 0;
    int firstGaps = 0;
    double across = 0;  // spacings between the first and the last insert of a row
    double down = 0;
    bool present = false;

    // Counts in spacings, not millimetres: a key three columns and one gap after the first lies at
    // 3 + 0.5 = 3.5.
    double Offset(const KeyPlace& place) const {
        return place.column - firstColumn + (place.gapsBefore - firstGaps) * kStripGapShare;
    }
};

// Finds the extent of the programmable keys. Columns and gaps are counted from the smallest ones
// found, but rows stay counted from 0, which matches how BuildLayer places them with place.row.
KeyBlock KeyBlockOf(const KeyArrangement& arrangement) {
    KeyBlock block;
    int lastColumn = 0;
    int lastGaps = 0;
    int lastRow = 0;
    for (const KeyPlace& place : arrangement.keys) {
        if (place.kind != KeyPlaceKind::Key) continue;
        if (!block.present) {
            // The first key found seeds the minima. If they started at 0, std::min would keep them
            // there and the block would still include the columns of the fixed keys to its left.
            block = KeyBlock{place.column, place.gapsBefore, 0, 0, true};
            lastColumn = place.column;
            lastGaps = place.gapsBefore;
        }
        block.firstColumn = std::min(block.firstColumn, place.column);
        block.firstGaps = std::min(block.firstGaps, place.gapsBefore);
        lastColumn = std::max(lastColumn, place.column);
        lastGaps = std::max(lastGaps, place.gapsBefore);
        lastRow = std::max(lastRow, place.row);
    }
    // Columns 1 to 12 with gap counts 1 to 3 give 11 + 2 * 0.5 = 12 spacings.
    block.across = lastColumn - block.firstColumn + (lastGaps - block.firstGaps) * kStripGapShare;
    block.down = lastRow;
    return block;
}

struct KeylockBlock {
    double down = 0;
    bool present = false;
};

KeylockBlock KeylockBlockOf(const KeyArrangement& arrangement) {
    // Without this return an empty keylock would get a height of -1 spacings; n positions span n -
    // 1 of them, so three give 2.
    if (arrangement.keylock.empty()) return {};
    return {arrangement.keylock.size() - 1.0, true};
}

// The widest spacing up to `pitch` that lets a block fit into `available`.
double SpacingLimit(double available, double units, double fixed) {
    // The last insert takes its own size but no further spacing, so `fixed` comes off first: 190
    // mm for 11 spacings and a 14 mm insert allow (190 - 14) / 11 = 16 mm. A block with no
    // spacings is unlimited as long as the insert itself fits.
    if (available < fixed) return -kInfinity;
    return units > 0 ? (available - fixed) / units : kInfinity;
}

class SheetBuilder {
public:
    SheetBuilder(const CDevConfig& image, const LegendOptions& options, const KeyArrangement& arrangement,
                 LegendSheet& sheet)
        : image_(image),
          options_(options),
          arrangement_(arrangement),
          keys_(KeyBlockOf(arrangement)),
          keylock_(KeylockBlockOf(arrangement)),
          sheet_(sheet) {}

    // Picks the orientation that keeps the spacing closest to the pitch.
    bool ChooseGeometry() {
        const PaperSize portrait = PortraitSize(options_);
        const PaperSize orientations[] = {portrait, {portrait.height, portrait.width}};
        double best = -kInfinity;
        for (const PaperSize& paper : orientations) {
            const double spacing = SpacingFor(paper);
            if (spacing > best + 1e-9) {
                best = spacing;
                sheet_.width = paper.width;
                sheet_.height = paper.height;
            }
        }
        sheet_.spacing = best;
        return best >= options_.insertMm + kSmallestCutGap - 1e-9;
    }

    void Build() {
        // Follows the order of the option list; a layer listed twice is drawn twice.
        for (const int layer : options_.layers) BuildLayer(layer);
    }

private:
    double Insert() const { return options_.insertMm; }
    double Spacing() const { return sheet_.spacing; }
    double ContentTop() const { return kMargin + kHeaderHeight; }
    double ContentWidth() const { return sheet_.width - 2 * kMargin; }
    double Bottom() const { return sheet_.height - kMargin; }

    double SpacingFor(const PaperSize& paper) const {
        const double width = paper.width - 2 * kMargin;
        const double height = paper.height - 2 * kMargin - kHeaderHeight;
        double spacing = options_.pitchMm;
        if (keys_.present) {
            spacing = std::min(
                {spacing, SpacingLimit(width, keys_.across, Insert()), SpacingLimit(height, keys_.down, Insert())});
        }
        if (keylock_.present) {
            spacing = std::min({spacing, SpacingLimit(width, 0, kKeylockLabelWidth + Insert()),
                                SpacingLimit(height, keylock_.down, Insert())});
        }
        return spacing;
    }

    double KeysWidth() const { return keys_.across * Spacing() + Insert(); }
    double BlockHeight(double down) const { return down * Spacing() + Insert(); }

    // A header line that would run past the margin (a long file name) is set smaller.
    SheetText HeaderText(double y, double size, std::u16string text) const {
        SheetText line = Text(kMargin, y, size, TextAnchor::Start, std::move(text));
        // Size and width shrink by the same factor: a 380 mm line on 190 mm of content goes from
        // size 5 to 2.5. The width is then set directly, so it cannot exceed the margin by a
        // rounding error.
        if (line.width > ContentWidth()) {
            line.size *= ContentWidth() / line.width;
            line.width = ContentWidth();
        }
        return line;
    }

    SheetPage& NewPage(int layer, bool continued) {
        SheetPage& page = sheet_.pages.emplace_back();
        page.layer = layer;
        SheetText title =
            HeaderText(kMargin + 5, kTitleSize, std::u16string(TrimWhiteSpace(image_.Data().ModelName())));
        title.bold = true;
        page.texts.push_back(std::move(title));
        std::u16string info = u"Layer " + Decimal(layer + 1) + u"   \u00B7   " +
                              (options_.fileName.empty() ? u"(not saved to a file)" : options_.fileName) +
                              u"   \u00B7   " + options_.date;
        if (continued) info += u"   (continued)";
        page.texts.push_back(HeaderText(kMargin + 10.5, kInfoSize, std::move(info)));
        SheetText hint = HeaderText(kMargin + 15, kHintSize,
                                    u"Inserts " + Number(Insert()) + u" \u00D7 " + Number(Insert()) + u" mm, spacing " +
                                        Number(Spacing()) + u" mm (key pitch " + Number(options_.pitchMm) +
                                        u" mm). Print at actual size (100 %), then cut along the marks.");
        hint.faint = true;
        page.texts.push_back(std::move(hint));
        return page;
    }

    // Keys first, the keylock beside them when it fits; the notes of what
    // was shortened follow below; a keylock that did not fit beside comes
    // after them, below or on a page of its own, with its own notes.
    void BuildLayer(int layer) {
        page_ = &NewPage(layer, false);
        flowY_ = ContentTop();
        bool keylockPlaced = !keylock_.present;
        if (keys_.present) {
            for (const KeyPlace& place : arrangement_.keys) {
                if (place.kind != KeyPlaceKind::Key) continue;
                AddCap(*page_, layer, place, kMargin + keys_.Offset(place) * Spacing(),
                       ContentTop() + place.row * Spacing());
            }
            flowY_ = ContentTop() + BlockHeight(keys_.down);
        }
        const double keylockHeight = BlockHeight(keylock_.down);
        if (!keylockPlaced && (!keys_.present || KeysWidth() + kBlockGap + KeylockWidth() <= ContentWidth())) {
            const double x = keys_.present ? kMargin + KeysWidth() + kBlockGap : kMargin;
            AddKeylock(*page_, layer, x, ContentTop());
            flowY_ = std::max(flowY_, ContentTop() + keylockHeight);
            keylockPlaced = true;
        }
        AddNotes(layer, 0);
        if (!keylockPlaced) {
            double y = flowY_ + kBlockGap;
            if (y + keylockHeight > Bottom()) {
                page_ = &NewPage(layer, true);
                y = ContentTop();
            }
            const std::size_t firstKeylockCap = page_->caps.size();
            AddKeylock(*page_, layer, kMargin, y);
            flowY_ = y + keylockHeight;
            AddNotes(layer, firstKeylockCap);
        }
    }

    double KeylockWidth() const { return kKeylockLabelWidth + Insert(); }

    void AddKeylock(SheetPage& page, int layer, double x, double y) {
        for (const KeyPlace& place : arrangement_.keylock) {
            const double capY = y + place.row * Spacing();
            page.texts.push_back(Text(x + kKeylockLabelWidth - 2,
                                      capY + Insert() / 2 + kBaselineBelowCentre * kKeylockLabelSize, kKeylockLabelSize,
                                      TextAnchor::End, KeylockPlaceName(place.index)));
            AddCap(page, layer, place, x + kKeylockLabelWidth, capY);
        }
    }

    static std::u16string KeylockPlaceName(int position) { return u"Keylock #" + Decimal(position + 1); }

    std::u16string PlaceName(const KeyPlace& place) const {
        if (place.kind == KeyPlaceKind::KeylockPosition) return KeylockPlaceName(place.index);
        return ShownPlaceName(place);
    }

    // Keylock records are looked up by position, key records by table slot. A missing record gives
    // an empty text, so an insert without a label stays blank and a labelled one gets no function
    // line.
    std::u16string FunctionText(const KeyPlace& place, int layer) const {
        if (place.kind == KeyPlaceKind::KeylockPosition) {
            const KeyRecord* record = image_.GetKeylockRecord(place.index, nullptr, layer);
            if (!record) return {};
            return std::u16string(
                TrimWhiteSpace(KeylockText(*record, KeyTextForm::Long, image_.Data().keyNameLanguage, options_.words)));
        }
        const KeyRecord* record = image_.GetKeyRecord(layer, place.slot);
        if (!record) return {};
        return std::u16string(TrimWhiteSpace(KeyText(*record, KeyTextForm::Long, image_.Data().keyNameLanguage)));
    }

    void AddCap(SheetPage& page, int layer, const KeyPlace& place, double x, double y) {
        SheetCap& cap = page.caps.emplace_back();
        cap.kind = place.kind == KeyPlaceKind::Key ? SheetCapKind::Key : SheetCapKind::Keylock;
        cap.layer = layer;
        cap.index = place.kind == KeyPlaceKind::Key ? place.slot : place.index;
        cap.x = x;
        cap.y = y;
        cap.size = Insert();
        cap.place = PlaceName(place);
        const RecordKind kind = cap.kind == SheetCapKind::Key ? RecordKind::Key : RecordKind::Keylock;
        cap.label = LabelDisplayText(options_.labels.Get({kind, layer, cap.index}));
        const std::u16string function = FunctionText(place, layer);
        const double inner = Insert() - 2 * kCapPadding;
        if (cap.label.empty()) {
            cap.fullText = function;
            cap.shortened =
                AddLines(cap, CapTextBox{inner / kWideFaceAllowance, inner}, function, y + kCapPadding, false);
        } else {
            const bool withFunction = options_.showFunctions && !function.empty();
            const double functionHeight = withFunction ? inner * kFunctionShareUnderLabel : 0;
            cap.fullText = cap.label;
            std::replace(cap.fullText.begin(), cap.fullText.end(), u'\r', u' ');
            std::erase(cap.fullText, u'\n');
            if (withFunction) cap.fullText += u" (" + function + u")";
            const double width = inner / kWideFaceAllowance;
            CapTextBox labelBox{width, inner - functionHeight, kLabelLargestSize};
            labelBox.keepLines = true;
            cap.shortened = AddLines(cap, labelBox, cap.label, y + kCapPadding, false);
            if (withFunction) {
                const CapTextBox functionBox{width, functionHeight, kFunctionUnderLabelLargestSize,
                                             kFunctionUnderLabelSmallestSize};
                cap.shortened |= AddLines(cap, functionBox, function, y + kCapPadding + inner - functionHeight, true);
            }
        }
        AddCutMarks(page, x, y);
    }

    // The text fitted into the box at `top` of the cap, centred both ways;
    // true when it had to be shortened.
    bool AddLines(SheetCap& cap, const CapTextBox& box, std::u16string_view text, double top, bool faint) {
        const FittedCapText fitted = FitCapText(text, box);
        const double lineHeight = fitted.fontSize * kLineHeightEm;
        const double firstTop = top + (box.height - lineHeight * fitted.lines.size()) / 2;
        for (std::size_t n = 0; n < fitted.lines.size(); ++n) {
            SheetText line =
                Text(cap.x + Insert() / 2, firstTop + (n + 0.5) * lineHeight + kBaselineBelowCentre * fitted.fontSize,
                     fitted.fontSize, TextAnchor::Middle, fitted.lines[n].text);
            line.faint = faint;
            cap.lines.push_back(std::move(line));
        }
        return fitted.shortened;
    }

    // Short marks outside each corner, along the insert's edges; they stay
    // within half the space between two inserts.
    void AddCutMarks(SheetPage& page, double x, double y) {
        // At 19.05 mm spacing and 14 mm inserts the marks are 2.525 - 0.6 - 0.1 = 1.825 mm long.
        // The 0.1 keeps marks of neighbouring inserts from touching. At 15 mm spacing the result
        // is negative, and the next line leaves the marks out.
        const double length = std::min(kCutLength, (Spacing() - Insert()) / 2 - kCutOffset - 0.1);
        if (length < 0.3) return;
        for (const double cornerX : {x, x + Insert()}) {
            for (const double cornerY : {y, y + Insert()}) {
                // The exact comparison is reliable because the left and top corners are copies of
                // x and y; the sign points each mark away from the insert.
                const double outX = cornerX == x ? -1 : 1;
                const double outY = cornerY == y ? -1 : 1;
                page.cutMarks.push_back(
                    {cornerX + outX * kCutOffset, cornerY, cornerX + outX * (kCutOffset + length), cornerY});
                page.cutMarks.push_back(
                    {cornerX, cornerY + outY * kCutOffset, cornerX, cornerY + outY * (kCutOffset + length)});
            }
        }
    }

    // Lists in full, below what was placed last, every shortened text of
    // the current page from cap `firstCap` on; continues on new pages of the
    // layer when the page is full.
    void AddNotes(int layer, std::size_t firstCap) {
        // Collected as copies before anything is placed, because a page break makes page_ point to
        // a page without these caps.
        std::vector<std::u16string> notes;
        for (std::size_t n = firstCap; n < page_->caps.size(); ++n) {
            const SheetCap& cap = page_->caps[n];
            if (cap.shortened) notes.push_back(cap.place + u": " + cap.fullText);
        }
        if (notes.empty()) return;
        double y = flowY_ + kNoteGap + kNoteSize;
        // A line that needs `room` below its baseline on this page, or a new page.
        const auto place = [&](double room, SheetText text) {
            // Only page_ and y change at a break, so later lines simply continue on the new page,
            // whose first baseline lies one font size below the header. The text's own y is a
            // placeholder until it is set here.
            if (y + room > Bottom()) {
                page_ = &NewPage(layer, true);
                y = ContentTop() + kNoteSize;
            }
            text.y = y;
            page_->texts.push_back(std::move(text));
            y += kNoteLineHeight;
        };
        SheetText heading = Text(kMargin, 0, kNoteSize, TextAnchor::Start, u"Shortened on the inserts above:");
        heading.bold = true;
        // Asking for one more line height, 3.64 mm, ensures that the first note line still fits
        // under the heading.
        place(kNoteLineHeight, std::move(heading));  // never alone at the foot of a page
        for (const std::u16string& note : notes) {
            // Wrapped at about 170 mm on portrait A4 instead of 190, to leave the same room for
            // wider faces as on the inserts.
            for (std::u16string& line : WrapText(note, ContentWidth() / kWideFaceAllowance, kNoteSize)) {
                place(0, Text(kMargin, 0, kNoteSize, TextAnchor::Start, std::move(line)));
            }
        }
        // Takes back the step added after the last line, so flowY_ is that line's baseline.
        flowY_ = y - kNoteLineHeight;
    }

    const CDevConfig& image_;
    const LegendOptions& options_;
    const KeyArrangement& arrangement_;
    const KeyBlock keys_;
    const KeylockBlock keylock_;
    LegendSheet& sheet_;
    SheetPage* page_ = nullptr;  // the page being filled
    double flowY_ = 0;           // the bottom of what was placed last on it
};

LegendResult Failure(LegendStatus status, std::string message) { return LegendResult{status, std::move(message)}; }

LegendResult CheckOptions(const LegendOptions& options) {
    if (!(options.insertMm >= kSmallestInsertMm && options.insertMm <= kLargestInsertMm)) {
        return Failure(LegendStatus::BadOptions, "the insert size must be 6 to 40 mm");
    }
    if (!(options.pitchMm >= options.insertMm + kSmallestCutGap && options.pitchMm <= 3 * kLargestInsertMm)) {
        return Failure(LegendStatus::BadOptions,
                       "the key pitch must be at least 1 mm more than the insert size and at most 120 mm");
    }
    const bool customPaper = options.paperWidthMm != 0 || options.paperHeightMm != 0;
    const auto paperSide = [](double side) { return side > 0 && side <= kLargestPaperMm; };
    if (customPaper && !(paperSide(options.paperWidthMm) && paperSide(options.paperHeightMm))) {
        return Failure(LegendStatus::BadOptions, "the paper must be more than 0 and at most 2000 mm on each side");
    }
    if (options.layers.empty()) return Failure(LegendStatus::BadOptions, "no layer to print");
    for (const int layer : options.layers) {
        if (layer < 0 || layer >= kLayerCount) return Failure(LegendStatus::BadOptions, "layers are 1 to 4");
    }
    return {};
}

}  // namespace

LegendResult BuildLegendSheet(const CDevConfig& image, const LegendOptions& options, LegendSheet& sheet) {
    // Cleared before any check, so no pages of an earlier sheet survive a failed call.
    sheet = LegendSheet{};
    if (LegendResult checked = CheckOptions(options); checked.status != LegendStatus::Ok) return checked;
    KeyArrangement arrangement;
    const ArrangementResult arranged = ArrangeKeys(image.Data(), arrangement);
    if (arranged.status != ArrangementStatus::Ok) {
        return Failure(LegendStatus::InvalidKeyCount,
                       "Invalid key count definition error. (Buttons: " + std::to_string(arranged.buttons) +
                           ", Rows: " + std::to_string(arranged.rows) +
                           ", Columns: " + std::to_string(arranged.columns) + ")");
    }
    if (arrangement.keys.empty() && arrangement.keylock.empty()) {
        return Failure(LegendStatus::NothingToPrint, "the model has neither keys nor a keylock");
    }
    // Drawn into a local sheet and moved out at the end, so the caller does not receive the zero
    // size and infinite spacing left behind when nothing fits.
    LegendSheet built;
    SheetBuilder builder(image, options, arrangement, built);
    if (!builder.ChooseGeometry()) {
        return Failure(LegendStatus::DoesNotFit,
                       "the keys do not fit on the paper at this insert size; choose a smaller insert or larger paper");
    }
    builder.Build();
    sheet = std::move(built);
    return {};
}

}  // namespace korvel::legends
