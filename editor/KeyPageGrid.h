// Where the key pages put their buttons, which key table slot a button edits,
// and the texts of buttons and tooltips: the page's decisions without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {
class CDevConfig;
}

namespace korvel::editor {

enum class KeyPageMode : unsigned char { Keyboard = 0, Keylock = 1 };

// Most buttons a page holds: one per key table slot.
inline constexpr int kMaxKeyButtons = 128;

// What of an image decides the grid.
struct KeyGridModel {
    int modelId = 0;
    int keyCount = 0;
    int keyRows = 0;
    int keyColumns = 0;
    int keylockCount = 0;
    bool hasKeylock = false;
};

KeyGridModel GridModelOf(const CDevConfig& image);

enum class KeyGridLayout { General, BottomRowOnTop, FunctionKeyStrip, KeylockColumn };

KeyGridLayout LayoutFor(KeyPageMode mode, int modelId);

struct GridRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const GridRect&) const = default;
};

struct GridButton {
    int index = 0;  // button index
    GridRect rect;
};

struct CaptionKey {
    std::u16string text;
    GridRect rect;
};

struct KeyGridPlan {
    // Counts as the page reads them; all three non-zero for a grid.
    int buttons = 0;
    int rows = 0;
    int columns = 0;
    bool valid = false;
    int keySize = 0;
    GridRect frame;  // the key area frame in page coordinates
    std::vector<GridButton> keys;
    std::vector<CaptionKey> captions;
    std::vector<GridRect> keylockLabels;  // by position, Keylock mode only
};

// The grid for a page of client size width x height. Buttons that would edit
// no key table slot (or no keylock position) are left out, so a file with odd
// counts never makes the page index past its arrays.
KeyGridPlan PlanKeyGrid(KeyPageMode mode, const KeyGridModel& model, int pageWidth, int pageHeight);

// The same grid on a page of `pageWidth` x `pageHeight` pixels shown at
// `dpi`: laid out as the 96-DPI page of that physical size, every place
// scaled, so keys, gaps and labels keep their proportions at any scale.
KeyGridPlan PlanKeyGrid(KeyPageMode mode, const KeyGridModel& model, int pageWidth, int pageHeight, int dpi);

// A move of the keyboard focus over the keys, as they are drawn.
enum class KeyStep { Left, Right, Up, Down, RowStart, RowEnd };

// The button index that `step` reaches from button `from` among `keys`: the
// nearest key drawn in that direction in the same row or column (a row's
// first or last for RowStart and RowEnd); `from` itself at an edge, and -1
// when `from` is not among the keys.
int StepKey(const std::vector<GridButton>& keys, int from, KeyStep step);

// The key drawn first in reading order (top row, leftmost); -1 for none.
int FirstKeyInReadingOrder(const std::vector<GridButton>& keys);

// Key table slot of a button index on the Keyboard page; -1 when the button
// has no slot (index outside 0..127, or a slot past the table).
int KeyTableIndex(const KeyGridModel& model, int buttonIndex);

// Row and column (from 1) that the Keyboard page shows for a button.
struct KeyPosition {
    int row = 0;
    int column = 0;
};
KeyPosition ButtonPosition(const KeyGridModel& model, int buttonIndex);

// The text a key button shows: 10 characters or more are cut to 10 and "..."
// follows.
std::u16string KeyLabelText(const std::u16string& text);

// Where a key is, for the key definition dialog and screen readers: the
// first three "%d" of `pattern` ("Layer %d, row %d, column %d") get the
// layer, the row and the column (all from 1), in that order. Nothing else of
// the pattern is read, so a translated text cannot make it misbehave.
std::u16string KeyPlaceText(const std::u16string& pattern, int layer, int row, int column);

// The tooltip of a Keyboard page button, "(row,column)   text" or, on the
// function-key strip, "(F1)   text"; white space around it removed.
std::u16string KeyTipText(const KeyGridModel& model, int buttonIndex, const std::u16string& text);
// The tooltip of a keylock position (0-based).
std::u16string KeylockTipText(int position, const std::u16string& text);

// The common sound level of the records given, or -1 when they differ (or
// none is given).
int CommonSoundLevel(const std::vector<std::uint8_t>& optionBytes);

}  // namespace korvel::editor
