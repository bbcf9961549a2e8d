#include "DcnCommand.h"

#include <gtest/gtest.h>

#include "FakeConnection.h"

namespace korvel {
namespace {

using namespace std::string_view_literals;

struct ParseCase {
    std::string_view text;
    std::optional<DcnCommand> expected;
};

class ParseDcnCommandTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDcnCommandTest, RecognisesOnlyTheFirstCommandAtTheStart) {
    EXPECT_EQ(ParseDcnCommand(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseDcnCommandTest,
    ::testing::Values(
        ParseCase{"[DCN_COMMAND::1@0]", DcnCommand{1, 0}}, ParseCase{"[DCN_COMMAND::6@-1]", DcnCommand{6, -1}},
        ParseCase{"[DCN_COMMAND::x@y]", DcnCommand{0, 0}}, ParseCase{"[DCN_COMMAND::@]", DcnCommand{0, 0}},
        ParseCase{"[DCN_COMMAND:: +12abc@  -7z]", DcnCommand{12, -7}},
        ParseCase{"[DCN_COMMAND::123456789@-12345678]", DcnCommand{123456789, -12345678}},
        ParseCase{"[DCN_COMMAND::1@0][DCN_COMMAND::3@0]", DcnCommand{1, 0}},
        ParseCase{"[DCN_COMMAND::5@3]trailing garbage", DcnCommand{5, 3}},
        ParseCase{"[DCN_COMMAND::2@@4]", DcnCommand{2, 0}}, ParseCase{"hello", std::nullopt},
        ParseCase{"", std::nullopt}, ParseCase{"[DCN_COMMAND::5", std::nullopt},
        ParseCase{"[DCN_COMMAND::5@3", std::nullopt}, ParseCase{"[DCN_COMMAND::5]3", std::nullopt},
        ParseCase{"[DCN_COMMAND::5]@3]", std::nullopt}, ParseCase{"x[DCN_COMMAND::1@0]", std::nullopt},
        ParseCase{"[dcn_command::1@0]", std::nullopt}, ParseCase{"[DCN_COMMAND::1234567890@0]", std::nullopt},
        ParseCase{"[DCN_COMMAND::1@9999999999]", std::nullopt}, ParseCase{"[DCN_COMMAND::1@0\0]"sv, std::nullopt},
        ParseCase{"[DCN_COMMAND::1@0]\0[DCN_COMMAND::3@0]"sv, DcnCommand{1, 0}}));

TEST(ParseDcnCommand, ReadsOnlyTheBytesItIsGiven) {
    constexpr std::string_view buffer = "[DCN_COMMAND::1@0]";
    // The closing "]" still lies in memory right behind the view, so a parser reading past its
    // length would wrongly succeed.
    EXPECT_EQ(ParseDcnCommand(buffer.substr(0, buffer.size() - 1)), std::nullopt);
    EXPECT_EQ(ParseDcnCommand(buffer.substr(0, 1)), std::nullopt);
}

TEST(FormatDcnCommand, WritesTheBareTextWithoutTerminator) {
    EXPECT_EQ(FormatDcnCommand(5, 3), "[DCN_COMMAND::5@3]");
    // 14 characters of prefix, two digits, "@" and "]" make 18; a counted terminator would make
    // 19.
    EXPECT_EQ(FormatDcnCommand(5, 3).size(), 18u);
    EXPECT_EQ(FormatDcnCommand(6, -1), "[DCN_COMMAND::6@-1]");
    // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(ParseDcnCommand(FormatDcnCommand(2, 0)), (DcnCommand{2, 0}));
}

TEST(SendDcnCommand, SendsTheMessageInOneSendAndPassesItsResultOn) {
    Transcript transcript;
    FakeConnection connection("client", transcript);
    EXPECT_TRUE(SendDcnCommand(connection, 4, 0));
    connection.Break();
    EXPECT_FALSE(SendDcnCommand(connection, 2, 0));
    // ASSERT ends the test here on a wrong count, before the indexing below could go out of range.
    ASSERT_EQ(transcript.sends.size(), 2u);
    EXPECT_EQ(transcript.sends[0].second, "[DCN_COMMAND::4@0]");
    EXPECT_EQ(transcript.sends[1].second, "[DCN_COMMAND::2@0]");
}

}  // namespace
}  // namespace korvel
