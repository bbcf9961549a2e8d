/*
 * Checks where the keys of a model appear in the editor's grid and which record slot each one
 * uses. PlacesOf builds a configuration image from a catalogue model and passes its data to
 * KeyGridPlaces, which returns the places in button order. The last test fills in the header
 * fields by hand, to try combinations a damaged configuration could contain.
 */
#include "KeyGrid.h"

#include <gtest/gtest.h>

#include <memory>

#include "ModelCatalogue.h"

namespace korvel {
namespace {

// The id must exist in the default edition, since FindById gives null for others and the result is
// dereferenced here. The image is destroyed on return, so the places must not point into it.
std::vector<KeyGridPlace> PlacesOf(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    const auto image = std::make_unique<CDevConfig>(*catalogue.FindById(modelId));
    return KeyGridPlaces(image->Data());
}

TEST(KeyGrid, PlacesKeysAsTheEditorShowsThem) {
    // With 7 rows a column still occupies 8 slots: button 83 is in column index 11 at row index 6,
    // so its slot is 11 * 8 + 6 = 94. With 10 rows the columns follow without gaps. On model 18
    // the eighth row is drawn first, which moves the other rows down by one.
    const struct {
        const char* what;
        int modelId;
        int button;
        int slot;
        int row;
        int column;
        std::u16string_view keyName;
    } cases[] = {
        {"7 rows: the second column starts at slot 8", 14, 7, 8, 1, 2, u""},
        {"7 rows: last key", 14, 83, 94, 7, 12, u""},
        {"10 rows: the button is the slot", 8, 13, 13, 4, 2, u""},
        {"bottom row drawn on top shows as row 1", 18, 7, 7, 1, 1, u""},
        {"and the top row as row 2", 18, 8, 8, 2, 2, u""},
        {"function keys by name", 24, 11, 11, 4, 2, u"F12"},
        {"after F12", 26, 14, 14, 7, 2, u"Pause/Break"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<KeyGridPlace> places = PlacesOf(c.modelId);
        // Stops the test before the index below could run past the end of the vector.
        ASSERT_GT(places.size(), static_cast<std::size_t>(c.button));
        const KeyGridPlace& place = places[c.button];
        EXPECT_EQ(place.button, c.button);
        EXPECT_EQ(place.slot, c.slot);
        EXPECT_EQ(place.row, c.row);
        EXPECT_EQ(place.column, c.column);
        EXPECT_EQ(place.keyName, c.keyName);
    }
    EXPECT_EQ(PlacesOf(14).size(), 84u);
    EXPECT_TRUE(PlacesOf(2).empty());  // no keyboard
}

TEST(KeyGrid, HeadersNoModelHasGiveNoDoubleOrOutsidePlaces) {
    DevConfigData data{};
    data.modelId = 9;
    data.keyCount = 255;
    data.keyRows = 10;  // more than the table keeps per column: slots would repeat
    std::vector<bool> slots(kSlotsPerLayer);
    for (const KeyGridPlace& place : KeyGridPlaces(data)) {
        // These two checks are ASSERTs because the slot indexes the vector next.
        ASSERT_GE(place.slot, 0);
        ASSERT_LT(place.slot, kSlotsPerLayer);
        EXPECT_FALSE(slots[place.slot]) << place.slot;
        slots[place.slot] = true;
    }
    data.keyRows = 0;
    EXPECT_TRUE(KeyGridPlaces(data).empty());
}

}  // namespace
}  // namespace korvel
