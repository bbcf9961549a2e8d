#include "EscapedText.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

TEST(EscapeControlCharacters, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
    // Some literals are split, as in "\x9b" "2J", because a hex escape swallows the hex digits
    // after it. The zero-byte row passes its length, or the text would end at the zero. In the cut
    // sequence e2 wants three bytes and finds two, so it is escaped alone and 82 is then judged
    // afresh as a lead.
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain text and a path", "C:\\keys\\till.json", "C:\\keys\\till.json"},
        {"escape sequence", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line breaks, tab and bell", "\r\n\t\x07", "\\x0d\\x0a\\x09\\x07"},
        {"zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"delete", "\x7f", "\\x7f"},
        {"letters of other scripts", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"first character after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
        // clang-format off
        {"C1 control sequence introducer", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"C1 control as a lone byte", "\x9b" "2J", "\\x9b2J"},
        {"cut sequence", "\xe2\x82", "\\xe2\\x82"},
        {"lead without its continuation", "\xc3" "a", "\\xc3a"},
        // clang-format on
        {"too long form of a slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"too long form of a three-byte character", "\xe0\x80\x9b", "\\xe0\\x80\\x9b"},
        {"UTF-16 surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"last character", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EscapeControlCharacters(c.text), c.shown);
    }
}

}  // namespace
}  // namespace korvel
