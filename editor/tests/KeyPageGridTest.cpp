// Grid geometry of the key pages, key table slots, labels and tooltips.
#include <gtest/gtest.h>

#include <set>

#include "KeyPageGrid.h"

namespace korvel::editor {
namespace {

// The page at 96 DPI. Tests that pass no DPI plan at this size, and the scaling test multiplies it
// up.
constexpr int kPageWidth = 760;
constexpr int kPageHeight = 380;

// The last two fields, keylock count and keylock flag, are left at 0 and false.
KeyGridModel Model(int id, int keys, int rows, int columns) { return {id, keys, rows, columns, 0, false}; }

// Returns null for an index the plan doesn't hold. Several tests dereference the result directly,
// so they rely on the key count having been checked.
const GridButton* Find(const KeyGridPlan& plan, int index) {
    for (const GridButton& key : plan.keys) {
        if (key.index == index) return &key;
    }
    return nullptr;
}

TEST(KeyPageGridTest, KeyTableSlotsSkipTheUnusedRowsOfShortColumns) {
    const KeyGridModel sevenRows = Model(3, 56, 7, 8);
    EXPECT_EQ(KeyTableIndex(sevenRows, 6), 6);
    // A seven-row column leaves its eighth slot unused: indexes 0 to 6 take slots 0 to 6, slot 7
    // is skipped, and index 7 gets slot 8.
    EXPECT_EQ(KeyTableIndex(sevenRows, 7), 8);
    EXPECT_EQ(KeyTableIndex(sevenRows, 14), 16);
    const KeyGridModel tenRows = Model(7, 100, 10, 10);
    // With ten rows no slots are skipped, so index and slot are the same.
    EXPECT_EQ(KeyTableIndex(tenRows, 99), 99);
    const KeyGridModel eightRows = Model(17, 112, 8, 14);
    EXPECT_EQ(KeyTableIndex(eightRows, 111), 111);
    // Nothing past the table, whatever the counts say.
    EXPECT_EQ(KeyTableIndex(sevenRows, 127), -1);
    EXPECT_EQ(KeyTableIndex(eightRows, 128), -1);
    EXPECT_EQ(KeyTableIndex(eightRows, -1), -1);
    EXPECT_EQ(KeyTableIndex(Model(3, 10, 0, 0), 5), 5);
}

TEST(KeyPageGridTest, GeneralLayoutNumbersColumnByColumn) {
    const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, Model(3, 56, 7, 8), kPageWidth, kPageHeight);
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.keys.size(), 56u);
    // The key size is taken from the plan, so the checks hold for whatever size the page allows.
    const int pitch = plan.keySize + 2;
    const GridButton* seventh = Find(plan, 7);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(seventh->rect, (GridRect{15 + pitch, 53, plan.keySize, plan.keySize}));
    // The seventh row lies six pitches below the first at y 53.
    EXPECT_EQ(Find(plan, 6)->rect.y, 53 + 6 * pitch);
    EXPECT_EQ(plan.frame, (GridRect{10, 43, kPageWidth - 20, kPageHeight - 55}));
    // Every key lies inside the frame.
    for (const GridButton& key : plan.keys) {
        EXPECT_LE(key.rect.x + key.rect.width, plan.frame.x + plan.frame.width);
        EXPECT_LE(key.rect.y + key.rect.height, plan.frame.y + plan.frame.height);
    }
}

TEST(KeyPageGridTest, BottomRowIsDrawnOnTopFor112KeyModels) {
    const KeyGridModel model = Model(17, 112, 8, 14);
    const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, model, kPageWidth, kPageHeight);
    ASSERT_EQ(plan.keys.size(), 112u);
    const int pitch = plan.keySize + 2;
    // Only the drawing order changes: index 7 keeps its index, and so its table slot, while it
    // moves to the top.
    EXPECT_EQ(Find(plan, 7)->rect.y, 53);
    EXPECT_EQ(Find(plan, 0)->rect.y, 53 + pitch);
    EXPECT_EQ(Find(plan, 6)->rect.y, 53 + 7 * pitch);
    // ButtonPosition counts rows from 1 as they are drawn, so it agrees with the y values above.
    EXPECT_EQ(ButtonPosition(model, 7).row, 1);
    EXPECT_EQ(ButtonPosition(model, 0).row, 2);
    EXPECT_EQ(KeyTipText(model, 15, u"A "), u"(1,2)   A");
}

TEST(KeyPageGridTest, FunctionKeyStripHasThreeGroupsAndCaptionKeys) {
    for (int id : {23, 24, 25, 26}) {
        const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keyboard, Model(id, 12, 1, 12), kPageWidth, kPageHeight);
        ASSERT_TRUE(plan.valid);
        EXPECT_EQ(plan.columns, id <= 24 ? 20 : 18);
        ASSERT_EQ(plan.keys.size(), 12u);
        EXPECT_EQ(plan.captions.size(), id <= 24 ? 6u : 4u);
        const int pitch = plan.keySize + 2;
        EXPECT_EQ(plan.keys[0].rect.x, 15 + pitch + 15);
        EXPECT_EQ(plan.keys[4].rect.x - plan.keys[3].rect.x, pitch + 15);
        EXPECT_EQ(plan.keys[5].rect.x - plan.keys[4].rect.x, pitch);
        for (const GridButton& key : plan.keys) EXPECT_EQ(key.rect.y, 64);
        // No caption key covers a programmable one.
        for (const CaptionKey& caption : plan.captions) {
            for (const GridButton& key : plan.keys) {
                const bool apart =
                    caption.rect.x + caption.rect.width <= key.rect.x || key.rect.x + key.rect.width <= caption.rect.x;
                EXPECT_TRUE(apart) << "model " << id << " caption at " << caption.rect.x;
            }
        }
    }
    EXPECT_EQ(KeyTipText(Model(23, 12, 1, 12), 11, u"[L 2]"), u"(F12)   [L 2]");
}

TEST(KeyPageGridTest, KeylockColumnHasAButtonAndLabelPerPosition) {
    KeyGridModel model = Model(17, 112, 8, 14);
    // The count sets how many buttons there are, but they appear only if hasKeylock is set as
    // well; the end of the test clears the flag alone.
    model.keylockCount = 7;
    model.hasKeylock = true;
    const KeyGridPlan plan = PlanKeyGrid(KeyPageMode::Keylock, model, kPageWidth, kPageHeight);
    ASSERT_EQ(plan.keys.size(), 7u);
    ASSERT_EQ(plan.keylockLabels.size(), 7u);
    EXPECT_EQ(plan.keys[2].rect.x, 220);
    EXPECT_EQ(plan.keylockLabels[2].y + 10, plan.keys[2].rect.y + plan.keySize / 2);
    EXPECT_EQ(KeylockTipText(2, u"Layer 2"), u"(3,1)   Layer 2");
    model.hasKeylock = false;
    EXPECT_TRUE(PlanKeyGrid(KeyPageMode::Keylock, model, kPageWidth, kPageHeight).keys.empty());
}

TEST(KeyPageGridTest, OddCountsNeverLeaveTheArrays) {
    struct Case {
        KeyGridModel model;
        bool valid;
    };
    const Case cases[] = {
        {Model(3, 0, 8, 8), false},    {Model(3, 64, 0, 8), false}, {Model(3, 64, 8, 0), false},
        {Model(3, 255, 7, 255), true}, {Model(3, 255, 1, 1), true}, {{17, 112, 8, 14, 200, true}, true},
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
                    EXPECT_TRUE(slots.insert(slot).second) << "two buttons edit slot " << slot;
                } else {
                    EXPECT_LT(key.index, 7);
                }
            }
            if (mode == KeyPageMode::Keyboard) {
                EXPECT_EQ(plan.valid, c.valid);
            }
        }
    }
}

// At any scale the grid keeps inside its frame, the frame inside the page,
// and no two keys touch: every place is scaled from a 96-DPI plan.
TEST(KeyPageGridTest, ScaledGridsKeepTheirProportionsAndStayApart) {
    const struct {
        KeyPageMode mode;
        KeyGridModel model;
    } grids[] = {{KeyPageMode::Keyboard, Model(17, 112, 8, 14)},
                 {KeyPageMode::Keyboard, Model(3, 56, 7, 8)},
                 {KeyPageMode::Keyboard, Model(23, 12, 1, 12)},
                 {KeyPageMode::Keylock, {17, 112, 8, 14, 7, true}}};
    for (const auto& grid : grids) {
        const KeyGridPlan base = PlanKeyGrid(grid.mode, grid.model, kPageWidth, kPageHeight);
        for (int dpi : {96, 120, 144, 192}) {
            SCOPED_TRACE(::testing::Message() << "model " << grid.model.modelId << " at " << dpi);
            const int width = kPageWidth * dpi / 96;
            const int height = kPageHeight * dpi / 96;
            const KeyGridPlan plan = PlanKeyGrid(grid.mode, grid.model, width, height, dpi);
            ASSERT_EQ(plan.keys.size(), base.keys.size());
            EXPECT_NEAR(plan.keySize, base.keySize * dpi / 96, 1);
            EXPECT_LE(plan.frame.x + plan.frame.width, width);
            EXPECT_LE(plan.frame.y + plan.frame.height, height);
            for (std::size_t a = 0; a < plan.keys.size(); ++a) {
                const GridRect& key = plan.keys[a].rect;
                EXPECT_GE(key.x, plan.frame.x);
                EXPECT_GE(key.y, plan.frame.y);
                EXPECT_LE(key.x + key.width, plan.frame.x + plan.frame.width);
                EXPECT_LE(key.y + key.height, plan.frame.y + plan.frame.height);
                for (std::size_t b = a + 1; b < plan.keys.size(); ++b) {
                    const GridRect& other = plan.keys[b].rect;
                    const bool apart = key.x + key.width <= other.x || other.x + other.width <= key.x ||
                                       key.y + key.height <= other.y || other.y + other.height <= key.y;
                    EXPECT_TRUE(apart) << "keys " << plan.keys[a].index << " and " << plan.keys[b].index;
                }
            }
        }
    }
    // A page no larger than at 96 DPI but shown at 192 gets half-size keys
    // drawn at twice the pixels: the same keys, not cut off.
    const KeyGridPlan squeezed =
        PlanKeyGrid(KeyPageMode::Keyboard, Model(17, 112, 8, 14), kPageWidth, kPageHeight, 192);
    EXPECT_EQ(squeezed.keys.size(), 112u);
    EXPECT_LE(squeezed.frame.x + squeezed.frame.width, kPageWidth);
}

// Arrow keys follow the keys as drawn: on a 112-key model the bottom row
// (row 8) is drawn on top, so Up from row 1 reaches it and Down from it
// reaches row 1 again.
TEST(KeyPageGridTest, StepsFollowTheKeysAsDrawn) {
    // The table below holds pointers to these three plans, so they must stay alive until its loop
    // has run.
    const KeyGridPlan general = PlanKeyGrid(KeyPageMode::Keyboard, Model(3, 56, 7, 8), kPageWidth, kPageHeight);
    const KeyGridPlan onTop = PlanKeyGrid(KeyPageMode::Keyboard, Model(17, 112, 8, 14), kPageWidth, kPageHeight);
    const KeyGridPlan strip = PlanKeyGrid(KeyPageMode::Keyboard, Model(23, 12, 1, 12), kPageWidth, kPageHeight);
    const struct {
        const KeyGridPlan* plan;
        int from;
        KeyStep step;
        // At an edge the step returns the key it started from; -1 is kept for a start that isn't
        // in the grid. In the seven-row model index 8 is column 1, row 1, so RowEnd leads to 7 * 7
        // + 1 = 50 and RowStart from there to 1. With eight rows, RowEnd from index 7 leads to 13
        // * 8 + 7 = 111.
        int reached;
    } cases[] = {
        // General: index = column * 7 + row.
        {&general, 0, KeyStep::Right, 7},
        {&general, 0, KeyStep::Down, 1},
        {&general, 0, KeyStep::Left, 0},
        {&general, 0, KeyStep::Up, 0},
        {&general, 8, KeyStep::Up, 7},
        {&general, 8, KeyStep::RowEnd, 50},
        {&general, 50, KeyStep::RowStart, 1},
        {&general, 55, KeyStep::Down, 55},
        {&general, 55, KeyStep::Right, 55},
        // Bottom row on top: index 7 (row 8) is drawn above index 0 (row 1).
        {&onTop, 0, KeyStep::Up, 7},
        {&onTop, 7, KeyStep::Down, 0},
        {&onTop, 7, KeyStep::Up, 7},
        {&onTop, 6, KeyStep::Down, 6},
        {&onTop, 7, KeyStep::Right, 15},
        {&onTop, 7, KeyStep::RowEnd, 111},
        // The function-key strip: F4 to F5 across the gap between groups.
        {&strip, 3, KeyStep::Right, 4},
        {&strip, 0, KeyStep::RowEnd, 11},
        // Not a key of the grid.
        {&general, 200, KeyStep::Right, -1},
    };
    for (const auto& c : cases) {
        // StepKey gets only the list of keys, so neighbours have to be found from the keys
        // themselves and not from the model's rows and columns.
        EXPECT_EQ(StepKey(c.plan->keys, c.from, c.step), c.reached)
            << "from " << c.from << " step " << static_cast<int>(c.step);
    }
    EXPECT_EQ(FirstKeyInReadingOrder(general.keys), 0);
    // The first key is the one drawn at the top left, which on this model is index 7 and not 0.
    EXPECT_EQ(FirstKeyInReadingOrder(onTop.keys), 7);
    // An empty grid has no first key, and -1 says so.
    EXPECT_EQ(FirstKeyInReadingOrder({}), -1);
}

TEST(KeyPageGridTest, KeyPlaceFillsLayerRowAndColumnInOrder) {
    // Each %d takes the next of layer, row and column from left to right, whatever words surround
    // it, so "row %d" alone shows the layer, 2. Once the three are used up, a further %d stays as
    // text, and so do %s, %n and a lone percent sign. A translated pattern therefore can't be
    // handed to a printf-style function.
    const struct {
        std::u16string pattern;
        std::u16string text;
    } cases[] = {
        {u"Layer %d, row %d, column %d", u"Layer 2, row 7, column 14"},
        {u"%d/%d/%d", u"2/7/14"},
        // A translation with fewer, more or other markers never reads past
        // the three numbers.
        {u"row %d", u"row 2"},
        {u"%d %d %d %d %s %n", u"2 7 14 %d %s %n"},
        {u"100%", u"100%"},
        {u"%", u"%"},
        {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyPlaceText(c.pattern, 2, 7, 14), c.text);
}

TEST(KeyPageGridTest, LabelsAreCutAtTenCharacters) {
    // Nine characters are the longest label shown without dots.
    EXPECT_EQ(KeyLabelText(u"123456789"), u"123456789");
    // The limit is reached at ten characters, so the dots appear although the whole text is still
    // there.
    EXPECT_EQ(KeyLabelText(u"1234567890"), u"1234567890...");
    EXPECT_EQ(KeyLabelText(u"A B C D E F G "), u"A B C D E ...");
    EXPECT_EQ(KeyLabelText(u""), u"");
}

TEST(KeyPageGridTest, CommonSoundLevelNeedsEveryKeyAlike) {
    // 0x82 and 0x42 are 0x02 with one upper bit added; such bits don't count as a different level.
    EXPECT_EQ(CommonSoundLevel({0x02, 0x82, 0x42}), 2);
    EXPECT_EQ(CommonSoundLevel({0x02, 0x03}), -1);
    // With no keys there is no common level, so the answer is the same -1 as for mixed levels.
    EXPECT_EQ(CommonSoundLevel({}), -1);
}

}  // namespace
}  // namespace korvel::editor
