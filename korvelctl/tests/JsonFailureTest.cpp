// apply --json and info --json print one JSON object whatever goes wrong,
// with the reason the error output gives; info --json takes --parts
// without a file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

#include "ConfigMessages.h"
#include "ConfigArguments.h"
#include "RunKorvelctl.h"
#include "SimulatedDeviceTest.h"
#include "TestImages.h"
#include "ToolVersion.h"

namespace korvel::ctl {
namespace {

using Json = nlohmann::json;

class JsonFailureTest : public SimulatedDeviceTest {
protected:
    void SetUp() override {
        SimulatedDeviceTest::SetUp();
        auto image = test::NewImage(test::MODEL_ROWAN_USB);
        till = SaveImage(*image, "till.qkbd");
        refused = folder.Write("short.qkbd", std::vector<std::uint8_t>(100, 0)).string();
    }

    // The one object of the output, after checking that there is one.
    static Json TheObject(const Outcome& outcome) {
        EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 1) << outcome.out;
        const Json json = Json::parse(outcome.out, nullptr, false);
        EXPECT_TRUE(json.is_object()) << outcome.out;
        return json;
    }

    std::string till;
    std::string refused;
};

struct FailureCase {
    std::vector<std::string> args;
    std::string step;
    std::string reason;  // in the message and on the error output
};

void ExpectFailureReport(const Outcome& outcome, const Json& json, const FailureCase& c) {
    EXPECT_EQ(outcome.code, 2);
    EXPECT_EQ(json.value("failed", false), true);
    EXPECT_EQ(json.value("step", ""), c.step);
    const std::string message = json.value("message", "");
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
    EXPECT_EQ(json["tool"]["name"], kToolName);
    EXPECT_EQ(json["tool"]["version"], ToolVersion());
    EXPECT_EQ(json["schemaVersion"], 1);
}

TEST_F(JsonFailureTest, ApplyReportsEveryFailureAsOneObject) {
    const std::string missing = (folder / "none.qkbd").string();
    const FailureCase cases[] = {
        {{"apply", till, "--json", "--device", "foo"}, "open", "unknown device foo"},
        {{"apply", till, "--json", "--device", "sim:"}, "open", "unknown device sim:"},
#ifndef _WIN32
        {{"apply", till, "--json", "--device", "qempman"}, "open", "there is no device library on this system"},
#endif
        {{"apply", till, "--json", "--device", Device(), "--library", "x.dll"},
         "open",
         "--library goes with --device qempman"},
        {{"apply", till, "--json", "--device", Device(), "--parts", "bogus"}, "usage", "unknown parts bogus"},
        {{"apply", till, "--json", "--device", Device(), "--parts", "keyboard,"}, "usage", "unknown parts keyboard,"},
        {{"apply", till, "--json", "--device", Device(), "--edition", "XYZ"}, "usage", "unknown edition XYZ"},
        {{"apply", till, "--json", "--bogus"}, "usage", "apply: unknown option --bogus"},
        {{"apply", till, "--json", "--parts"}, "usage", "apply: option --parts needs a value"},
        {{"apply", "--json"}, "usage", "apply: wrong number of arguments"},
        {{"apply", missing, "--json", "--device", Device()}, "file", "no such file: " + missing},
        {{"apply", refused, "--json", "--device", Device()}, "file", MessageLine(IDS_WRONG_FILE_CONTENTS)},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome outcome = Korvelctl(c.args);
        const Json json = TheObject(outcome);
        ExpectFailureReport(outcome, json, c);
        EXPECT_EQ(json.value("changed", true), false);
    }
    // --check is kept in the report of a command line that could not be read.
    EXPECT_EQ(TheObject(Korvelctl({"apply", till, "--check", "--json", "--bogus"}))["check"], true);
    EXPECT_FALSE(std::filesystem::exists(folder / "device.bin"));
}

TEST_F(JsonFailureTest, InfoReportsEveryFailureAsOneObject) {
    const FailureCase cases[] = {
        {{"info", "--json", "--device", Device(), "--parts", "bogus"}, "usage", "unknown parts bogus"},
        {{"info", "--json", "--device", Device(), "--parts", "keyboard,"}, "usage", "unknown parts keyboard,"},
        {{"info", "--json", "--device", Device(), "--edition", "XYZ"}, "usage", "unknown edition XYZ"},
        {{"info", "--json", "--device", "foo"}, "open", "unknown device foo"},
        {{"info", "--json", "--bogus"}, "usage", "info: unknown option --bogus"},
        {{"info", refused, "--json", "--device", Device()}, "file", MessageLine(IDS_WRONG_FILE_CONTENTS)},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome outcome = Korvelctl(c.args);
        ExpectFailureReport(outcome, TheObject(outcome), c);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "device.bin"));
}

TEST_F(JsonFailureTest, InfoWithoutAFileReadsThePartsAskedFor) {
    const Outcome outcome = Korvelctl({"info", "--json", "--device", Device(), "--parts", "msr,keylock"});
    ASSERT_EQ(outcome.code, 0) << outcome.err;
    const Json json = TheObject(outcome);
    EXPECT_EQ(json["failed"], false);
    EXPECT_FALSE(json["parts"].contains("keyboard")) << outcome.out;
    EXPECT_TRUE(json["parts"].contains("msr"));
    EXPECT_TRUE(json["parts"].contains("keylock"));
}

}  // namespace
}  // namespace korvel::ctl
