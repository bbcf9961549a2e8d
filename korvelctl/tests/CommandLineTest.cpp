#include "CommandLine.h"

#include <gtest/gtest.h>

namespace korvel::ctl {
namespace {

// One rule of each kind: -o is required and takes a value, --edition is optional and takes a
// value, --force is a bare flag.
constexpr OptionRule kRules[] = {{"-o", true}, {"--edition"}, {"--force", false, false}};

struct ParseCase {
    std::vector<std::string> args;
    bool ok;
    std::vector<std::string> positional;
    std::string output;   // value of -o when ok
    std::string edition;  // value of --edition when ok, "-" when absent
    std::string error;    // part of the error when not ok
};

TEST(CommandLine, ParsesPositionalsAndOptions) {
    const ParseCase cases[] = {
        {{"18", "-o", "x.qkbd"}, true, {"18"}, "x.qkbd", "-", ""},
        {{"-o", "x", "a", "--edition", "ORL", "b"}, true, {"a", "b"}, "x", "ORL", ""},
        {{"--edition=DUV", "-o", "x", "a"}, true, {"a"}, "x", "DUV", ""},
        {{"-o", "x", "--force", "-"}, true, {"-"}, "x", "-", ""},
        {{"a"}, false, {}, "", "", "option -o is required"},
        {{"-o"}, false, {}, "", "", "option -o needs a value"},
        {{"-o", "x", "-o", "y"}, false, {}, "", "", "option -o given twice"},
        {{"-o", "x", "--bogus", "1"}, false, {}, "", "", "unknown option --bogus"},
        {{"-o", "x", "--force=1"}, false, {}, "", "", "option --force takes no value"},
        // "--" ends the options; "-" is a file (standard input or output).
        {{"-o", "x", "--", "-a.qkbd", "--edition"}, true, {"-a.qkbd", "--edition"}, "x", "-", ""},
        {{"--", "-o", "x"}, false, {}, "", "", "option -o is required"},
        {{"-o", "--", "a"}, true, {"a"}, "--", "-", ""},
        {{"-o", "-", "-"}, true, {"-"}, "-", "-", ""},
    };
    for (const auto& c : cases) {
        ParsedArguments parsed;
        std::string error;
        const bool ok = parsed.Parse(c.args, kRules, error);
        ASSERT_EQ(ok, c.ok) << c.args.size() << " args: " << error;
        if (!ok) {
            EXPECT_EQ(error, c.error);
            continue;
        }
        EXPECT_EQ(parsed.positional, c.positional);
        EXPECT_EQ(parsed.Value("-o").value_or("-"), c.output);
        EXPECT_EQ(parsed.Value("--edition").value_or("-"), c.edition);
    }
}

TEST(CommandLine, FlagsAreSeenWithoutValue) {
    ParsedArguments parsed;
    std::string error;
    const std::vector<std::string> args = {"--force", "-o", "x"};
    ASSERT_TRUE(parsed.Parse(args, kRules, error));
    EXPECT_TRUE(parsed.Has("--force"));
    EXPECT_FALSE(parsed.Has("--edition"));
}

// Help and --json are seen however wrong the rest is, but not as an option's
// value or after "--".
TEST(CommandLine, GivesFindsAFlagOnlyWhereItIsAnOption) {
    const struct {
        std::vector<std::string> args;
        bool gives;
    } cases[] = {
        {{"--force"}, true},        {{"--bogus", "--force", "-o"}, true},
        {{"-o", "--force"}, false}, {{"--edition=--force"}, false},
        {{"--", "--force"}, false}, {{"a", "--edition", "ORL", "--force"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParsedArguments::Gives(c.args, kRules, "--force"), c.gives) << c.args[0];
    }
}

}  // namespace
}  // namespace korvel::ctl
