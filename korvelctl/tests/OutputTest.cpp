// korvelctl's own streams: output that cannot be written fails the command,
// and messages show control characters of their input escaped.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sstream>

#include "ConfigFile.h"
#include "DeviceCommands.h"
#include "FileOutput.h"
#include "ManualClock.h"
#include "RunKorvelctl.h"
#include "TempFolder.h"
#include "TestImages.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace korvel::ctl {
namespace {

using korvel::testing::TempFolder;

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDeviceCommandClock(&clock);
        auto image = test::NewImage(test::MODEL_ROWAN_USB);
        // The same image is saved before and after filling, so the two files differ and the diff
        // command has something to print.
        Save(*image, "new.qkbd");
        test::FillCompletely(*image);
        Save(*image, "full.qkbd");
    }
    void Save(CDevConfig& image, const std::string& name) {
        std::error_code error;
        EXPECT_TRUE(SaveConfigurationFile(image, folder / name, error)) << error.message();
    }
    // The commands hold a pointer to the fixture's clock, so it is taken back before that member
    // is destroyed.
    void TearDown() override { SetDeviceCommandClock(nullptr); }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    ManualClock clock;
    TempFolder folder;
};

#ifndef _WIN32
// Every command's output, short (left in the C stream's buffer until the end)
// or long (failing on the way), to a full disk and to a pipe nobody reads.
TEST_F(OutputTest, OutputThatCannotBeWrittenFailsTheCommandWithTheReason) {
    const auto handler = std::signal(SIGPIPE, SIG_IGN);
    const struct {
        std::vector<std::string> args;
        int code;  // with an output that takes everything
    } commands[] = {
        {{"help"}, 0},
        {{"check", Path("full.qkbd")}, 0},
        {{"show", Path("full.qkbd")}, 0},
        {{"export", Path("full.qkbd")}, 0},
        {{"export", Path("full.qkbd"), "-o", "-"}, 0},
        {{"legends", Path("full.qkbd"), "-o", "-", "--format", "svg"}, 0},
        {{"apply", Path("new.qkbd"), "--json", "--device", "sim:" + Path("device.bin")}, 0},
        {{"apply", Path("new.qkbd"), "--json", "--device", "foo"}, 2},
        {{"diff", Path("new.qkbd"), Path("full.qkbd")}, 1},
        {{"info", Path("new.qkbd"), "--device", "sim:" + Path("device.bin")}, 0},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.args[0]);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::ostringstream err;
        EXPECT_EQ(RunKorvelctl(command.args, file, err), command.code) << err.str();
        EXPECT_GT(std::ftell(file), 0);
        std::fclose(file);

        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        // As std::cerr is tied to std::cout, which flushes the same C stream.
        FileOutput sameFile(full);
        std::ostream tiedOut(&sameFile);
        std::ostringstream fullErr;
        fullErr.tie(&tiedOut);
        EXPECT_EQ(RunKorvelctl(command.args, full, fullErr), 2);
        EXPECT_NE(fullErr.str().find("korvelctl: could not write the output: No space left on device\n"),
                  std::string::npos)
            << fullErr.str();
        std::fclose(full);

        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        std::FILE* closed = fdopen(ends[1], "w");
        ASSERT_NE(closed, nullptr);
        std::ostringstream closedErr;
        EXPECT_EQ(RunKorvelctl(command.args, closed, closedErr), 2);
        EXPECT_NE(closedErr.str().find("korvelctl: could not write the output: Broken pipe\n"), std::string::npos)
            << closedErr.str();
        std::fclose(closed);
    }
    std::signal(SIGPIPE, handler);
}
#endif

TEST_F(OutputTest, MessagesShowControlCharactersOfTheirInputEscaped) {
    const struct {
        const char* what;
        std::string json;               // imported, when not empty
        std::vector<std::string> args;  // else run
        std::string message;
    } cases[] = {
        {"field name", R"({"\u001b[31mred": 1})", {}, "/\\x1b[31mred: unknown field"},
        {"C1 control in a field name", R"({"\u009b2J": 1})", {}, "/\\xc2\\x9b2J: unknown field"},
        {"model name",
         R"({"format": "korvel-configuration", "version": 1, "model": {"id": 5, "name": "\u001b]0;x\u0007"}})",
         {},
         "/model: model 5 \"\\x1b]0;x\\x07\" is not in this edition"},
        {"key name on the command line",
         "",
         {"set", Path("new.qkbd"), "--slot", "0", "--keys", "a \x1b[2J", "-o", Path("out.qkbd")},
         "set: unknown key name \"\\x1b[2J\""},
        {"file name", "", {"check", Path("\x1b[2J.qkbd")}, "no such file: " + Path("") + "\\x1b[2J.qkbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        if (!c.json.empty()) {
            folder.Write("in.json", std::span(reinterpret_cast<const std::uint8_t*>(c.json.data()), c.json.size()));
            args = {"import", Path("in.json"), "-o", Path("out.qkbd")};
        }
        const Outcome outcome = Korvelctl(args);
        EXPECT_NE(outcome.code, 0);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.err.find_first_of("\x1b\x07\x9b"), std::string::npos) << outcome.err;
    }
}

}  // namespace
}  // namespace korvel::ctl
