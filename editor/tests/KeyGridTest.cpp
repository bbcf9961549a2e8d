// Grid geometry of the key pages, key table slots, labels and tooltips.
#include <gtest/gtest.h>

#include <set>

#include "KeyGrid.h"

namespace korvel::editor {
namespace {

// The expected frame is worked out from this page size, while the key places are checked against
// the key size that the plan reports.
constexpr int kPageWidth = 760;
constexpr int kPageHeight = 380;

// Builds a model without a keylock: the count is 0 and the flag false. Tests that need one set
// both fields afterwards.
KeyGridModel Model(int id, int keys, int rows, int columns) { return {id, keys, rows, columns, 0, false}; }

// Looks a key up by its index, so tests don't depend on the order of plan.keys. The pointer goes
// into the plan and is valid only as long as the plan is; it is null when no key has that index.
const GridButton* Find(const KeyGridPlan& plan, int index) {
    for (const GridButton& key : plan.keys) {
        if (key.index == index) return &key;
    }
    return nullptr;
}

TEST(KeyGridTest, KeyTableSlotsSkipTheUnusedRowsOfShortColumns) {
    const KeyGridModel sevenRows = Model(3, 56, 7, 8);
    EXPECT_EQ(KeyTableIndex(sevenRows, 6), 6);
    // The key table keeps eight slots for each column even if the model has seven rows. Index 7 is
    // column 1, row 0, so its slot is 1 * 8 + 0 = 8; index 14 becomes 16 in the same way.
    EXPECT_EQ(KeyTableIndex(sevenRows, 7), 8);
    EXPECT_EQ(KeyTableIndex(sevenRows, 14), 16);
    const KeyGridModel tenRows = Model(7, 100, 10, 10);
    EXPECT_EQ(KeyTableIndex(tenRows, 99), 99);
    const KeyGridModel eightRows = Model(17, 112, 8, 14);
    EXPECT_EQ(KeyTableIndex(eightRows, 111), 111);
    // Nothing past the table, whatever the counts say.
    EXPECT_EQ(KeyTableIndex(sevenRows, 127), -1);
    EXPECT_EQ(KeyTableIndex(eightRows, 128), -1);
    EXPECT_EQ(KeyTableIndex(eightRows, -1), -1);
    // With no rows there is nothing to divide by, so the index is used as the slot.
    EXPECT_EQ(KeyTableIndex(Model(3, 10, 0, 0), 5), 5);
}

TEST(KeyGridTest, GeneralLayoutNumbersColumnByColumn) {
    const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, Model(3, 56, 7, 8), kPageWidth, kPageHeight);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.keys.size(), 56u);
    // Neighbouring keys are one key size plus a gap of 2 apart.
    const int pitch = plan.keySize + 2;
    const GridButton* seventh = Find(plan, 7);
    ASSERT_NE(seventh, nullptr);
    // Index 7 follows the seven keys of the first column, so it starts the second one: one pitch
    // to the right, at the top row's y.
    EXPECT_EQ(seventh->rect, (GridRect{15 + pitch, 53, plan.keySize, plan.keySize}));
    EXPECT_EQ(Find(plan, 6)->rect.y, 53 + 6 * pitch);
    EXPECT_EQ(plan.frame, (GridRect{10, 43, kPageWidth - 20, kPageHeight - 55}));
    // Every key lies inside the frame.
    for (const GridButton& key : plan.keys) {
        EXPECT_LE(key.rect.x + key.rect.width, plan.frame.x + plan.frame.width);
        EXPECT_LE(key.rect.y + key.rect.height, plan.frame.y + plan.frame.height);
    }
}

TEST(KeyGridTest, BottomRowIsDrawnOnTopFor112KeyModels) {
    const KeyGridModel model = Model(17, 112, 8, 14);
    const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, model, kPageWidth, kPageHeight);
    ASSERT_EQ(plan.keys.size(), 112u);
    const int pitch = plan.keySize + 2;
    // Index 7 is the eighth key of the first column but is drawn first. The other seven move down
    // by one pitch, which puts index 6 in the eighth place.
    EXPECT_EQ(Find(plan, 7)->rect.y, 53);
    EXPECT_EQ(Find(plan, 0)->rect.y, 53 + pitch);
    EXPECT_EQ(Find(plan, 6)->rect.y, 53 + 7 * pitch);
    EXPECT_EQ(ButtonPosition(model, 7).row, 1);
    EXPECT_EQ(ButtonPosition(model, 0).row, 2);
    // Index 15 is column 1, row 7, the row drawn on top, so the tip says row 1, column 2. The
    // trailing space of the key text is dropped.
    EXPECT_EQ(KeyTipText(model, 15, u"A "), u"(1,2)   A");
}

TEST(KeyGridTest, FunctionKeyStripHasThreeGroupsAndCaptionKeys) {
    for (int id : {23, 24, 25, 26}) {
        const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, Model(id, 12, 1, 12), kPageWidth, kPageHeight);
        ASSERT_TRUE(plan.valid);
        EXPECT_EQ(plan.columns, id <= 24 ? 20 : 18);
        ASSERT_EQ(plan.keys.size(), 12u);
        EXPECT_EQ(plan.captions.size(), id <= 24 ? 6u : 4u);
        const int pitch = plan.keySize + 2;
        // One caption key and a gap of 15 come before the first programmable key.
        EXPECT_EQ(plan.keys[0].rect.x, 15 + pitch + 15);
        // The fourth and fifth keys belong to different groups, so the same extra 15 lies between
        // them; the fifth and sixth are a plain pitch apart.
        EXPECT_EQ(plan.keys[4].rect.x - plan.keys[3].rect.x, pitch + 15);
        EXPECT_EQ(plan.keys[5].rect.x - plan.keys[4].rect.x, pitch);
        for (const GridButton& key : plan.keys) EXPECT_EQ(key.rect.y, 64);
        // No caption key covers a programmable one.
        for (const CaptionKey& caption : plan.captions) {
            for (const GridButton& key : plan.keys) {
                // Compares only the horizontal extents: keys that share no x range can't overlap,
                // whatever their heights.
                const bool apart = caption.rect.x + caption.rect.width <= key.rect.x ||
                                   key.rect.x + key.rect.width <= caption.rect.x;
                EXPECT_TRUE(apart) << "model " << id << " caption at " << caption.rect.x;
            }
        }
    }
    EXPECT_EQ(KeyTipText(Model(23, 12, 1, 12), 11, u"[L 2]"), u"(F12)   [L 2]");
}

TEST(KeyGridTest, KeylockColumnHasAButtonAndLabelPerPosition) {
    KeyGridModel model = Model(17, 112, 8, 14);
    model.keylockCount = 7;
    model.hasKeylock = true;
    const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keylock, model, kPageWidth, kPageHeight);
    ASSERT_EQ(plan.keys.size(), 7u);
    ASSERT_EQ(plan.keylockLabels.size(), 7u);
    EXPECT_EQ(plan.keys[2].rect.x, 220);
    // The label starts 10 above the middle of its key, which keeps the two level whatever the key
    // size is.
    EXPECT_EQ(plan.keylockLabels[2].y + 10, plan.keys[2].rect.y + plan.keySize / 2);
    EXPECT_EQ(KeylockTipText(2, u"Layer 2"), u"(3,1)   Layer 2");
    // The flag alone decides: the count is still 7 here, yet no button may be planned.
    model.hasKeylock = false;
    EXPECT_TRUE(PlanKeyGrid(KeyPageMode::Keylock, model, kPageWidth, kPageHeight).keys.empty());
}

TEST(KeyGridTest, OddCountsNeverLeaveTheArrays) {
    struct Case {
        KeyGridModel model;
        bool valid;
    };
    // A zero in any count makes the keyboard plan invalid. Counts that are too large still give a
    // valid plan, but its keys must stay within the limits checked below.
    const Case cases[] = {
        {Model(3, 0, 8, 8), false},
        {Model(3, 64, 0, 8), false},
        {Model(3, 64, 8, 0), false},
        {Model(3, 255, 7, 255), true},
        {Model(3, 255, 1, 1), true},
        {{17, 112, 8, 14, 200, true}, true},
    };
    for (const Case& c : cases) {
        for (KeyPageMode mode : {KeyPageMode::Keyboard, KeyPageMode::Keylock}) {
            const KeyGridPlan plan = PlanKeyGrid(mode, c.model, kPageWidth, kPageHeight);
            std::set<int> slots;
            for (const GridButton& key : plan.keys) {
                EXPECT_GE(key.index, 0);
                EXPECT_LT(key.index, kMaxKeyButtons);
                EXPECT_GE(key.rect.width, 1);
                if (mode == KeyPageMode::Keyboard) {
                    const int slot = KeyTableIndex(c.model, key.index);
                    EXPECT_GE(slot, 0);
                    // insert reports false for a slot seen before. Two buttons with one slot would
                    // overwrite each other's key.
                    EXPECT_TRUE(slots.insert(slot).second) << "two buttons edit slot " << slot;
                } else {
                    // A keylock count of 200 must still give no index above 6.
                    EXPECT_LT(key.index, 7);
                }
            }
            if (mode == KeyPageMode::Keyboard) {
                EXPECT_EQ(plan.valid, c.valid);
            }
        }
    }
}

TEST(KeyGridTest, LabelsAreCutAtTenCharacters) {
    EXPECT_EQ(KeyLabelText(u"123456789"), u"123456789");
    // Ten characters already get the dots, though nothing is lost; only nine or fewer stay as they
    // are. Spaces count too, so "A B C D E " is the ten kept below.
    EXPECT_EQ(KeyLabelText(u"1234567890"), u"1234567890...");
    EXPECT_EQ(KeyLabelText(u"A B C D E F G "), u"A B C D E ...");
    EXPECT_EQ(KeyLabelText(u""), u"");
}

TEST(KeyGridTest, CommonSoundLevelNeedsEveryKeyAlike) {
    // The three bytes differ only in their upper bits, which are left out of the comparison, so
    // the common level is 2. Different levels, or no keys at all, give -1.
    EXPECT_EQ(CommonSoundLevel({0x02, 0x82, 0x42}), 2);
    EXPECT_EQ(CommonSoundLevel({0x02, 0x03}), -1);
    EXPECT_EQ(CommonSoundLevel({}), -1);
}

}  // namespace
}  // namespace korvel::editor
