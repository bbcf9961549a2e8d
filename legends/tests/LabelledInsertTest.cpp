// Inserts of keys with a label: the label large and centred, the function
// small beneath it or left out.
#include <gtest/gtest.h>

#include <memory>

#include "LegendSheet.h"
#include "ModelCatalogue.h"
#include "TextUtf16.h"

namespace korvel::legends {
namespace {

std::unique_ptr<CDevConfig> Rowan() {
    // Static, so the catalogue is built once, on first use, and outlives the images made from its
    // models.
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(18));
}

// The cap of layer 1 (the sheets here print that layer only).
const SheetCap& CapOf(const LegendSheet& sheet, SheetCapKind kind, int index) {
    for (const SheetPage& page : sheet.pages) {
        for (const SheetCap& cap : page.caps) {
            // Keys and keylock positions both count from 0, so the index alone would not tell them
            // apart.
            if (cap.kind == kind && cap.index == index) return cap;
        }
    }
    // The failure is recorded without stopping the test; the first cap is then returned because a
    // reference needs something to refer to. The result points into the sheet, which must stay
    // alive while it is used.
    ADD_FAILURE() << "no cap " << index;
    return sheet.pages.at(0).caps.at(0);
}

// On an insert with both, the label's lines are not faint and the function's are, so the flag
// picks one or the other.
std::vector<std::string> Texts(const SheetCap& cap, bool faint) {
    std::vector<std::string> texts;
    for (const SheetText& line : cap.lines) {
        if (line.faint == faint) texts.push_back(ToUtf8(line.text));
    }
    return texts;
}

// Sets up one image with the combinations the tests compare: slot 0 has a label and a function,
// slot 8 only a function, slot 16 only a label, and keylock position 1 both. Tests may change the
// options before they call Build.
class LabelledInsertTest : public ::testing::Test {
protected:
    void SetUp() override {
        EncodeKeyFunction(KeyFunction::Keys({225, 4}), RecordKind::Key, *image->GetKeyRecord(0, 0));
        EncodeKeyFunction(KeyFunction::Keys({5}), RecordKind::Key, *image->GetKeyRecord(0, 8));
        EncodeKeyFunction(KeyFunction::Lock(), RecordKind::Keylock, *image->GetKeylockRecord(1, nullptr, 0));
        options.layers = {0};
        // The label holds a line break, which must start a new line, and a control character,
        // which must appear spelled out as \x1b.
        options.labels.Set({RecordKind::Key, 0, 0}, "Coffee\nL\x1b");
        options.labels.Set({RecordKind::Key, 0, 16}, "Dept 4");  // a label on a key without a function
        options.labels.Set({RecordKind::Keylock, 0, 1}, "Manager");
    }

    LegendSheet Build() {
        LegendSheet sheet;
        EXPECT_EQ(BuildLegendSheet(*image, options, sheet).status, LegendStatus::Ok);
        return sheet;
    }

    std::unique_ptr<CDevConfig> image = Rowan();
    LegendOptions options;
};

TEST_F(LabelledInsertTest, TheLabelStandsLargeAndCentredAboveTheSmallFunction) {
    const LegendSheet sheet = Build();
    const SheetCap& cap = CapOf(sheet, SheetCapKind::Key, 0);
    EXPECT_EQ(Texts(cap, false), (std::vector<std::string>{"Coffee", "L\\x1b"}));
    const std::vector<std::string> function = Texts(cap, true);
    ASSERT_FALSE(function.empty());
    // The full text puts the label on one line and adds the function in brackets, with the
    // function's own lines joined by blanks.
    EXPECT_EQ(
        ToUtf8(cap.fullText), "Coffee L\\x1b (" + [&] {
            std::string all;
            for (const std::string& line : function) all += (all.empty() ? "" : " ") + line;
            return all;
        }() + ")");
    const SheetText& label = cap.lines.front();
    const SheetText& small = cap.lines.back();
    EXPECT_GT(label.size, 1.5 * small.size);
    // Heights grow downwards, and lines[1] is the second and last line of the label.
    EXPECT_GT(small.y, cap.lines[1].y) << "the function stands beneath the label";
    for (const SheetText& line : cap.lines) {
        EXPECT_EQ(line.anchor, TextAnchor::Middle);
        EXPECT_DOUBLE_EQ(line.x, cap.x + cap.size / 2);
        // y is the baseline, so y less the font size stands for the top of the line.
        EXPECT_GT(line.y - line.size, cap.y);
        EXPECT_LT(line.y, cap.y + cap.size);
    }
    EXPECT_FALSE(cap.shortened);
}

TEST_F(LabelledInsertTest, KeysAndKeylockPositionsWithoutAFunctionOrLabelAreAsBefore) {
    const LegendSheet sheet = Build();
    const SheetCap& plain = CapOf(sheet, SheetCapKind::Key, 8);
    LegendOptions unlabelled = options;
    unlabelled.labels = {};
    LegendSheet before;
    ASSERT_EQ(BuildLegendSheet(*image, unlabelled, before).status, LegendStatus::Ok);
    const SheetCap& reference = CapOf(before, SheetCapKind::Key, 8);
    // Stops the test on a mismatch before lines[0] is read from both caps.
    ASSERT_EQ(plain.lines.size(), reference.lines.size());
    EXPECT_EQ(ToUtf8(plain.lines[0].text), ToUtf8(reference.lines[0].text));
    EXPECT_DOUBLE_EQ(plain.lines[0].size, reference.lines[0].size);
    // A function without a label keeps the normal look; it turns faint only beneath a label.
    EXPECT_FALSE(plain.lines[0].faint);

    const SheetCap& onlyLabel = CapOf(sheet, SheetCapKind::Key, 16);
    EXPECT_EQ(Texts(onlyLabel, false), (std::vector<std::string>{"Dept 4"}));
    EXPECT_TRUE(Texts(onlyLabel, true).empty());
    EXPECT_EQ(Texts(CapOf(sheet, SheetCapKind::Keylock, 1), false), (std::vector<std::string>{"Manager"}));
}

TEST_F(LabelledInsertTest, WithoutFunctionsTheLabelTakesTheWholeInsert) {
    const LegendSheet withFunctions = Build();
    options.showFunctions = false;
    const LegendSheet labelsOnly = Build();
    const SheetCap& cap = CapOf(labelsOnly, SheetCapKind::Key, 0);
    EXPECT_EQ(Texts(cap, false), (std::vector<std::string>{"Coffee", "L\\x1b"}));
    EXPECT_TRUE(Texts(cap, true).empty());
    EXPECT_EQ(ToUtf8(cap.fullText), "Coffee L\\x1b");
    // The label may grow into the room the function leaves, but must not become smaller.
    EXPECT_GE(cap.lines[0].size, CapOf(withFunctions, SheetCapKind::Key, 0).lines[0].size);
    // Unlabelled keys still say what they do.
    EXPECT_FALSE(CapOf(labelsOnly, SheetCapKind::Key, 8).lines.empty());
}

TEST_F(LabelledInsertTest, ALongestLabelOnTheSmallestInsertStaysInsideAndIsListedInFull) {
    options.insertMm = kSmallestInsertMm;
    // One millimetre more than the insert is the smallest pitch the options accept.
    options.pitchMm = kSmallestInsertMm + 1;
    // Twenty W measure 18.88 em, far too wide for one line here.
    options.labels.Set({RecordKind::Key, 0, 0}, "WWWWWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWWWWWW");
    const LegendSheet sheet = Build();
    const SheetCap& cap = CapOf(sheet, SheetCapKind::Key, 0);
    EXPECT_FALSE(Texts(cap, false).empty());
    for (const SheetText& line : cap.lines) EXPECT_LE(line.width, cap.size);
    EXPECT_TRUE(cap.shortened);
    bool listed = false;
    // The page texts do not include the lines on the caps, so a match must come from the list of
    // notes. Ten of the twenty W are enough, which leaves room for a note broken over lines.
    for (const SheetText& text : sheet.pages[0].texts)
        listed |= ToUtf8(text.text).find("WWWWWWWWWW") != std::string::npos;
    EXPECT_TRUE(listed) << "the shortened label is listed below the keys";
}

}  // namespace
}  // namespace korvel::legends
