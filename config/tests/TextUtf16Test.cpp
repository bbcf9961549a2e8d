#include "TextUtf16.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(TrimWhiteSpace, BothEndsOnly) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"  Alder (USB)", u"Alder (USB)"},
        {u"\t Alder (USB) \r\n", u"Alder (USB)"},
        {u"a  b", u"a  b"},
        {u"   ", u""},
        {u"", u""},
        {u"\u00A0x", u"\u00A0x"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimWhiteSpace(text), trimmed);
}

TEST(Utf8, RoundTripsAndReplacesBrokenText) {
    const std::u16string text = u"\u00DF \u011F \u20AC \U0001F600 x";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(u"\u00BD"), "\xC2\xBD");
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t{0xD800}) + u"a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(FromUtf8("\xE2\x82"), u"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace korvel
