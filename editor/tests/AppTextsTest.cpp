/*
 * Checks the texts the editor builds for messages, the version lines, the window caption and the
 * log. The functions take plain values and return strings, so the tests need neither a window nor
 * a clock. The detail line from MessageBoxByIdDetail is passed on to ComposeMessageText.
 */
#include "AppTexts.h"

#include <gtest/gtest.h>

namespace korvel::editor {
namespace {

TEST(AppTexts, MessageTextKeepsTheLineBreakEvenWithoutDetail) {
    EXPECT_EQ(ComposeMessageText(u"Could not open the specified file.", 206, MessageBoxByIdDetail(u"", -1)),
              u"Could not open the specified file.\r\n");
    // Without a text for the id, the message reports the number itself, here 999.
    EXPECT_EQ(ComposeMessageText(std::nullopt, 999, u""), u"Message ID(999) not found error!!\r\n");
}

struct DetailCase {
    std::u16string_view detail;
    int code;
    std::u16string_view byIdLine;
    std::u16string_view showMessageLine;
};

TEST(AppTexts, DetailLinesWithAndWithoutErrorCode) {
    // A code of -1 means no error code. Only that case separates the two functions: by id the
    // detail is dropped, while ShowMessageDetail keeps it.
    const DetailCase cases[] = {
        {u"C:\\a.qkbd", -1, u"", u"C:\\a.qkbd"},
        {u"C:\\a.qkbd", 5, u"C:\\a.qkbd (Error Code: 5)", u"C:\\a.qkbd (Error Code: 5)"},
        {u"", 219, u" (Error Code: 219)", u" (Error Code: 219)"},
    };
    for (const DetailCase& c : cases) {
        EXPECT_EQ(MessageBoxByIdDetail(c.detail, c.code), c.byIdLine);
        EXPECT_EQ(ShowMessageDetail(c.detail, c.code), c.showMessageLine);
    }
}

TEST(AppTexts, VersionTexts) {
    EXPECT_EQ(BuildVersionText(u"Korvel", u"1.0.1.0"), u"Korvel  Ver. 1.0.1.0");
    EXPECT_EQ(BuildVersionText(u"", u""), u"  Ver. ");
    // Buffer order, each byte as an unsigned number.
    EXPECT_EQ(BuildLibraryVersionText({1, 2, 30, 255}), u"(QEMP Manager Ver. 1.2.30.255)");
}

TEST(AppTexts, CaptionPrefersTheFileNameThenTheModelName) {
    EXPECT_EQ(FormatCaption(u"C:\\cfg\\a.qkbd", u"  Maple (PS/2)", u"Korvel", u"1.0.1.0"),
              u"C:\\cfg\\a.qkbd - Korvel 1.0.1.0");
    EXPECT_EQ(FormatCaption(u"", u"  Maple (PS/2)", u"Korvel", u"1.0.1.0"), u"  Maple (PS/2) - Korvel 1.0.1.0");
    EXPECT_EQ(FormatCaption(u"", u"", u"Korvel", u"1.0.1.0"), u"Korvel 1.0.1.0");
}

TEST(AppTexts, LogLineStartsWithABlankAndTheTimestamp) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 0 has to come out as 01.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 7;
    time.tm_min = 8;
    time.tm_sec = 9;
    EXPECT_EQ(FormatLogLine(time, u"Configuration data has been cleared."),
              u" [2026-01-05 07:08:09] Configuration data has been cleared.");
    EXPECT_EQ(WithNameInParentheses(u"Stored.", u"MSR"), u"Stored. (MSR)");
}

}  // namespace
}  // namespace korvel::editor
