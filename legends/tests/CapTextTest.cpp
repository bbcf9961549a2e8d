#include "CapText.h"

#include <gtest/gtest.h>

#include "TextMetrics.h"

namespace korvel::legends {
namespace {

constexpr CapTextBox kInsert{12.4, 12.4};  // a 14 mm insert less its padding

// What every fitted text must honour: no line wider than the box, no more
// lines than its height holds, every width as measured.
void ExpectWithinBox(const FittedCapText& fitted, const CapTextBox& box) {
    // The small allowance absorbs floating-point rounding when the lines fill the box exactly.
    EXPECT_LE(fitted.lines.size() * fitted.fontSize * kLineHeightEm, box.height + 1e-9);
    for (const FittedLine& line : fitted.lines) {
        EXPECT_LE(line.width, box.width + 1e-9);
        // The writers stretch a line to its stored width, so that width must be the measured ems
        // times the font size.
        EXPECT_DOUBLE_EQ(line.width, TextWidthEm(line.text) * fitted.fontSize);
        EXPECT_FALSE(line.text.empty());
    }
}

std::u16string Joined(const FittedCapText& fitted) {
    std::u16string all;
    for (const FittedLine& line : fitted.lines) all += (all.empty() ? u"" : u"|") + line.text;
    return all;
}

TEST(CapText, FitsWrapsAndShrinks) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string lines;  // joined with '|'
        double fontSize;
        bool shortened;
    };
    // The sizes follow from the widths: "TOTAL" is 3.223 em, or 10.3 mm at 3.2, while "Subtotal
    // Receipt" on one line would need 23.5 mm of the 12.4. Five W take 4.72 em, which is 12.27 mm
    // at 2.6 but 12.74 mm at 2.7.
    const Case cases[] = {
        {"empty", u"", u"", 0, false},
        {"only blanks", u"  \r\n ", u"", 0, false},
        {"one short word at the largest size", u"TOTAL", u"TOTAL", 3.2, false},
        {"blanks collapse", u"  No \t  Sale  ", u"No Sale", 3.2, false},
        {"caption line breaks stay", u"Scroll\r\nLock", u"Scroll|Lock", 3.2, false},
        {"two words wrap at the largest size", u"Subtotal Receipt", u"Subtotal|Receipt", 3.2, false},
        {"a word wider than the insert is broken", u"WWWWWWWWWWWWWWWWWWWW", u"WWWWW|WWWWW|WWWWW|WWWWW", 2.6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FittedCapText fitted = FitCapText(c.text, kInsert);
        EXPECT_EQ(Joined(fitted), c.lines);
        EXPECT_NEAR(fitted.fontSize, c.fontSize, 1e-9);
        EXPECT_EQ(fitted.shortened, c.shortened);
        ExpectWithinBox(fitted, kInsert);
    }
}

TEST(CapText, ShrinksTheFontBeforeItShortens) {
    // Eight words of a sequence: too many lines at 3.2 mm, all of them at a smaller size.
    const std::u16string text = u"LeftShift a LeftShift b c d Enter Tab";
    const FittedCapText fitted = FitCapText(text, kInsert);
    EXPECT_FALSE(fitted.shortened);
    EXPECT_LT(fitted.fontSize, 3.2);
    EXPECT_GE(fitted.fontSize, 1.6);
    ExpectWithinBox(fitted, kInsert);
    std::u16string words;
    // Joining the lines with blanks gives back the text only if no word was broken or lost.
    for (const FittedLine& line : fitted.lines) words += (words.empty() ? u"" : u" ") + line.text;
    EXPECT_EQ(words, text);
    // One size larger would not have held it.
    const double larger = fitted.fontSize + 0.1;
    // With the same value for both size limits the fit has no smaller size to turn to, so it must
    // shorten.
    const FittedCapText atLarger = FitCapText(text, CapTextBox{kInsert.width, kInsert.height, larger, larger});
    EXPECT_TRUE(atLarger.shortened);
}

TEST(CapText, TooLongAtTheSmallestSizeEndsInAnEllipsis) {
    std::u16string text;
    for (int n = 0; n < 29; ++n) text += u"PrintScreen ";
    const FittedCapText fitted = FitCapText(text, kInsert);
    EXPECT_TRUE(fitted.shortened);
    EXPECT_DOUBLE_EQ(fitted.fontSize, 1.6);
    ASSERT_FALSE(fitted.lines.empty());
    // The cast drops the fraction, leaving the number of whole lines the height holds; a shortened
    // text must use them all.
    EXPECT_EQ(static_cast<int>(fitted.lines.size()), static_cast<int>(kInsert.height / (1.6 * kLineHeightEm)));
    EXPECT_EQ(fitted.lines.back().text.back(), kEllipsis);
    // A cut after a whole word must also drop the blank behind it.
    EXPECT_NE(fitted.lines.back().text[fitted.lines.back().text.size() - 2], u' ');
    ExpectWithinBox(fitted, kInsert);
}

TEST(CapText, NeverSplitsASurrogatePair) {
    // Twenty characters outside the basic plane, each one em wide: broken
    // between pairs only, also where the ellipsis cuts.
    std::u16string text;
    for (int n = 0; n < 200; ++n) text += u"\U0001F600";
    // At a fixed 1.6 mm three characters take 4.8 mm of the 5 mm width, and a fourth would not
    // fit.
    const CapTextBox box{5, 5, 1.6, 1.6};
    const FittedCapText fitted = FitCapText(text, box);
    EXPECT_TRUE(fitted.shortened);
    for (const FittedLine& line : fitted.lines) {
        std::u16string_view body = line.text;
        if (body.back() == kEllipsis) body.remove_suffix(1);
        // A pair is two units, so an odd length would mean a split pair; stopping here also keeps
        // the steps of two below aligned.
        ASSERT_EQ(body.size() % 2, 0u);
        for (std::size_t at = 0; at < body.size(); at += 2) EXPECT_EQ(body.substr(at, 2), u"\U0001F600");
    }
    ExpectWithinBox(fitted, box);
}

// A word broken between characters, and the ellipsis's cut, keep each letter
// with its marks: "e" + U+0301 (acute), "Y" + U+0308 (diaeresis) + U+0323
// (dot below), and an emoji with a skin tone and a joined second one. Breaks
// once fell between a letter and its accent.
TEST(CapText, KeepsCombiningMarksWithTheirLetter) {
    const std::u16string clusters[] = {u"e\u0301", u"Y\u0308\u0323", u"\U0001F469\U0001F3FD\u200D\U0001F4BB"};
    for (const std::u16string& cluster : clusters) {
        std::u16string text;
        for (int n = 0; n < 40; ++n) text += cluster;
        for (const CapTextBox& box : {CapTextBox{12.4, 12.4}, CapTextBox{5, 5, 1.6, 1.6}}) {
            const FittedCapText fitted = FitCapText(text, box);
            ASSERT_FALSE(fitted.lines.empty());
            for (const FittedLine& line : fitted.lines) {
                std::u16string_view body = line.text;
                if (!body.empty() && body.back() == kEllipsis) body.remove_suffix(1);
                ASSERT_EQ(body.size() % cluster.size(), 0u) << "a cluster was cut";
                for (std::size_t at = 0; at < body.size(); at += cluster.size()) {
                    EXPECT_EQ(body.substr(at, cluster.size()), cluster);
                }
            }
        }
    }
}

TEST(TextMetrics, MeasuresAsciiByTheFaceAndOtherCharactersAsAnEm) {
    EXPECT_DOUBLE_EQ(TextWidthEm(u""), 0);
    EXPECT_DOUBLE_EQ(TextWidthEm(u"il"), 0.444);
    EXPECT_DOUBLE_EQ(TextWidthEm(u"W M"), 0.944 + 0.278 + 0.833);
    // The euro sign is one unit and the second character a surrogate pair, yet both count as one
    // em.
    EXPECT_DOUBLE_EQ(TextWidthEm(u"\u20AC\U0001F600"), 2.0);
}

}  // namespace
}  // namespace korvel::legends
