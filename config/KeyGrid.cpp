/*
 * Walks a model's buttons column by column and gives each a table slot and a shown cell, leaving
 * out those whose slot or cell is unusable or already used.
 */
#include "KeyGrid.h"

#include <array>
#include <set>
#include <utility>

namespace korvel {

namespace {

// As the modulus for models with the bottom row on top, it turns row 8 into row 1 and moves rows 1
// to 7 down by one.
constexpr int kSlotsPerColumn = 8;

constexpr std::array<std::u16string_view, 15> kFunctionKeyNames = {
    u"F1", u"F2", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12",
    u"PrtScn", u"ScrlLock", u"Pause/Break"};

}  // namespace

std::vector<KeyGridPlace> KeyGridPlaces(const DevConfigData& data) {
    std::vector<KeyGridPlace> places;
    const int rows = data.keyRows;
    // This also keeps the modulo and division below from a zero divisor.
    if (rows == 0) return places;
    std::array<bool, kSlotsPerLayer> taken{};
    std::set<std::pair<int, int>> shown;  // rows and columns already given to a button
    for (int button = 0; button < data.keyCount; ++button) {
        KeyGridPlace place;
        place.button = button;
        place.slot = KeyTableIndex(data.modelId, rows, button);
        // With 6 rows, button 8 stands in row 3 of column 2.
        place.row = button % rows + 1;
        place.column = button / rows + 1;
        // The models that draw their bottom row on top show it as row 1.
        if (LayoutKindOf(data.modelId) == KeyLayoutKind::BottomRowOnTop) place.row = place.row % kSlotsPerColumn + 1;
        // The order matters: the range test protects the array index, and a button refused for its
        // slot never reserves a cell.
        if (place.slot < 0 || place.slot >= kSlotsPerLayer || taken[place.slot] ||
            !shown.emplace(place.row, place.column).second) {
            continue;
        }
        taken[place.slot] = true;
        if (LayoutKindOf(data.modelId) == KeyLayoutKind::FunctionKeyStrip && button < static_cast<int>(kFunctionKeyNames.size())) {
            place.keyName = kFunctionKeyNames[button];
        }
        places.push_back(place);
    }
    return places;
}

}  // namespace korvel
