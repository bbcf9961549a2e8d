#include "KeyArrangement.h"

#include <algorithm>
#include <span>

namespace korvel {

namespace {

constexpr int kSlotsPerColumn = 8;
constexpr int kMaxButtons = kSlotsPerLayer;
constexpr int kStripProgrammableKeys = 12;  // F1..F12
constexpr int kStripGroupSize = 4;
constexpr int kStripFirstCaptionColumn = 1 + kStripProgrammableKeys;

struct StripCaption {
    std::u16string_view text;
    int column;  // Esc stands alone before F1, the others follow F12
};
constexpr StripCaption kLongStripCaptions[] = {
    {u"Esc", 0},
    {u"PrtS\r\nSysR", kStripFirstCaptionColumn},
    {u"Scroll\r\nLock", kStripFirstCaptionColumn + 1},
    {u"Paus\r\nBrk", kStripFirstCaptionColumn + 2},
    {u"Ins", kStripFirstCaptionColumn + 3},
    {u"Del", kStripFirstCaptionColumn + 4},
};
constexpr StripCaption kShortStripCaptions[] = {
    {u"Esc", 0},
    {u"PrtScr\r\nSysRq", kStripFirstCaptionColumn},
    {u"Scroll\r\nLock", kStripFirstCaptionColumn + 1},
    {u"Pause\r\nBreak", kStripFirstCaptionColumn + 2},
};

// The strip's programmable keys form three groups after Esc, each group
// preceded by a gap; the caption keys after F12 lie behind all three gaps.
constexpr int kStripGroups = kStripProgrammableKeys / kStripGroupSize;

void ArrangeStrip(int modelId, KeyArrangement& arrangement) {
    const std::span<const StripCaption> captions =
        modelId <= 24 ? std::span<const StripCaption>(kLongStripCaptions) : kShortStripCaptions;
    int number = 0;
    for (const StripCaption& caption : captions) {
        KeyPlace place;
        place.kind = KeyPlaceKind::Caption;
        place.index = number++;
        place.column = caption.column;
        place.gapsBefore = caption.column == 0 ? 0 : kStripGroups;
        place.caption = caption.text;
        arrangement.keys.push_back(place);
    }
    for (int index = 0; index < kStripProgrammableKeys; ++index) {
        KeyPlace place;
        place.index = index;
        place.slot = index;  // the strip's models have eight rows: slot = button index
        place.column = 1 + index;
        place.gapsBefore = 1 + index / kStripGroupSize;
        arrangement.keys.push_back(place);
    }
    arrangement.columns = kStripFirstCaptionColumn + static_cast<int>(captions.size()) - 1;
    arrangement.rows = 1;
    arrangement.gaps = kStripGroups;
}

void ArrangeGrid(int modelId, int buttons, int rows, int columns, KeyArrangement& arrangement) {
    const bool bottomRowOnTop = arrangement.layout == KeyLayoutKind::BottomRowOnTop;
    for (int index = 0; index < buttons; ++index) {
        const int row = index % rows;
        KeyPlace place;
        place.index = index;
        place.slot = KeyTableIndex(modelId, rows, index);
        place.column = index / rows;
        place.row = bottomRowOnTop ? (row + 1) % rows : row;
        arrangement.keys.push_back(place);
    }
    arrangement.columns = std::max(columns, (buttons + rows - 1) / rows);
    arrangement.rows = rows;
}

}  // namespace

int KeyTableIndex(int modelId, int keyRows, int index) {
    // Columns longer than the table's (the ten-row models, or a header no model
    // has) count straight on, so that no two buttons share a slot.
    if (modelId == 7 || modelId == 8 || keyRows >= kSlotsPerColumn || keyRows <= 0) return index;
    return index + index / keyRows * (kSlotsPerColumn - keyRows);
}

KeyLayoutKind LayoutKindOf(int modelId) {
    if (modelId >= 17 && modelId <= 20) return KeyLayoutKind::BottomRowOnTop;
    if (modelId >= 23 && modelId <= 26) return KeyLayoutKind::FunctionKeyStrip;
    return KeyLayoutKind::General;
}

ArrangementResult ArrangeKeys(const DevConfigData& data, KeyArrangement& arrangement) {
    arrangement = KeyArrangement{};
    KeyArrangement built;
    ArrangementResult result;
    if (data.functions & FN_KEYBOARD) {
        built.layout = LayoutKindOf(data.modelId);
        result.buttons = data.keyCount;
        result.rows = data.keyRows;
        result.columns = data.keyColumns;
        if (built.layout == KeyLayoutKind::FunctionKeyStrip) result.columns = data.modelId <= 24 ? 20 : 18;
        if (result.buttons == 0 || result.rows == 0 || result.columns == 0 || result.buttons > kMaxButtons) {
            result.status = ArrangementStatus::InvalidKeyCount;
            return result;
        }
        if (built.layout == KeyLayoutKind::FunctionKeyStrip) {
            ArrangeStrip(data.modelId, built);
        } else {
            ArrangeGrid(data.modelId, result.buttons, result.rows, result.columns, built);
        }
    }
    if (data.functions & FN_KEYLOCK) {
        if (data.keylockCount == 0 || data.keylockCount > kKeylockPositionCount) {
            result = ArrangementResult{ArrangementStatus::InvalidKeylockCount, data.keylockCount, data.keylockCount, 1};
            return result;
        }
        for (int position = 0; position < data.keylockCount; ++position) {
            KeyPlace place;
            place.kind = KeyPlaceKind::KeylockPosition;
            place.index = position;
            place.row = position;
            built.keylock.push_back(place);
        }
    }
    arrangement = std::move(built);
    return result;
}

}  // namespace korvel
