#include "KeyGrid.h"

#include <array>
#include <set>
#include <utility>

namespace korvel {

namespace {

constexpr int kSlotsPerColumn = 8;

// The ten-row models keep ten slots per column.
bool IsTenRowModel(int modelId) { return modelId == 7 || modelId == 8; }

// These models draw their bottom row on top and show it as row 1.
bool HasBottomRowOnTop(int modelId) { return modelId >= 17 && modelId <= 20; }

constexpr std::array<std::u16string_view, 15> kFunctionKeyNames = {u"F1",
                                                                   u"F2",
                                                                   u"F3",
                                                                   u"F4",
                                                                   u"F5",
                                                                   u"F6",
                                                                   u"F7",
                                                                   u"F8",
                                                                   u"F9",
                                                                   u"F10",
                                                                   u"F11",
                                                                   u"F12",
                                                                   u"PrtScn",
                                                                   u"ScrlLock",
                                                                   u"Pause/Break"};

}  // namespace

int KeyTableIndex(int button, int modelId, int keyRows) {
    if (IsTenRowModel(modelId) || keyRows == kSlotsPerColumn || keyRows <= 0) return button;
    return button + (button / keyRows) * (kSlotsPerColumn - keyRows);
}

bool HasFunctionKeyNames(int modelId) { return modelId >= 23 && modelId <= 26; }

std::vector<KeyPlace> KeyGridPlaces(const DevConfigData& data) {
    std::vector<KeyPlace> places;
    const int rows = data.keyRows;
    if (rows == 0) return places;
    std::array<bool, kSlotsPerLayer> taken{};
    std::set<std::pair<int, int>> shown;  // rows and columns already given to a button
    for (int button = 0; button < data.keyCount; ++button) {
        KeyPlace place;
        place.button = button;
        place.slot = KeyTableIndex(button, data.modelId, rows);
        place.row = button % rows + 1;
        place.column = button / rows + 1;
        if (HasBottomRowOnTop(data.modelId)) place.row = place.row % kSlotsPerColumn + 1;
        if (place.slot < 0 || place.slot >= kSlotsPerLayer || taken[place.slot] ||
            !shown.emplace(place.row, place.column).second) {
            continue;
        }
        taken[place.slot] = true;
        if (HasFunctionKeyNames(data.modelId) && button < static_cast<int>(kFunctionKeyNames.size())) {
            place.keyName = kFunctionKeyNames[button];
        }
        places.push_back(place);
    }
    return places;
}

}  // namespace korvel
