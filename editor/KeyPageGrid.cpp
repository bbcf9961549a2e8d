#include "KeyPageGrid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "AppTexts.h"
#include "DevConfig.h"
#include "KeyArrangement.h"

namespace korvel::editor {

namespace {

constexpr int kFrameLeft = 10;
constexpr int kFrameTop = 43;
// The first key sits 5 pixels right of and 10 below the frame's corner. PlanKeyGrid takes twice
// these margins, 10 and 20, off the frame, so the two places must change together.
constexpr int kOriginX = 15;
constexpr int kOriginY = 53;
constexpr int kStripTop = kOriginY + 11;
constexpr int kGroupGap = 15;
constexpr int kKeylockButtonX = 220;
// Labels run from x 15 to 215, which leaves 5 pixels before the buttons at 220.
constexpr int kKeylockLabelRight = 215;
std::u16string Number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Trimmed(const std::u16string& text) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    auto first = std::find_if_not(text.begin(), text.end(), blank);
    // The backward search stops at `first`, so a text of blanks only gives an empty string and the
    // two ends never cross.
    auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), blank).base();
    return std::u16string(first, last);
}

}  // namespace

KeyGridModel GridModelOf(const CDevConfig& image) {
    const DevConfigData& data = image.Data();
    return {data.modelId,    data.keyCount,     data.keyRows,
            data.keyColumns, data.keylockCount, (data.functions & FN_KEYLOCK) != 0};
}

KeyGridLayout LayoutFor(KeyPageMode mode, int modelId) {
    if (mode == KeyPageMode::Keylock) return KeyGridLayout::KeylockColumn;
    switch (LayoutKindOf(modelId)) {
    case KeyLayoutKind::FunctionKeyStrip: return KeyGridLayout::FunctionKeyStrip;
    case KeyLayoutKind::BottomRowOnTop: return KeyGridLayout::BottomRowOnTop;
    default: return KeyGridLayout::General;
    }
}

int KeyTableIndex(const KeyGridModel& model, int buttonIndex) {
    if (buttonIndex < 0 || buttonIndex >= kMaxKeyButtons) return -1;
    // The qualifier is needed: the function of the same name in this namespace hides the
    // three-argument one.
    const int slot = korvel::KeyTableIndex(model.modelId, model.keyRows, buttonIndex);
    return slot < kSlotsPerLayer ? slot : -1;
}

KeyGridPlan PlanKeyGrid(KeyPageMode mode, const KeyGridModel& model, int pageWidth, int pageHeight) {
    KeyGridPlan plan;
    const KeyGridLayout layout = LayoutFor(mode, model.modelId);
    if (mode == KeyPageMode::Keylock) {
        if (!model.hasKeylock) return plan;
        plan.buttons = plan.rows = model.keylockCount;
        plan.columns = 1;
    } else {
        plan.buttons = model.keyCount;
        plan.rows = model.keyRows;
        plan.columns = model.keyColumns;
        if (layout == KeyGridLayout::FunctionKeyStrip) plan.columns = model.modelId <= 24 ? 20 : 18;
    }
    if (plan.buttons <= 0 || plan.rows <= 0 || plan.columns <= 0) return plan;
    plan.valid = true;

    plan.frame = {kFrameLeft, kFrameTop, pageWidth - 20, pageHeight - 55};
    const int width = plan.frame.width - 10;
    const int height = plan.frame.height - 20;
    const int spare = plan.rows < plan.columns ? 2 : 3;
    plan.keySize = std::max(1, std::min(width / plan.columns - 2, height / plan.rows - spare));
    const int size = plan.keySize;
    const int pitch = size + 2;

    switch (layout) {
    case KeyGridLayout::KeylockColumn: {
        const int positions = std::min(plan.buttons, kKeylockPositionCount);
        for (int position = 0; position < positions; ++position) {
            const GridRect key{kKeylockButtonX, kOriginY + position * pitch, size, size};
            plan.keys.push_back({position, key});
            const int middle = key.y + size / 2;
            plan.keylockLabels.push_back({kOriginX, middle - 10, kKeylockLabelRight - kOriginX, 20});
        }
        break;
    }
    case KeyGridLayout::FunctionKeyStrip:
    case KeyGridLayout::General:
    case KeyGridLayout::BottomRowOnTop: {
        // The places come from the arrangement; here they only become pixels.
        const int top = layout == KeyGridLayout::FunctionKeyStrip ? kStripTop : kOriginY;
        for (const KeyPlace& place : PlaceKeys(model.modelId, std::min(plan.buttons, kMaxKeyButtons), plan.rows)) {
            const GridRect rect{kOriginX + place.column * pitch + place.gapsBefore * kGroupGap, top + place.row * pitch,
                                size, size};
            if (place.kind == KeyPlaceKind::Caption) {
                plan.captions.push_back({std::u16string(place.caption), rect});
            } else if (KeyTableIndex(model, place.index) >= 0) {
                plan.keys.push_back({place.index, rect});
            }
        }
        break;
    }
    }
    return plan;
}

KeyGridPlan PlanKeyGrid(KeyPageMode mode, const KeyGridModel& model, int pageWidth, int pageHeight, int dpi) {
    constexpr int kBaseDpi = 96;
    if (dpi <= 0) dpi = kBaseDpi;
    // Rounds to the nearest pixel, halves up: at 144 DPI, 43 becomes 65. The product is formed in
    // 64 bits so that it cannot overflow an int.
    const auto scale = [dpi](int value) {
        return static_cast<int>((static_cast<long long>(value) * dpi + kBaseDpi / 2) / kBaseDpi);
    };
    // Rounds down, so that the plan's page, scaled up again, is no larger than the real one.
    const auto unscale = [dpi](int value) { return static_cast<int>(static_cast<long long>(value) * kBaseDpi / dpi); };
    const auto scaleRect = [&scale](GridRect& rect) {
        // Edges scale, not sizes: neighbours stay apart whatever the rounding.
        const int right = scale(rect.x + rect.width);
        const int bottom = scale(rect.y + rect.height);
        // The far edges were taken from the old x and y, so these may be overwritten now; the
        // sizes must come last. At 144 DPI, keys 35 wide at x 15 and 52 become 52 wide at 23 and
        // 53 wide at 78.
        rect.x = scale(rect.x);
        rect.y = scale(rect.y);
        rect.width = right - rect.x;
        rect.height = bottom - rect.y;
    };
    KeyGridPlan plan = PlanKeyGrid(mode, model, unscale(pageWidth), unscale(pageHeight));
    // Scaled by itself, so it can differ by a pixel from the width of a single key.
    plan.keySize = scale(plan.keySize);
    scaleRect(plan.frame);
    for (GridButton& key : plan.keys) scaleRect(key.rect);
    for (CaptionKey& caption : plan.captions) scaleRect(caption.rect);
    for (GridRect& label : plan.keylockLabels) scaleRect(label);
    return plan;
}

int StepKey(const std::vector<GridButton>& keys, int from, KeyStep step) {
    const auto start =
        std::find_if(keys.begin(), keys.end(), [from](const GridButton& key) { return key.index == from; });
    if (start == keys.end()) return -1;
    const GridRect origin = start->rect;
    // Keys of one row (column) are drawn at the same top (left) edge; half a
    // key of tolerance keeps strips with gaps in one row.
    const auto sameRow = [&origin](const GridRect& r) {
        return std::abs(r.y - origin.y) * 2 < std::max(1, origin.height);
    };
    const auto sameColumn = [&origin](const GridRect& r) {
        return std::abs(r.x - origin.x) * 2 < std::max(1, origin.width);
    };
    int best = from;
    int bestDistance = 0;
    for (const GridButton& key : keys) {
        const GridRect& r = key.rect;
        int distance = 0;  // how far along the step's direction; the farthest wins for row ends
        switch (step) {
        case KeyStep::Left: distance = sameRow(r) && r.x < origin.x ? -(origin.x - r.x) : 0; break;
        case KeyStep::Right: distance = sameRow(r) && r.x > origin.x ? -(r.x - origin.x) : 0; break;
        case KeyStep::Up: distance = sameColumn(r) && r.y < origin.y ? -(origin.y - r.y) : 0; break;
        case KeyStep::Down: distance = sameColumn(r) && r.y > origin.y ? -(r.y - origin.y) : 0; break;
        case KeyStep::RowStart: distance = sameRow(r) && r.x < origin.x ? origin.x - r.x : 0; break;
        case KeyStep::RowEnd: distance = sameRow(r) && r.x > origin.x ? r.x - origin.x : 0; break;
        }
        if (distance == 0) continue;
        // Neighbours: nearest first (negative distances); row ends: farthest.
        if (best == from || (distance < 0 ? distance > bestDistance : distance > bestDistance)) {
            best = key.index;
            bestDistance = distance;
        }
    }
    return best;
}

// Compares top edges exactly, without the half-key tolerance of StepKey.
int FirstKeyInReadingOrder(const std::vector<GridButton>& keys) {
    const auto first = std::min_element(keys.begin(), keys.end(), [](const GridButton& a, const GridButton& b) {
        return a.rect.y != b.rect.y ? a.rect.y < b.rect.y : a.rect.x < b.rect.x;
    });
    return first != keys.end() ? first->index : -1;
}

KeyPosition ButtonPosition(const KeyGridModel& model, int buttonIndex) {
    if (model.keyRows <= 0 || buttonIndex < 0) return {};
    // The strip's keys are shown by name; the key definition dialog numbers
    // them by the rows and columns of the model's header.
    if (LayoutKindOf(model.modelId) == KeyLayoutKind::FunctionKeyStrip) {
        // Buttons run down the columns here: with 6 rows, button 13 is row 2, column 3.
        return {buttonIndex % model.keyRows + 1, buttonIndex / model.keyRows + 1};
    }
    const KeyPlace place = PlaceOfButton(model.modelId, model.keyRows, buttonIndex);
    return {place.row + 1, place.column + 1};
}

std::u16string KeyLabelText(const std::u16string& text) {
    constexpr std::size_t kLabelLength = 10;
    if (text.size() < kLabelLength) return text;
    return text.substr(0, kLabelLength) + u"...";
}

std::u16string KeyPlaceText(const std::u16string& pattern, int layer, int row, int column) {
    return FormatWithNumbers(pattern, {layer, row, column});
}

std::u16string KeyTipText(const KeyGridModel& model, int buttonIndex, const std::u16string& text) {
    if (LayoutKindOf(model.modelId) == KeyLayoutKind::FunctionKeyStrip) {
        const KeyPlace place = PlaceOfButton(model.modelId, model.keyRows, buttonIndex);
        // With an empty text, trimming also removes the three blanks after the bracket.
        return Trimmed(u"(" + std::u16string(place.keyName) + u")   " + text);
    }
    const KeyPosition position = ButtonPosition(model, buttonIndex);
    return Trimmed(u"(" + Number(position.row) + u"," + Number(position.column) + u")   " + text);
}

std::u16string KeylockTipText(int position, const std::u16string& text) {
    return Trimmed(u"(" + Number(position + 1) + u",1)   " + text);
}

int CommonSoundLevel(const std::vector<std::uint8_t>& optionBytes) {
    if (optionBytes.empty()) return -1;
    // Only the low two bits are compared, so 0x05 and 0x01 agree on level 1 and the result is 0 to
    // 3 or -1.
    const int level = optionBytes.front() & 0x03;
    for (std::uint8_t options : optionBytes) {
        if ((options & 0x03) != level) return -1;
    }
    return level;
}

}  // namespace korvel::editor
