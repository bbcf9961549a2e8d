#pragma once
// Where the keys of a model sit, as the Keyboard and Keylock pages arrange
// them, in grid places rather than pixels: which key table slot (or keylock
// position) is at which column and row, and the name a key is shown by. The
// editor's grid and tooltips, the printed key legend sheets, the text form,
// `set` and the verify after a write all ask this file, so that every one of
// them names a key where the page draws it.
#include <cstdint>
#include <string>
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
    // Button index (a Key, or a caption key with a slot), position
    // (KeylockPosition), running number (the other caption keys).
    int index = 0;
    // Key table slot of a Key, or of the caption key that stands where the
    // strip's key of that slot is (PrtScn, ScrlLock, Pause/Break); -1 for
    // none. Slots above 127 have no record.
    int slot = -1;
    int column = 0;  // as drawn, from 0
    int row = 0;
    int gapsBefore = 0;           // group gaps to the left of the place in its row (strip only)
    std::u16string_view caption;  // Caption: lines separated by "\r\n"
    std::u16string_view keyName;  // the strip's keys are shown by name ("F1"); empty on a grid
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

// Where button `index` of a model with `keyRows` rows is drawn, which slot it
// edits and its name on the strip: the one rule of key places (the ten-row
// models, the bottom row drawn on top, the function-key strip). A button the
// strip does not have gets slot -1.
KeyPlace PlaceOfButton(int modelId, int keyRows, int index);

// The places of buttons 0..buttons-1 of a grid, or the whole row of the
// strip (its caption keys and its twelve keys, whatever `buttons` says), in
// button order. No count is checked here.
std::vector<KeyPlace> PlaceKeys(int modelId, int buttons, int keyRows);

// Arranges the keys and keylock positions that the header of `data` names
// (model id, functions, key and keylock counts). On an error `arrangement`
// is left empty.
ArrangementResult ArrangeKeys(const DevConfigData& data, KeyArrangement& arrangement);

// A key of the image's grid as the text form and `set` address it.
struct KeyGridPlace {
    int button = 0;               // 0-based, column by column
    int slot = 0;                 // key table slot 0..127
    int row = 0;                  // 1-based, as shown
    int column = 0;               // 1-based
    std::u16string_view keyName;  // the function-key models name their keys ("F1"); else empty
};

// The keys of the image's grid (keyCount, keyRows and modelId of its header),
// the strip's PrtScn, ScrlLock and Pause/Break included: the key table holds
// their records and a write sends them to the device, though the page shows
// them as caption keys. A button whose slot lies outside the table (a header
// no model has) is left out; no rows, no keys.
std::vector<KeyGridPlace> KeyGridPlaces(const DevConfigData& data);

// How the editor names a key's place: "F1" on the strip, else "row 2,
// column 1" (from 1).
std::u16string ShownPlaceName(const KeyGridPlace& place);
std::u16string ShownPlaceName(const KeyPlace& place);

}  // namespace korvel
