// korvelctl export, import, diff and set, run in process.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ConfigFile.h"
#include "DeviceCommands.h"
#include "FileIO.h"
#include "KeyFunction.h"
#include "ManualClock.h"
#include "RunKorvelctl.h"
#include "TempFolder.h"
#include "TestImages.h"
#include "WrittenFiles.h"

namespace korvel::ctl {
namespace {

using korvel::testing::TempFolder;

// Takes configurations through export, import, diff and set and compares the results with the
// images they came from. The fixture's helpers save an image to the temporary folder, run the
// command in process, and load or read back what it wrote. Round trips are compared byte by byte,
// while refused commands are checked for their exit code, their message and the absence of an
// output file. Exit code 1 stands for a difference or refused content, and 2 for a command that
// could not be carried out.
class TextCommandsTest : public ::testing::Test {
protected:
    std::string Save(CDevConfig& image, const std::string& name) {
        std::error_code error;
        EXPECT_TRUE(SaveConfigurationFile(image, folder / name, error)) << error.message();
        // Returning the path lets a test save an image right inside the argument list of a
        // command.
        return Path(name);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // korvelctl set <file> <options> -o out.qkbd
    Outcome Set(const std::string& file, const std::vector<std::string>& options) const {
        // The output option goes last, after the options of the case, so each call writes to the
        // same out.qkbd.
        std::vector<std::string> args = {"set", file};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", Path("out.qkbd")});
        return Korvelctl(args);
    }

    // Also used on .qkbd files, where the returned string is compared as plain bytes.
    std::string ReadText(const std::string& name) const { return testing::ReadTextFile(folder / name); }

    // The image of a configuration file the test wrote.
    std::unique_ptr<CDevConfig> Load(const std::string& name) const {
        const ReadResult read = ReadWholeFile(folder / name, 1 << 20);
        EXPECT_EQ(read.bytes.size(), kDevConfigSize);
        auto record = std::make_unique<DevConfigData>();
        // A file of the wrong size has already failed the expectation above; the smaller of the
        // two sizes keeps the copy within both buffers.
        std::memcpy(record.get(), read.bytes.data(), std::min(read.bytes.size(), kDevConfigSize));
        return std::make_unique<CDevConfig>(*record);
    }

    TempFolder folder;
};

TEST_F(TextCommandsTest, ExportThenImportGivesTheSameFile) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    test::FillCompletely(*image);
    const std::string file = Save(*image, "till.qkbd");

    const Outcome printed = Korvelctl({"export", file});
    ASSERT_EQ(printed.code, 0) << printed.err;
    const Outcome exported = Korvelctl({"export", file, "-o", Path("till.json")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // Export must give the same text whether it prints it or writes it to a file.
    EXPECT_EQ(ReadText("till.json"), printed.out);
    EXPECT_TRUE(printed.out.starts_with("{\n  \"format\": \"korvel-configuration\",\n"));

    const Outcome imported = Korvelctl({"import", Path("till.json"), "-o", Path("back.qkbd")});
    ASSERT_EQ(imported.code, 0) << imported.err;
    // Compares the whole image, so a field that the text form dropped or changed would show here.
    // The loaded temporary lives until the end of the full expression, which keeps its data valid
    // during the comparison.
    EXPECT_EQ(std::memcmp(&Load("back.qkbd")->Data(), &image->Data(), kDevConfigSize), 0);
}

TEST_F(TextCommandsTest, ConfigurationsReadBackFromTheSimulatedDeviceComeBackExactly) {
    ManualClock clock;
    SetDeviceCommandClock(&clock);
    for (const int modelId : {test::MODEL_ROWAN_USB, test::MODEL_MAPLE_USB, test::MODEL_ALDER_USB}) {
        SCOPED_TRACE(modelId);
        auto written = test::NewImage(modelId);
        test::FillCompletely(*written);
        const std::string file = Save(*written, "written.qkbd");
        // Each model has its own device file, so the state one model leaves does not reach the
        // next.
        const std::string device = "sim:" + Path("device-" + std::to_string(modelId) + ".bin");
        ASSERT_EQ(Korvelctl({"write", file, "--device", device}).code, 0);
        const Outcome read = Korvelctl({"read", file, "--device", device, "-o", Path("read.qkbd")});
        ASSERT_EQ(read.code, 0) << read.err;

        ASSERT_EQ(Korvelctl({"export", Path("read.qkbd"), "-o", Path("read.json")}).code, 0);
        const Outcome imported = Korvelctl({"import", Path("read.json"), "-o", Path("back.qkbd")});
        ASSERT_EQ(imported.code, 0) << imported.err;
        // Compares the complete files rather than chosen fields, so whatever the device added to
        // the image must survive the text form too.
        EXPECT_EQ(ReadText("back.qkbd"), ReadText("read.qkbd"));
        // What the device keeps in its keylock slots shows as keys without a button.
        if (modelId == test::MODEL_ROWAN_USB) {
            // The model has 112 keys in slots 0 to 111, so slot 112 is the first one without a
            // button.
            EXPECT_NE(ReadText("read.json").find("{\"slot\": 112, "), std::string::npos);
        }
    }
    SetDeviceCommandClock(nullptr);
}

TEST_F(TextCommandsTest, ARefusedImportNamesThePlaceAndWritesNothing) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    ASSERT_EQ(Korvelctl({"export", Save(*image, "till.qkbd"), "-o", Path("till.json")}).code, 0);
    std::string text = ReadText("till.json");
    text.replace(text.find("\"sound\": \"Low\""), 14, "\"sound\": \"Loud\"");
    std::error_code error;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    ASSERT_TRUE(WriteFileAtomically(folder / "bad.json", bytes, error));

    const Outcome refused = Korvelctl({"import", Path("bad.json"), "-o", Path("out.qkbd")});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("bad.json: /keyboard/layers/0/keys/0/sound: unknown value \"Loud\""), std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.qkbd"));

    const Outcome missing = Korvelctl({"import", Path("none.json"), "-o", Path("out.qkbd")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.qkbd"));
}

TEST_F(TextCommandsTest, DiffComparesEitherFormAndSaysHowWithItsExitCode) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string before = Save(*image, "before.qkbd");
    ASSERT_EQ(Korvelctl({"export", before, "-o", Path("before.json")}).code, 0);
    // The change comes after the first save, so the two files differ in just this key and the
    // track byte below. Layer index 1 and track index 1 are printed as layer 2 and track 2, and
    // slot 33 as row 3, column 5.
    EncodeKeyFunction(KeyFunction::Keys({4, 5}), RecordKind::Key, *image->GetKeyRecord(1, 33));
    image->Data().tracks[1].prefixBlock[2] = 30;
    const std::string after = Save(*image, "after.qkbd");

    const Outcome same = Korvelctl({"diff", before, Path("before.json")});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, "");
    // The text form on one side and the binary form on the other: the result must not depend on
    // which form a file has.
    const Outcome differ = Korvelctl({"diff", Path("before.json"), after});
    EXPECT_EQ(differ.code, 1);
    EXPECT_EQ(differ.out,
              "layer 2, row 3, column 5: none -> \"a b\"\n"
              "MSR track 2 prefix: \"\" -> \"1\"\n"
              "MSR track 2 other bytes: none -> 000004\n");
    EXPECT_EQ(Korvelctl({"diff", before, Path("none.qkbd")}).code, 2);
    // Both files are the same here, so 0 would be the answer if the unknown edition were ignored.
    EXPECT_EQ(Korvelctl({"diff", before, before, "--edition", "XYZ"}).code, 2);
}

// What a set leaves in the image.
struct SetCase {
    const char* what;
    std::vector<std::string> args;
    // Receives the image loaded back from out.qkbd, so it sees what was stored and not what the
    // command held in memory.
    std::function<void(const CDevConfig&)> check;
};

TEST_F(TextCommandsTest, SetChangesOneKeyOrKeylockPositionPerFunctionKind) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string file = Save(*image, "till.qkbd");
    const auto function = [](const KeyRecord& record) { return DecodeKeyFunction(record); };
    // Places and values count from 1 on the command line and from 0 in the image: --layer 4 is
    // layer 3, --layer-shift 4 is Layer(3), and position 7 of keylock 3 is Position(6) in record
    // 2. Slots do not run row by row: row 1, column 14 is slot 111, while row 2, column 1 is slot
    // 0. Slots themselves are given as they are stored.
    const SetCase cases[] = {
        {"key sequence",
         {"--layer", "2", "--row", "3", "--column", "5", "--keys", "ShiftDn a ShiftUp"},
         [&](const CDevConfig& out) {
             EXPECT_EQ(function(*out.GetKeyRecord(1, 33)), KeyFunction::Keys({232, 4, 233}));
             // The same slot in layer 1 stays empty, because the case names layer 2.
             EXPECT_EQ(out.GetKeyRecord(0, 33)->codes[0], 0);
         }},
        {"layer shift on all layers",
         {"--slot", "9", "--layer-shift", "4"},
         [&](const CDevConfig& out) {
             // Without --layer the function goes into every layer, so each one is checked.
             for (int layer = 0; layer < kLayerCount; ++layer) {
                 EXPECT_EQ(function(*out.GetKeyRecord(layer, 9)), KeyFunction::Layer(3));
             }
         }},
        {"OPOS key",
         {"--layer", "4", "--row", "1", "--column", "14", "--opos-key", "4294967295"},
         [&](const CDevConfig& out) { EXPECT_EQ(function(*out.GetKeyRecord(3, 111)), KeyFunction::Opos(0xFFFFFFFF)); }},
        {"keylock position in all sets",
         {"--keylock", "3", "--keylock-position", "7"},
         [&](const CDevConfig& out) {
             // Keylock records exist once per set, and without --layer the position must be in all
             // of them.
             for (int set = 0; set < kKeylockSetCount; ++set) {
                 EXPECT_EQ(function(*out.GetKeylockRecord(2, nullptr, set)), KeyFunction::Position(6));
             }
         }},
        {"keyboard lock",
         {"--keylock", "1", "--keyboard-lock", "--sound", "High"},
         [&](const CDevConfig& out) {
             EXPECT_EQ(function(*out.GetKeylockRecord(0, nullptr, 3)), KeyFunction::Lock());
             // The sound level is stored apart from the function: High is 3 here, and Mute is 0 in
             // the case below.
             EXPECT_EQ(out.GetKeylockRecord(0, nullptr, 3)->options, 3);
         }},
        {"sound level only",
         {"--row", "2", "--column", "1", "--sound", "Mute"},
         [&](const CDevConfig& out) { EXPECT_EQ(out.GetKeyRecord(0, 0)->options, 0); }},
    };
    // Each case starts again from till.qkbd and replaces the out.qkbd of the case before, so no
    // change carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Set(file, c.args);
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        c.check(*Load("out.qkbd"));
    }

    // Clearing, from and to the text form.
    ASSERT_EQ(Korvelctl({"set", file, "--slot", "9", "--keys", "a", "-o", Path("a.json")}).code, 0);
    EXPECT_NE(ReadText("a.json").find("\"slot\": 9, \"sound\": \"Low\", \"sequence\": [\"a\"]"), std::string::npos);
    ASSERT_EQ(Korvelctl({"set", Path("a.json"), "--slot", "9", "--clear", "-o", Path("cleared.qkbd")}).code, 0);
    // Clearing must leave no trace: the complete image, sound level included, equals the one from
    // before the key was set.
    EXPECT_EQ(std::memcmp(&Load("cleared.qkbd")->Data(), &image->Data(), kDevConfigSize), 0);
}

TEST_F(TextCommandsTest, SetRefusesWhatTheEditorWouldNotStore) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string file = Save(*image, "till.qkbd");
    // The cases cover unknown names, functions on the wrong kind of key, places the model lacks,
    // and options that are missing, doubled or out of range. Slot 112 is the first past the keys 0
    // to 111, and slot 127 is refused even for --clear. The error texts are searched for as parts
    // of the message, so some give just its beginning.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--slot", "1", "--keys", "a Hyper"}, "unknown key name \"Hyper\""},
        {{"--keylock", "2", "--opos-key", "5"}, "this function does not belong on this kind of key"},
        {{"--slot", "1", "--keylock-position", "2"}, "this function does not belong on this kind of key"},
        {{"--row", "9", "--column", "1", "--keys", "a"}, "this model has no row 9, column 1"},
        {{"--key", "F1", "--keys", "a"}, "this model has no key F1"},
        {{"--slot", "112", "--keys", "a"}, "this model has no slot 112 (112 keys in 8 rows)"},
        {{"--slot", "127", "--layer", "2", "--clear"}, "this model has no slot 127 (112 keys in 8 rows)"},
        {{"--slot", "1", "--keys", "F15 a"}, "a key sequence cannot begin"},
        {{"--slot", "1", "--keys", "a", "--layer-shift", "2"}, "give one function"},
        {{"--slot", "1"}, "nothing to change"},
        {{"--slot", "1", "--row", "1", "--column", "1", "--keys", "a"}, "name one place"},
        {{"--slot", "1", "--layer", "5", "--keys", "a"}, "--layer takes a number from 1 to 4, not 5"},
        {{"--slot", "1", "--sound", "Loud"}, "--sound takes Mute, Low, Middle or High"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const Outcome outcome = Set(file, c.args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
        // No case may write the file, so one left by an earlier case would show up here as well.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.qkbd"));
    }

    auto msrOnly = test::NewImage(test::MODEL_ALDER_USB);
    // Saving inside the argument list also creates the alder.qkbd that the keylock command below
    // reads.
    const Outcome noKeys =
        Korvelctl({"set", Save(*msrOnly, "alder.qkbd"), "--slot", "0", "--keys", "a", "-o", Path("out.qkbd")});
    EXPECT_EQ(noKeys.code, 2);
    EXPECT_NE(noKeys.err.find("this model has no keyboard"), std::string::npos) << noKeys.err;
    const Outcome noKeylock =
        Korvelctl({"set", Path("alder.qkbd"), "--keylock", "1", "--clear", "-o", Path("out.qkbd")});
    EXPECT_NE(noKeylock.err.find("this model has no keylock"), std::string::npos) << noKeylock.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.qkbd"));
}

}  // namespace
}  // namespace korvel::ctl
