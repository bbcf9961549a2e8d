#pragma once
// Where the keys of an image stand as the editor shows them: the buttons of
// the key grid, numbered column by column, the key table slot behind each, and
// the row and column (or the function-key name) shown for it.
#include <optional>
#include <string_view>
#include <vector>

#include "DevConfig.h"
#include "KeyArrangement.h"

namespace korvel {

struct KeyGridPlace {
    int button = 0;  // 0-based, column by column
    int slot = 0;    // key table slot 0..127
    int row = 0;     // 1-based, as shown
    int column = 0;  // 1-based
    std::u16string_view keyName;  // the function-key models name their keys ("F1"); else empty
};

// The buttons of the image's grid (keyCount, keyRows and modelId of its
// header). A button whose slot lies outside the table or repeats an earlier
// one (a header no model has) is left out; no rows, no buttons.
std::vector<KeyGridPlace> KeyGridPlaces(const DevConfigData& data);

}  // namespace korvel
