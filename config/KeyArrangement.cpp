#include "KeyArrangement.h"

#include <algorithm>
#include <array>
#include <span>

namespace korvel {

namespace {

constexpr int kSlotsPerColumn = 8;
constexpr int kMaxButtons = kSlotsPerLayer;
constexpr int kStripProgrammableKeys = 12;  // F1..F12
constexpr int kStripGroupSize = 4;
constexpr int kStripGroups = kStripProgrammableKeys / kStripGroupSize;
constexpr int kStripFirstCaptionColumn = 1 + kStripProgrammableKeys;
// The caption keys after F12 lie behind the three gaps before the groups and
// one more after the last group.
constexpr int kStripCaptionGaps = kStripGroups + 1;

// The strip's key slots in button order: F1..F12 are its programmable keys,
// the last three stand where the caption keys after F12 are drawn.
constexpr std::array<std::u16string_view, 15> kStripKeyNames = {u"F1",  u"F2",  u"F3",     u"F4",       u"F5",
                                                                u"F6",  u"F7",  u"F8",     u"F9",       u"F10",
                                                                u"F11", u"F12", u"PrtScn", u"ScrlLock", u"Pause/Break"};

// Caption texts from Esc on; the three after Esc stand for slots 12..14.
constexpr std::u16string_view kLongStripCaptions[] = {u"Esc",         u"PrtS\r\nSysR", u"Scroll\r\nLock",
                                                      u"Paus\r\nBrk", u"Ins",          u"Del"};
constexpr std::u16string_view kShortStripCaptions[] = {u"Esc", u"PrtScr\r\nSysRq", u"Scroll\r\nLock",
                                                       u"Pause\r\nBreak"};

// The length of the list is also the number of caption keys: six for ids 23 and 24, four for 25
// and 26.
std::span<const std::u16string_view> StripCaptions(int modelId) {
    if (modelId <= 24) return kLongStripCaptions;
    return kShortStripCaptions;
}

// Caption key `number` of the strip (0 = Esc); those after Esc follow F12.
KeyPlace StripCaption(int modelId, int number) {
    KeyPlace place;
    place.kind = KeyPlaceKind::Caption;
    place.index = number;
    // `number` is not checked here: PlaceKeys stays below the list's size and StripPlace passes
    // only 1..3, which both lists have.
    place.caption = StripCaptions(modelId)[static_cast<std::size_t>(number)];
    if (number > 0) {
        place.column = kStripFirstCaptionColumn + number - 1;
        place.gapsBefore = kStripCaptionGaps;
    }
    // Numbers 1..3 give slots 12..14 and take that slot as button index. Ins (number 4) would give
    // 15, past the names, so it keeps its running number and slot -1. Esc is left out because it
    // would come out as 11, the slot of F12.
    const int slot = kStripProgrammableKeys + number - 1;
    if (number > 0 && slot < static_cast<int>(kStripKeyNames.size())) {
        place.index = slot;
        place.slot = slot;
        place.keyName = kStripKeyNames[static_cast<std::size_t>(slot)];
    }
    return place;
}

// Buttons 12..14 go through StripCaption, so asking for one button and listing the whole strip
// give the same place: button 13 becomes number 2, ScrlLock.
KeyPlace StripPlace(int modelId, int index) {
    if (index >= kStripProgrammableKeys && index < static_cast<int>(kStripKeyNames.size())) {
        return StripCaption(modelId, index - kStripProgrammableKeys + 1);
    }
    KeyPlace place;
    place.index = index;
    // Has to return before the name lookup below, which does not check its index.
    if (index < 0 || index >= kStripProgrammableKeys) return place;
    place.slot = index;  // the strip's models have eight rows: slot = button index
    place.column = 1 + index;
    // One gap follows Esc and one more each full group: F1 has 1, F5 has 2, F12 has 1 + 11 / 4 =
    // 3.
    place.gapsBefore = 1 + index / kStripGroupSize;
    place.keyName = kStripKeyNames[static_cast<std::size_t>(index)];
    return place;
}

std::u16string Decimal(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

int KeyTableIndex(int modelId, int keyRows, int index) {
    // Columns longer than the table's (the ten-row models, or a header no model
    // has) count straight on, so that no two buttons share a slot.
    if (modelId == 7 || modelId == 8 || keyRows >= kSlotsPerColumn || keyRows <= 0) return index;
    // Each full column before the button skips the slots of its missing rows: with 5 rows, button
    // 7 is in column 1, row 2, and gets slot 7 + 1 * 3 = 10.
    return index + index / keyRows * (kSlotsPerColumn - keyRows);
}

// Never answers None; that is the default ArrangeKeys leaves when the model has no keyboard
// function.
KeyLayoutKind LayoutKindOf(int modelId) {
    if (modelId >= 17 && modelId <= 20) return KeyLayoutKind::BottomRowOnTop;
    if (modelId >= 23 && modelId <= 26) return KeyLayoutKind::FunctionKeyStrip;
    return KeyLayoutKind::General;
}

KeyPlace PlaceOfButton(int modelId, int keyRows, int index) {
    const KeyLayoutKind layout = LayoutKindOf(modelId);
    if (layout == KeyLayoutKind::FunctionKeyStrip) return StripPlace(modelId, index);
    KeyPlace place;
    place.index = index;
    if (keyRows <= 0 || index < 0) return place;
    place.slot = KeyTableIndex(modelId, keyRows, index);
    place.column = index / keyRows;
    place.row = index % keyRows;
    // Only the drawn row moves, the slot keeps the table's order: with 4 rows, button 3 goes to
    // row 0 and button 0 to row 1.
    if (layout == KeyLayoutKind::BottomRowOnTop) place.row = (place.row + 1) % keyRows;
    return place;
}

std::vector<KeyPlace> PlaceKeys(int modelId, int buttons, int keyRows) {
    std::vector<KeyPlace> places;
    if (LayoutKindOf(modelId) == KeyLayoutKind::FunctionKeyStrip) {
        const int captions = static_cast<int>(StripCaptions(modelId).size());
        for (int number = 0; number < captions; ++number) places.push_back(StripCaption(modelId, number));
        // Stops at F12 because the caption loop has already added slots 12..14.
        for (int index = 0; index < kStripProgrammableKeys; ++index) places.push_back(StripPlace(modelId, index));
        return places;
    }
    for (int index = 0; index < buttons; ++index) places.push_back(PlaceOfButton(modelId, keyRows, index));
    return places;
}

ArrangementResult ArrangeKeys(const DevConfigData& data, KeyArrangement& arrangement) {
    arrangement = KeyArrangement{};
    // Built aside and moved out only at the end, so a refused keylock count also discards keys
    // that were already accepted.
    KeyArrangement built;
    ArrangementResult result;
    if (data.functions & FN_KEYBOARD) {
        built.layout = LayoutKindOf(data.modelId);
        result.buttons = data.keyCount;
        result.rows = data.keyRows;
        result.columns = data.keyColumns;
        const bool strip = built.layout == KeyLayoutKind::FunctionKeyStrip;
        // The strip's count comes from the model id, so a zero keyColumns in the header does not
        // refuse it; zero keys or rows still do.
        if (strip) result.columns = data.modelId <= 24 ? 20 : 18;
        if (result.buttons == 0 || result.rows == 0 || result.columns == 0 || result.buttons > kMaxButtons) {
            result.status = ArrangementStatus::InvalidKeyCount;
            return result;
        }
        built.keys = PlaceKeys(data.modelId, result.buttons, result.rows);
        if (strip) {
            built.columns = kStripFirstCaptionColumn + static_cast<int>(StripCaptions(data.modelId).size()) - 1;
            built.rows = 1;
            built.gaps = kStripCaptionGaps;
        } else {
            // The buttons may need more columns than the header names: 10 buttons in 4 rows round
            // up to 13 / 4 = 3.
            built.columns = std::max(result.columns, (result.buttons + result.rows - 1) / result.rows);
            built.rows = result.rows;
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

std::vector<KeyGridPlace> KeyGridPlaces(const DevConfigData& data) {
    std::vector<KeyGridPlace> grid;
    if (data.keyRows == 0) return grid;
    for (const KeyPlace& place : PlaceKeys(data.modelId, data.keyCount, data.keyRows)) {
        if (place.slot < 0 || place.slot >= kSlotsPerLayer || place.index >= data.keyCount) continue;
        grid.push_back({place.index, place.slot, place.row + 1, place.column + 1, place.keyName});
    }
    // The strip lists its caption keys first; the text form goes by button.
    std::sort(grid.begin(), grid.end(),
              [](const KeyGridPlace& a, const KeyGridPlace& b) { return a.button < b.button; });
    return grid;
}

std::u16string ShownPlaceName(const KeyGridPlace& place) {
    if (!place.keyName.empty()) return std::u16string(place.keyName);
    return u"row " + Decimal(place.row) + u", column " + Decimal(place.column);
}

std::u16string ShownPlaceName(const KeyPlace& place) {
    return ShownPlaceName(KeyGridPlace{place.index, place.slot, place.row + 1, place.column + 1, place.keyName});
}

}  // namespace korvel
