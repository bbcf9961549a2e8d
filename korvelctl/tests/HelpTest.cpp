// korvelctl --version, korvelctl help <command> and <command> --help.
#include <gtest/gtest.h>

#include "Command.h"
#include "CommandHelp.h"
#include "ProductVersion.h"
#include "RunKorvelctl.h"

namespace korvel::ctl {
namespace {

// The words of a command line as a shell splits them, up to a pipe or a
// redirection; "..." quotes.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c == ' ') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (!quoted && !inWord && (c == '|' || c == '<' || c == '>')) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

TEST(Help, VersionNamesTheProductVersionAndTheBuild) {
    const Outcome version = Korvelctl({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.starts_with("korvelctl " KORVEL_VERSION_STRING "\nbuild " KORVEL_BUILD_COMMIT " ("))
        << version.out;
    EXPECT_EQ(version.err, "");
}

TEST(Help, EveryCommandHasItsHelpWithExamplesThatParse) {
    for (const auto group : CommandGroups()) {
        for (const Command& command : group) {
            const std::string name(command.name);
            SCOPED_TRACE(name);
            const Outcome help = Korvelctl({"help", name});
            EXPECT_EQ(help.code, 0);
            EXPECT_TRUE(help.out.starts_with("usage: korvelctl " + name + " ")) << help.out;
            EXPECT_NE(help.out.find("\nexamples:\n  korvelctl " + name + " "), std::string::npos) << help.out;
            // Asked for after the command, whatever else is on the line,
            // also where an option is required or the arguments are wrong.
            for (const std::vector<std::string>& args :
                 {std::vector<std::string>{name, "--help"}, {name, "-h"}, {name, "a", "b", "c", "--bogus", "--help"}}) {
                const Outcome asked = Korvelctl(args);
                EXPECT_EQ(asked.code, 0) << asked.err;
                EXPECT_EQ(asked.out, help.out);
            }
            const auto examples = CommandExamples(command.name);
            EXPECT_FALSE(examples.empty());
            for (const std::string_view example : examples) {
                const std::vector<std::string> words = Words(example);
                ASSERT_GE(words.size(), 2u) << example;
                EXPECT_EQ(words[0], "korvelctl");
                EXPECT_EQ(words[1], name) << example;
                ParsedArguments parsed;
                std::string error;
                EXPECT_TRUE(ParseCommandArguments(command, std::span(words).subspan(2), parsed, error))
                    << example << ": " << error;
            }
        }
    }
}

TEST(Help, HelpOfWhatIsNoCommandIsAUsageError) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"help", "bogus"}, "korvelctl: help: unknown command bogus (korvelctl help lists them)\n"},
        {{"help", "show", "check"}, "korvelctl: help: name one command (korvelctl help lists them)\n"},
        {{"--bogus"}, "korvelctl: unknown command --bogus (korvelctl help lists them)\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.error);
    }
    // A file named --help after "--" is a file.
    const Outcome file = Korvelctl({"show", "--", "--help"});
    EXPECT_EQ(file.code, 2);
    EXPECT_NE(file.err.find("no such file: --help"), std::string::npos) << file.err;
}

TEST(Help, TheListHasEveryCommandAndTheExitCodes) {
    const Outcome help = Korvelctl({"help"});
    EXPECT_EQ(help.code, 0);
    for (const auto group : CommandGroups()) {
        for (const Command& command : group) {
            EXPECT_NE(help.out.find("\n  korvelctl " + std::string(command.name) + " "), std::string::npos)
                << command.name;
        }
    }
    EXPECT_NE(help.out.find("exit codes"), std::string::npos);
    EXPECT_NE(help.out.find("korvelctl --version"), std::string::npos);
}

}  // namespace
}  // namespace korvel::ctl
