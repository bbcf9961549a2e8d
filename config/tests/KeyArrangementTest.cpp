#include "KeyArrangement.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "ModelCatalogue.h"

namespace korvel {
namespace {

// Each call returns a new image, so a test can change header counts without disturbing another
// one. The catalogue is static and built only on the first call.
std::unique_ptr<CDevConfig> ImageOf(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    const ModelInfo* model = catalogue.FindById(modelId);
    EXPECT_NE(model, nullptr) << modelId;
    return std::make_unique<CDevConfig>(*model);
}

// Finds the real key on a slot. Caption keys are passed over because they can carry slot numbers
// too, 12..14 on the function key strip. The pointer leads into the arrangement's own vector and
// is good only while that stays unchanged.
const KeyPlace* KeyWithSlot(const KeyArrangement& arrangement, int slot) {
    for (const KeyPlace& place : arrangement.keys) {
        if (place.kind == KeyPlaceKind::Key && place.slot == slot) return &place;
    }
    return nullptr;
}

TEST(KeyArrangement, KeyTableIndexKeepsEightSlotsPerColumn) {
    struct Case {
        int modelId;
        int rows;
        int index;
        int slot;
    };
    const Case cases[] = {
        {9, 7, 0, 0},    {9, 7, 6, 6},      {9, 7, 7, 8},  // first key of the second column
        {9, 7, 97, 110}, {18, 8, 111, 111},                // eight rows: slot = index
        {7, 10, 39, 39}, {8, 10, 12, 12},                  // ids 7 and 8: slot = index
        {9, 9, 9, 9},  // a header with longer columns than the table's: no slot is shared
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyTableIndex(c.modelId, c.rows, c.index), c.slot) << c.modelId << " " << c.index;
    }
}

TEST(KeyArrangement, GeneralGridNumbersButtonsColumnByColumn) {
    const auto image = ImageOf(9);  // 98 keys, 7 rows, 14 columns
    KeyArrangement arrangement;
    ASSERT_EQ(ArrangeKeys(image->Data(), arrangement).status, ArrangementStatus::Ok);
    EXPECT_EQ(arrangement.layout, KeyLayoutKind::General);
    EXPECT_EQ(arrangement.columns, 14);
    EXPECT_EQ(arrangement.rows, 7);
    ASSERT_EQ(arrangement.keys.size(), 98u);
    std::set<int> slots;
    // Buttons run down a column before going on to the next: index 8 is column 1, row 1 and so
    // slot 9.
    for (const KeyPlace& place : arrangement.keys) {
        EXPECT_EQ(place.kind, KeyPlaceKind::Key);
        EXPECT_EQ(place.column, place.index / 7);
        EXPECT_EQ(place.row, place.index % 7);
        EXPECT_EQ(place.slot, place.column * 8 + place.row);
        slots.insert(place.slot);
    }
    // A set drops duplicates, so 98 entries prove that no two keys share a slot.
    EXPECT_EQ(slots.size(), 98u);
    EXPECT_EQ(KeyWithSlot(arrangement, 7), nullptr);  // the eighth slot of a column has no key
    EXPECT_TRUE(arrangement.keylock.empty());
}

TEST(KeyArrangement, BottomRowOfTheTableIsDrawnOnTopForModels17To20) {
    for (const int id : {17, 18, 19, 20}) {
        SCOPED_TRACE(id);
        const auto image = ImageOf(id);
        KeyArrangement arrangement;
        ASSERT_EQ(ArrangeKeys(image->Data(), arrangement).status, ArrangementStatus::Ok);
        EXPECT_EQ(arrangement.layout, KeyLayoutKind::BottomRowOnTop);
        ASSERT_EQ(arrangement.keys.size(), 112u);
        // Slots count from the top of the table, so slot 7 is the eighth row of the first column.
        // It is drawn in row 0 and the other rows move down by one: slot 110 is table row 6 of
        // column 13 and lands in row 7.
        const KeyPlace* lastRowFirstColumn = KeyWithSlot(arrangement, 7);
        ASSERT_NE(lastRowFirstColumn, nullptr);
        EXPECT_EQ(lastRowFirstColumn->row, 0);
        EXPECT_EQ(KeyWithSlot(arrangement, 0)->row, 1);
        EXPECT_EQ(KeyWithSlot(arrangement, 110)->row, 7);
        EXPECT_EQ(KeyWithSlot(arrangement, 111)->column, 13);
        // The size is asserted before the loop indexes the vector. The seven positions stand in
        // one list apart from the keys, one row each.
        ASSERT_EQ(arrangement.keylock.size(), 7u);
        for (int position = 0; position < 7; ++position) {
            EXPECT_EQ(arrangement.keylock[position].kind, KeyPlaceKind::KeylockPosition);
            EXPECT_EQ(arrangement.keylock[position].index, position);
            EXPECT_EQ(arrangement.keylock[position].row, position);
        }
    }
}

TEST(KeyArrangement, FunctionKeyStripHasTwelveKeysInThreeGroupsAndItsCaptionKeys) {
    struct Case {
        int modelId;
        std::vector<std::u16string_view> captions;
    };
    // Captions are listed in the order they are drawn. Models 23 and 24 have six, models 25 and 26
    // only four and partly with longer texts.
    const Case cases[] = {
        {23, {u"Esc", u"PrtS\r\nSysR", u"Scroll\r\nLock", u"Paus\r\nBrk", u"Ins", u"Del"}},
        {24, {u"Esc", u"PrtS\r\nSysR", u"Scroll\r\nLock", u"Paus\r\nBrk", u"Ins", u"Del"}},
        {25, {u"Esc", u"PrtScr\r\nSysRq", u"Scroll\r\nLock", u"Pause\r\nBreak"}},
        {26, {u"Esc", u"PrtScr\r\nSysRq", u"Scroll\r\nLock", u"Pause\r\nBreak"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelId);
        const auto image = ImageOf(c.modelId);
        KeyArrangement arrangement;
        ASSERT_EQ(ArrangeKeys(image->Data(), arrangement).status, ArrangementStatus::Ok);
        EXPECT_EQ(arrangement.layout, KeyLayoutKind::FunctionKeyStrip);
        EXPECT_EQ(arrangement.rows, 1);
        std::vector<std::u16string_view> captions;
        int keys = 0;
        for (const KeyPlace& place : arrangement.keys) {
            EXPECT_EQ(place.row, 0);
            if (place.kind == KeyPlaceKind::Caption) {
                captions.push_back(place.caption);
                // Esc before F1, the others after F12 behind the three group
                // gaps and one more; the three after Esc stand where the keys
                // of slots 12..14 are.
                const int number = static_cast<int>(captions.size()) - 1;
                // F12 is in column 12, so the first caption after it takes column 13, and Del as
                // the sixth caption takes 17.
                EXPECT_EQ(place.column, number == 0 ? 0 : 12 + number);
                EXPECT_EQ(place.gapsBefore, number == 0 ? 0 : 4);
                // The numbers 1..3 give slots 12..14. Esc, Ins and Del have no slot and expect -1.
                EXPECT_EQ(place.slot, number >= 1 && number <= 3 ? 11 + number : -1);
                continue;
            }
            EXPECT_EQ(place.slot, place.index);
            EXPECT_EQ(place.column, 1 + place.index);
            // The gap count grows after each group of four: F1 to F4 have 1, F5 to F8 have 2 and
            // F9 to F12 have 3.
            EXPECT_EQ(place.gapsBefore, 1 + place.index / 4);
            ++keys;
        }
        EXPECT_EQ(keys, 12);
        EXPECT_EQ(captions, c.captions);
        // The gaps are counted separately and add no columns, so six captions make 18 columns and
        // four make 16.
        EXPECT_EQ(arrangement.columns, 12 + static_cast<int>(c.captions.size()));
    }
}

TEST(KeyArrangement, CountsThatCannotBeArrangedAreRefusedWithTheCounts) {
    struct Case {
        const char* name;
        int modelId;
        int keyCount, rows, columns, keylockCount;
        ArrangementStatus status;
        int buttons, shownRows, shownColumns;
    };
    // The last three numbers are what the result must report back. A key count of 129 is one more
    // than the 128 slots of a layer. In the keylock cases the 112 keys are fine by themselves, and
    // the result describes the keylock instead, with its positions as rows of one column.
    const Case cases[] = {
        {"no keys", 9, 0, 7, 14, 0, ArrangementStatus::InvalidKeyCount, 0, 7, 14},
        {"no rows", 9, 98, 0, 14, 0, ArrangementStatus::InvalidKeyCount, 98, 0, 14},
        {"no columns", 9, 98, 7, 0, 0, ArrangementStatus::InvalidKeyCount, 98, 7, 0},
        {"more keys than slots", 9, 129, 7, 14, 0, ArrangementStatus::InvalidKeyCount, 129, 7, 14},
        {"strip without keys", 23, 0, 8, 2, 0, ArrangementStatus::InvalidKeyCount, 0, 8, 20},
        {"keylock without positions", 18, 112, 8, 14, 0, ArrangementStatus::InvalidKeylockCount, 0, 0, 1},
        {"eight keylock positions", 18, 112, 8, 14, 8, ArrangementStatus::InvalidKeylockCount, 8, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = ImageOf(c.modelId);
        image->Data().keyCount = static_cast<std::uint8_t>(c.keyCount);
        image->Data().keyRows = static_cast<std::uint8_t>(c.rows);
        image->Data().keyColumns = static_cast<std::uint8_t>(c.columns);
        image->Data().keylockCount = static_cast<std::uint8_t>(c.keylockCount);
        KeyArrangement arrangement;
        // A leftover value that a refusal has to clear. Without it, the check for 0 rows below
        // could not tell a reset arrangement from an untouched one.
        arrangement.rows = 99;
        const ArrangementResult result = ArrangeKeys(image->Data(), arrangement);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.buttons, c.buttons);
        EXPECT_EQ(result.rows, c.shownRows);
        EXPECT_EQ(result.columns, c.shownColumns);
        EXPECT_TRUE(arrangement.keys.empty());
        EXPECT_TRUE(arrangement.keylock.empty());
        EXPECT_EQ(arrangement.rows, 0);
    }
}

TEST(KeyArrangement, ModelWithoutKeyboardOrKeylockHasNoPlaces) {
    const auto image = ImageOf(1);  // MSR only
    KeyArrangement arrangement;
    // Having no keyboard is not an error, unlike a key count of 0 on a model that has one.
    EXPECT_EQ(ArrangeKeys(image->Data(), arrangement).status, ArrangementStatus::Ok);
    EXPECT_EQ(arrangement.layout, KeyLayoutKind::None);
    EXPECT_TRUE(arrangement.keys.empty());
    EXPECT_TRUE(arrangement.keylock.empty());
}

// The image is a temporary that lives until the end of the return statement, long enough for the
// places to be computed from it.
std::vector<KeyGridPlace> PlacesOf(int modelId) { return KeyGridPlaces(ImageOf(modelId)->Data()); }

TEST(KeyArrangement, PlacesKeysAsTheEditorShowsThem) {
    // Button and slot count from 0, row and column from 1. Button 83 on 7 rows is column 11, row 6
    // from zero, which gives slot 94 and is shown as row 7, column 12. On 10 rows button 13 is
    // column 1, row 3, shown as row 4, column 2.
    const struct {
        const char* what;
        int modelId;
        int button;
        int slot;
        int row;
        int column;
        std::u16string_view keyName;
        std::u16string_view shown;
    } cases[] = {
        {"7 rows: the second column starts at slot 8", 14, 7, 8, 1, 2, u"", u"row 1, column 2"},
        {"7 rows: last key", 14, 83, 94, 7, 12, u"", u"row 7, column 12"},
        {"10 rows: the button is the slot", 8, 13, 13, 4, 2, u"", u"row 4, column 2"},
        {"bottom row drawn on top shows as row 1", 18, 7, 7, 1, 1, u"", u"row 1, column 1"},
        {"and the top row as row 2", 18, 8, 8, 2, 2, u"", u"row 2, column 2"},
        {"function keys by name, where they are drawn", 24, 11, 11, 1, 13, u"F12", u"F12"},
        {"the caption keys after F12 stand for slots 12..14", 26, 14, 14, 1, 16, u"Pause/Break", u"Pause/Break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KeyGridPlace> places = PlacesOf(c.modelId);
        // Stops the case before the index below could run past the end.
        ASSERT_GT(places.size(), static_cast<std::size_t>(c.button));
        const KeyGridPlace& place = places[c.button];
        EXPECT_EQ(place.button, c.button);
        EXPECT_EQ(place.slot, c.slot);
        EXPECT_EQ(place.row, c.row);
        EXPECT_EQ(place.column, c.column);
        EXPECT_EQ(place.keyName, c.keyName);
        // A key with a name is shown by that name alone; row and column are spelled out only when
        // the name is empty.
        EXPECT_EQ(ShownPlaceName(place), c.shown);
    }
    EXPECT_EQ(PlacesOf(14).size(), 84u);
    EXPECT_TRUE(PlacesOf(2).empty());  // no keyboard
}

TEST(KeyArrangement, HeadersNoModelHasGiveNoDoubleOrOutsidePlaces) {
    DevConfigData data{};
    data.modelId = 9;
    // More keys than the 128 slots of a layer, so the function has to leave some out to keep the
    // places apart.
    data.keyCount = 255;
    data.keyRows = 10;  // more than the table keeps per column: slots would repeat
    std::vector<bool> slots(kSlotsPerLayer);
    for (const KeyGridPlace& place : KeyGridPlaces(data)) {
        // Both bounds are asserted, not just expected, because the slot indexes the vector of seen
        // slots next.
        ASSERT_GE(place.slot, 0);
        ASSERT_LT(place.slot, kSlotsPerLayer);
        EXPECT_FALSE(slots[place.slot]) << place.slot;
        slots[place.slot] = true;
    }
    // The key count is still 255 here, so the empty result comes from the row count alone, which
    // cannot serve as a divisor.
    data.keyRows = 0;
    EXPECT_TRUE(KeyGridPlaces(data).empty());
}

}  // namespace
}  // namespace korvel
