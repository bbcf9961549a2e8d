#include "KeyPageLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvel::editor {
namespace {

// A key's label is filed under its table index, not its button number, so the expected place goes
// through KeyTableIndex. A keylock position is filed under its own number.
TEST(KeyPageLabels, AButtonEditsTheLabelOfItsRecord) {
    KeyGridModel model;
    model.modelId = 0;
    model.keyCount = 40;
    model.keyRows = 5;
    model.keyColumns = 8;
    const auto key = ButtonLabelPlace(KeyPageMode::Keyboard, model, 2, 9);
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, (LabelPlace{RecordKind::Key, 2, KeyTableIndex(model, 9)}));
    EXPECT_EQ(ButtonLabelPlace(KeyPageMode::Keylock, model, 0, 3), (LabelPlace{RecordKind::Keylock, 0, 3}));

    struct Case {
        const char* name;
        KeyPageMode mode;
        int layer;
        int index;
    };
    // Each case has one value just outside its range and the others valid, so a missing bounds
    // check shows under its own name. Layers count from 0 here, so the case named layer 5 passes
    // 4.
    const Case outside[] = {
        {"no button", KeyPageMode::Keyboard, 0, -1},
        {"past the buttons", KeyPageMode::Keyboard, 0, kMaxKeyButtons},
        {"layer 5", KeyPageMode::Keyboard, 4, 0},
        {"keylock position 8", KeyPageMode::Keylock, 0, kKeylockPositionCount},
        {"keylock set -1", KeyPageMode::Keylock, -1, 0},
    };
    for (const Case& c : outside) EXPECT_EQ(ButtonLabelPlace(c.mode, model, c.layer, c.index), std::nullopt) << c.name;
}

TEST(KeyPageLabels, AKeylockPositionsLabelGoesToEverySetAKeysToItsLayerOnly) {
    KeyGridModel model;
    model.keyCount = 40;
    model.keyRows = 5;
    model.keyColumns = 8;
    KeyLabels labels;
    const std::optional<LabelPlace> position = ButtonLabelPlace(KeyPageMode::Keylock, model, 0, 2);
    ASSERT_TRUE(position);
    SetRecordLabel(labels, *position, "Manager");
    for (int set = 0; set < kKeylockSetCount; ++set) {
        EXPECT_EQ(labels.Get({RecordKind::Keylock, set, 2}), "Manager") << set;
    }
    const std::optional<LabelPlace> key = ButtonLabelPlace(KeyPageMode::Keyboard, model, 1, 3);
    ASSERT_TRUE(key);
    SetRecordLabel(labels, *key, "VOID");
    EXPECT_EQ(labels.All().size(), static_cast<std::size_t>(kKeylockSetCount) + 1);
    EXPECT_EQ(labels.Get({RecordKind::Key, 1, KeyTableIndex(model, 3)}), "VOID");

    SetRecordLabel(labels, *position, "");
    EXPECT_EQ(labels.All().size(), 1u);
}

TEST(KeyPageLabels, TheButtonShowsTheWholeLabelOrTheShortFunction) {
    // Without a label the caption is the function text as KeyLabelText shortens it. Comparing with
    // that function keeps this test valid when the short form changes.
    EXPECT_EQ(KeyButtonCaption("", u"ShiftDn a ShiftUp"), KeyLabelText(u"ShiftDn a ShiftUp"));
    // With a label the function text is not shown at all, and the stored line feed becomes the CR
    // LF pair in the caption.
    EXPECT_EQ(KeyButtonCaption("Coffee large\nto go", u"F12 0 0"), u"Coffee large\r\nto go");
    // A control character cannot reach the button as it is.
    EXPECT_EQ(KeyButtonCaption("A\tB", u"a"), u"A\\x09B");
}

// A font whose characters are each 0.6 of its size wide and whose lines are
// 1.2 of it high: wider than the sheets' estimate of capitals.
TextExtent WideFont(const std::vector<std::u16string>& lines, int fontPx) {
    std::size_t longest = 0;
    for (const std::u16string& line : lines) longest = std::max(longest, line.size());
    return {static_cast<int>(longest * fontPx * 6 / 10), static_cast<int>(lines.size() * fontPx * 12 / 10)};
}

// Every label the tool accepts shows whole on any key, set smaller until
// the font it is drawn in fits; never an ellipsis in place of a line.
TEST(KeyPageLabels, AKeyShowsBothLinesOfItsLabelSetSmallerUntilTheyFit) {
    const std::string wide(20, 'W');
    struct Case {
        const char* name;
        std::string label;
        int width, height, fontPx;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        // clang-format off
        {"fits at the key font", "TOTAL", 100, 40, 13, {u"TOTAL"}},
        {"a keylock key", "Manager", 30, 20, 13, {u"Manager"}},
        {"two lines of 20", "MANAGER OVERRIDE\n12345678901234567890", 40, 36, 13,
         {u"MANAGER OVERRIDE", u"12345678901234567890"}},
        {"20 wide characters twice", wide + "\n" + wide, 40, 36, 13,
         {std::u16string(20, u'W'), std::u16string(20, u'W')}},
        {"a large key at 192 DPI", "SUB\nTOTAL", 120, 110, 26, {u"SUB", u"TOTAL"}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeyFaceLabel face = FitLabelOnKey(c.label, c.width, c.height, c.fontPx, WideFont);
        EXPECT_EQ(face.lines, c.lines);
        ASSERT_GE(face.fontPx, 1);
        EXPECT_LE(face.fontPx, c.fontPx);
        const TextExtent extent = WideFont(face.lines, face.fontPx);
        if (face.fontPx > 1) {
            EXPECT_LE(extent.width, c.width);
            EXPECT_LE(extent.height, c.height);
        }
        if (face.fontPx < c.fontPx) {
            const TextExtent larger = WideFont(face.lines, face.fontPx + 1);
            EXPECT_TRUE(larger.width > c.width || larger.height > c.height) << "the largest size that fits";
        }
    }
    EXPECT_EQ(FitLabelOnKey("TOTAL", 100, 40, 13, WideFont).fontPx, 13);

    // A function breaks at blanks and gets smaller only where a word is
    // wider than the key, never cut at its edges.
    const KeyFaceLabel shift = FitFunctionOnKey(u"ShiftDn h ...", 40, 40, 13, WideFont);
    EXPECT_EQ(shift.lines, (std::vector<std::u16string>{u"ShiftDn", u"h ..."}));
    EXPECT_LE(WideFont(shift.lines, shift.fontPx).width, 40);
    EXPECT_GT(WideFont(shift.lines, shift.fontPx + 1).width, 40);
    EXPECT_EQ(FitFunctionOnKey(u"OPOS 37", 40, 40, 13, WideFont).fontPx, 13);
    EXPECT_TRUE(FitLabelOnKey("", 100, 40, 13, WideFont).lines.empty());
}

TEST(KeyPageLabels, TheTipPutsTheLabelBeforePlaceAndFunction) {
    EXPECT_EQ(KeyTipWithLabel("", u"(3,5)   Enter"), u"(3,5)   Enter");
    EXPECT_EQ(KeyTipWithLabel("TOTAL", u"(3,5)   Enter"), u"\"TOTAL\"   (3,5)   Enter");
    // The tip keeps the label's lines apart, as the key shows them.
    EXPECT_EQ(KeyTipWithLabel("SUB\nTOTAL", u"(3,5)   Enter"), u"\"SUB\r\nTOTAL\"   (3,5)   Enter");
}

TEST(KeyPageLabels, TheLabelFieldGivesTheLabelItsTextStandsFor) {
    std::string twentyAccents;
    // This letter takes two bytes in UTF-8, so the 20 characters make 40 bytes. The case using it
    // proves that the limit counts characters and not bytes.
    for (int i = 0; i < 20; ++i) twentyAccents += "\xC3\x89";  // É
    struct Case {
        const char* name;
        std::u16string text;
        // The label the field was filled from. When the text still equals its display form, this
        // label is returned as it is, so a tab survives although the field shows it as an escape.
        std::string shown;
        std::string label;
        // True when the text must be rejected: more than two lines, or more than 20 characters.
        bool refused;
    };
    const Case cases[] = {
        {"a word", u"TOTAL", "", "TOTAL", false},
        {"two lines", u"No\r\nSale", "", "No\nSale", false},
        {"breaks at the end go", u"CASH\r\n\r\n", "", "CASH", false},
        {"emptied: no label", u"", "VOID", "", false},
        {"left as shown keeps a tab, not its escape", LabelDisplayText("A\tB"), "A\tB", "A\tB", false},
        {"an edited escape is taken as typed", u"A\\x09B!", "A\tB", "A\\x09B!", false},
        {"20 characters beyond ASCII", std::u16string(20, u'\u00C9'), "", twentyAccents, false},
        {"three lines", u"1\r\n2\r\n3", "", "", true},
        {"21 characters", u"ABCDEFGHIJKLMNOPQRSTU", "", "", true},
    };
    for (const Case& c : cases) {
        const LabelFieldValue value = LabelFromField(c.text, c.shown);
        // A refusal is reported by a non-empty error text. The label is compared for accepted
        // texts only, since a refused one has no agreed value.
        EXPECT_EQ(!value.error.empty(), c.refused) << c.name << ": " << value.error;
        if (!c.refused) {
            EXPECT_EQ(value.label, c.label) << c.name;
        }
    }
}

TEST(KeyPageLabels, TheAccessibleNameSaysPlaceThenLabelThenFunction) {
    struct Case {
        const char* label;
        const char16_t* function;
        const char16_t* name;
    };
    // Blanks around the function are trimmed first, so " a " gives (a). The function stands in
    // parentheses only after a label; without one it follows a colon, and with neither the place
    // stands alone without a trailing colon.
    const Case cases[] = {
        {"", u"a b c", u"Layer 1, row 2, column 5: a b c"},
        {"", u"a b c ", u"Layer 1, row 2, column 5: a b c"},  // as a key's long text ends
        {"TOTAL", u" a ", u"Layer 1, row 2, column 5: TOTAL (a)"},
        {"TOTAL", u"a b c", u"Layer 1, row 2, column 5: TOTAL (a b c)"},
        {"SUB\nTOTAL", u"Enter", u"Layer 1, row 2, column 5: SUB TOTAL (Enter)"},
        {"TOTAL", u"", u"Layer 1, row 2, column 5: TOTAL"},
        {"", u"", u"Layer 1, row 2, column 5"},  // a key that does nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(KeyAccessibleName(u"Layer 1, row 2, column 5", c.label, c.function), c.name);
    }
}

TEST(KeyPageLabels, ACopiedLayerTakesTheKeyLabelsOfItsSource) {
    KeyLabels labels;
    labels.Set({RecordKind::Key, 0, 1}, "TOTAL");
    labels.Set({RecordKind::Key, 0, 7}, "CASH");
    labels.Set({RecordKind::Key, 1, 1}, "old total");
    // The source layer has no label in slot 50, so the copy must remove this one. Merging the two
    // layers would leave it behind.
    labels.Set({RecordKind::Key, 1, 50}, "gone");
    labels.Set({RecordKind::Key, 2, 50}, "other layer");
    // Its number equals the target layer's, but it is a keylock record. The copy has to look at
    // the record kind as well, or this label would be lost.
    labels.Set({RecordKind::Keylock, 1, 2}, "Manager");

    CopyLayerLabels(labels, 0, 1);

    KeyLabels expected;
    expected.Set({RecordKind::Key, 0, 1}, "TOTAL");
    expected.Set({RecordKind::Key, 0, 7}, "CASH");
    expected.Set({RecordKind::Key, 1, 1}, "TOTAL");
    expected.Set({RecordKind::Key, 1, 7}, "CASH");
    expected.Set({RecordKind::Key, 2, 50}, "other layer");
    expected.Set({RecordKind::Keylock, 1, 2}, "Manager");
    // Comparing the whole store also catches extra entries and changes to the source layer, which
    // single lookups would miss.
    EXPECT_EQ(labels, expected);
}

}  // namespace
}  // namespace korvel::editor
