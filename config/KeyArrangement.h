#pragma once
// Where the keys of a model sit, as the Keyboard and Keylock pages arrange
// them, in grid places rather than pixels: which key table slot (or keylock
// position) is at which column and row. The editor's grid and the printed key
// legend sheets both follow it, so a printed insert lands on the key it names.
#include <cstdint>
#include <string_view>
#include <vector>

#include "DevConfig.h"

namespace korvel {

enum class KeyLayoutKind {
    None,              // the model has no keyboard
    General,           // buttons column by column, top row first
    BottomRowOnTop,    // model ids 17..20: the last row of the table is drawn on top
    FunctionKeyStrip,  // model ids 23..26: one row of F1..F12 in groups of four, and caption keys
};

enum class KeyPlaceKind {
    Key,              // a programmable key: `slot` is its key table slot
    Caption,          // a fixed key of the function-key strip: only decoration, `caption` is its text
    KeylockPosition,  // a keylock position: `index` is the position, 0..6
};

struct KeyPlace {
    KeyPlaceKind kind = KeyPlaceKind::Key;
    int index = 0;  // button index (Key), position (KeylockPosition), running number (Caption)
    int slot = -1;  // key table slot of a Key; slots above 127 have no record
    int column = 0;
    int row = 0;
    int gapsBefore = 0;           // group gaps to the left of the place in its row (strip only)
    std::u16string_view caption;  // Caption: lines separated by "\r\n"
};

struct KeyArrangement {
    KeyLayoutKind layout = KeyLayoutKind::None;
    int columns = 0;  // extent of the key places, including the strip's caption keys
    int rows = 0;
    int gaps = 0;                   // group gaps across the strip's row
    std::vector<KeyPlace> keys;     // Key and Caption places, in button order
    std::vector<KeyPlace> keylock;  // one column (column 0), row = position
};

enum class ArrangementStatus {
    Ok,
    InvalidKeyCount,      // keyboard model with zero keys, rows or columns, or more than 128 keys
    InvalidKeylockCount,  // keylock model with zero positions or more than seven
};

struct ArrangementResult {
    ArrangementStatus status = ArrangementStatus::Ok;
    // The counts that were refused, for "Invalid key count definition error.
    // (Buttons: %d, Rows: %d, Columns: %d)".
    int buttons = 0;
    int rows = 0;
    int columns = 0;
};

// The key table slot of button `index`: the table keeps eight slots per grid
// column, the buttons count only the rows the model has.
int KeyTableIndex(int modelId, int keyRows, int index);

KeyLayoutKind LayoutKindOf(int modelId);

// Arranges the keys and keylock positions that the header of `data` names
// (model id, functions, key and keylock counts). On an error `arrangement`
// is left empty.
ArrangementResult ArrangeKeys(const DevConfigData& data, KeyArrangement& arrangement);

}  // namespace korvel
