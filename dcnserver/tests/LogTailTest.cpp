/*
 * Checks a bounded text log by appending stamped lines and comparing the kept text with what
 * Line() builds. The tests go from staying within the bound, through many trims, to a single line
 * larger than the bound. Append's result tells them whether old text was dropped.
 */
#include "LogTail.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

const std::wstring kStamp = L"[2026-12-15 11:00:00]";

// "[2026-12-15 11:00:00] <message>\r\n" is 24 characters plus the message.
std::wstring Line(const std::wstring& message) { return kStamp + L" " + message + L"\r\n"; }

TEST(LogTail, LinesWithinTheBoundAreOnlyAppended) {
    CLogTail log(1000);
    EXPECT_FALSE(log.Append(kStamp, L"first"));
    EXPECT_EQ(log.LastLine(), Line(L"first"));
    EXPECT_FALSE(log.Append(kStamp, L"second"));
    EXPECT_EQ(log.LastLine(), Line(L"second"));
    EXPECT_EQ(log.Text(), Line(L"first") + Line(L"second"));
    EXPECT_EQ(log.Size(), log.Text().size());
}

TEST(LogTail, PassingTheBoundDropsTheOldestLinesAndSaysSoOnceAtTheTop) {
    constexpr std::size_t kMax = 2000;
    CLogTail log(kMax);
    // Append returns true when it trimmed, so this counts trims; more than one is needed for the
    // later check that the notice is not repeated.
    int trims = 0;
    for (int i = 0; i < 1000; ++i) {
        trims += log.Append(kStamp, L"line " + std::to_wstring(i));
        ASSERT_LE(log.Size(), kMax);
    }
    EXPECT_GT(trims, 1);
    const std::wstring text = log.Text();
    EXPECT_EQ(log.Size(), text.size());
    const std::wstring notice =
        Line(L"Older lines of this log are dropped; it keeps the last " + std::to_wstring(kMax) + L" characters.");
    EXPECT_EQ(text.find(notice), 0u);
    // The search starts behind the first notice, so a second one left by a later trim would be
    // found.
    EXPECT_EQ(text.find(L"dropped", notice.size()), std::wstring::npos);
    // The newest lines stay whole and in order behind the notice.
    EXPECT_EQ(text.substr(text.size() - Line(L"line 999").size()), Line(L"line 999"));
    EXPECT_NE(text.find(Line(L"line 998") + Line(L"line 999")), std::wstring::npos);
    EXPECT_EQ(text.find(L"line 0\r\n"), std::wstring::npos);
    // After a trim there is room again: the next lines are appended without one.
    EXPECT_GE(kMax - log.Size(), kMax / 4 - notice.size() - Line(L"line 999").size());
}

TEST(LogTail, ALineLongerThanTheBoundIsKeptAlone) {
    CLogTail log(100);
    log.Append(kStamp, L"short");
    // With its 24 added characters this line takes 224, more than the bound of 100, yet its text
    // must stay whole.
    EXPECT_TRUE(log.Append(kStamp, std::wstring(200, L'x')));
    const std::wstring text = log.Text();
    EXPECT_EQ(text.find(L"short"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 202), std::wstring(200, L'x') + L"\r\n");
}

}  // namespace
}  // namespace korvel
