// Key labels through korvelctl set, show, diff, export and import, run in process.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "ConfigFile.h"
#include "ConfigText.h"
#include "DeepLabelFile.h"
#include "RunKorvelctl.h"
#include "TempFolder.h"
#include "WrittenFiles.h"
#include "TestImages.h"

namespace korvel::ctl {
namespace {

using korvel::testing::TempFolder;

// The tests start from a new till.qkbd without labels and judge the commands by exit code, printed
// text and the files left in the folder. Labels of a .qkbd file live beside it in a file with
// .labels.json added to the name, and the image itself does not change. The JSON text form carries
// them inside.
class LabelCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto image = test::NewImage(test::MODEL_ROWAN_USB);
        std::error_code error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // till.qkbd.
        ASSERT_TRUE(SaveConfigurationFile(*image, folder / "till.qkbd", error)) << error.message();
    }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // korvelctl set till.qkbd <options> -o till.qkbd
    Outcome Set(const std::vector<std::string>& options) const {
        // Input and output are the same file, so successive calls build on each other: a label set
        // by one call is there for the next to change or remove.
        std::vector<std::string> args = {"set", Path("till.qkbd")};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", Path("till.qkbd")});
        return Korvelctl(args);
    }

    std::string Bytes(const std::string& name) const { return testing::ReadTextFile(folder / name); }

    TempFolder folder;
};

TEST_F(LabelCommandsTest, SetLabelsAKeyAndDiffAndShowSayIt) {
    const std::string before = Bytes("till.qkbd");
    // The copy is made before the label is set and has no labels file, so it serves as the
    // unlabelled side of the comparisons below.
    std::filesystem::copy_file(folder / "till.qkbd", folder / "old.qkbd");
    const Outcome set = Set({"--layer", "1", "--row", "2", "--column", "5", "--label", "TOTAL"});
    ASSERT_EQ(set.code, 0) << set.err;
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not two binary
    // images.
    EXPECT_TRUE(Bytes("till.qkbd") == before) << "a label reached the image";

    const Outcome diff = Korvelctl({"diff", Path("old.qkbd"), Path("till.qkbd")});
    // diff ends with 1 when it finds a difference and 0 when it finds none. With --as-device the
    // same two files count as equal, because the images match and the label is left out.
    EXPECT_EQ(diff.code, 1) << diff.err;
    EXPECT_EQ(diff.out, "layer 1, row 2, column 5 label: \"\" -> \"TOTAL\"\n");
    EXPECT_EQ(Korvelctl({"diff", Path("old.qkbd"), Path("till.qkbd"), "--as-device"}).code, 0);

    const Outcome show = Korvelctl({"show", Path("till.qkbd")});
    EXPECT_NE(show.out.find("  slot 32: no function [sound Low] label \"TOTAL\"\n"), std::string::npos) << show.out;

    ASSERT_EQ(Set({"--layer", "1", "--row", "2", "--column", "5", "--label", ""}).code, 0);
    // An empty text removes a label. This was the last one, so the labels file goes too instead of
    // staying behind empty.
    EXPECT_FALSE(std::filesystem::exists(folder / "till.qkbd.labels.json"));
    EXPECT_EQ(Korvelctl({"diff", Path("old.qkbd"), Path("till.qkbd")}).code, 0);
}

TEST_F(LabelCommandsTest, AKeylockLabelGoesToAllFourSets) {
    // The label holds a line feed and an escape character on purpose. show has to print them as
    // \x0a and \x1b, so that a label can neither break the line nor change the colours of a
    // terminal.
    ASSERT_EQ(Set({"--keylock", "3", "--label", "Manager\n\x1b[31m"}).code, 0);
    const Outcome show = Korvelctl({"show", Path("till.qkbd")});
    for (const char* set : {"1", "2", "3", "4"}) {
        EXPECT_NE(show.out.find(std::string("  set ") + set +
                                " position 3: no function [sound Low] label \"Manager\\x0a\\x1b[31m\"\n"),
                  std::string::npos)
            << show.out;
    }
}

TEST_F(LabelCommandsTest, ExportAndImportCarryTheLabelsFile) {
    ASSERT_EQ(Set({"--slot", "0", "--keys", "a", "--label", "Coffee\nL"}).code, 0);
    const Outcome exported = Korvelctl({"export", Path("till.qkbd"), "-o", Path("till.json")});
    ASSERT_EQ(exported.code, 0) << exported.err;
    // In this raw string \n is two characters, a backslash and an n, which is how JSON writes the
    // line feed of the label.
    EXPECT_NE(Bytes("till.json").find(R"("label": "Coffee\nL")"), std::string::npos);
    const Outcome imported = Korvelctl({"import", Path("till.json"), "-o", Path("back.qkbd")});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_TRUE(Bytes("back.qkbd") == Bytes("till.qkbd"));
    // The way through JSON and back must restore both files, the image above and the labels here,
    // byte for byte.
    EXPECT_TRUE(Bytes("back.qkbd.labels.json") == Bytes("till.qkbd.labels.json"));
    // A text form keeps its labels inside.
    ASSERT_EQ(Korvelctl({"set", Path("till.json"), "--slot", "0", "--label", "", "-o", Path("plain.json")}).code, 0);
    // Slot 0 had the one label in this configuration, so after its removal the key "label" must be
    // gone from the whole text.
    EXPECT_EQ(Bytes("plain.json").find("\"label\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "plain.json.labels.json"));
}

TEST_F(LabelCommandsTest, ADamagedOrForeignLabelsFileIsANoteNotAFailure) {
    ASSERT_EQ(Set({"--slot", "0", "--label", "TOTAL"}).code, 0);
    // Puts the labels of a USB model beside the name of a PS/2 configuration that is saved next,
    // so the two files disagree about the model.
    std::filesystem::copy_file(folder / "till.qkbd.labels.json", folder / "small.qkbd.labels.json");
    auto small = test::NewImage(test::MODEL_ROWAN_PS2);
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationFile(*small, folder / "small.qkbd", error));
    const Outcome show = Korvelctl({"show", Path("small.qkbd")});
    EXPECT_EQ(show.code, 0);
    // The whole of stderr is compared: one note that names both models and says what follows. The
    // command still succeeds, and its listing has no labels.
    EXPECT_EQ(show.err,
              "korvelctl: note: " + Path("small.qkbd.labels.json") +
                  ": it was made for model 18 \"  Rowan (USB)\", the configuration is of model 17 \"  Rowan (PS/2)\"; "
                  "the configuration opens without labels\n");
    EXPECT_EQ(show.out.find("label"), std::string::npos);
}

// A configuration replaced without its labels (copied over, or a save killed
// between its two steps): the labels would stand on other keys' functions.
TEST_F(LabelCommandsTest, LabelsSavedWithAnotherConfigurationAreANote) {
    ASSERT_EQ(Set({"--slot", "0", "--keys", "a", "--label", "TOTAL"}).code, 0);
    ASSERT_EQ(Korvelctl({"set", Path("till.qkbd"), "--slot", "0", "--keys", "b", "-o", Path("other.qkbd")}).code, 0);
    // Removed first: mingw's copy_file refuses to overwrite under Wine.
    std::filesystem::remove(folder / "till.qkbd");
    std::filesystem::copy_file(folder / "other.qkbd", folder / "till.qkbd");
    const Outcome show = Korvelctl({"show", Path("till.qkbd")});
    EXPECT_EQ(show.code, 0);
    EXPECT_NE(show.err.find(Path("till.qkbd.labels.json") + ": it was saved with another version of the configuration"),
              std::string::npos)
        << show.err;
    EXPECT_EQ(show.out.find("TOTAL"), std::string::npos) << show.out;
    // The next save keeps the file aside.
    ASSERT_EQ(Set({"--slot", "1", "--label", "VOID"}).code, 0);
    EXPECT_NE(Bytes("till.qkbd.labels.json.old").find("TOTAL"), std::string::npos);
    EXPECT_NE(Korvelctl({"show", Path("till.qkbd")}).out.find("label \"VOID\""), std::string::npos);
}

// Every command that opens the configuration reads its labels file; lists
// nested 70000 deep in it once took each of them past the end of its stack.
TEST_F(LabelCommandsTest, ADeeplyNestedLabelsFileIsANoteForEveryCommand) {
    ASSERT_EQ(Set({"--slot", "0", "--label", "TOTAL"}).code, 0);
    const auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string deep = test::DeepLabelFileText(image->Data(), KeyLabels(), 70000);
    folder.Write("till.qkbd.labels.json", std::span(reinterpret_cast<const std::uint8_t*>(deep.data()), deep.size()));
    const std::string note = "korvelctl: note: " + Path("till.qkbd.labels.json") +
                             ": damaged at /labels/keylock/0/0/0/0/0/0: nested deeper than 8 levels; "
                             "the configuration opens without labels\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
    } commands[] = {
        {"show", {"show", Path("till.qkbd")}},
        {"export", {"export", Path("till.qkbd"), "-o", Path("till.json")}},
        {"diff", {"diff", Path("till.qkbd"), Path("till.qkbd")}},
        {"legends", {"legends", Path("till.qkbd"), "-o", Path("till.svg")}},
        {"set", {"set", Path("till.qkbd"), "--slot", "1", "--label", "VOID", "-o", Path("copy.qkbd")}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_NE(outcome.err.find(note), std::string::npos) << outcome.err;
    }
}

#ifndef _WIN32
// A name on Linux is bytes: one that is not UTF-8 opens, saves and prints,
// and every message shows it escaped. Its conversion to UTF-16 once aborted
// the command (the note of a damaged labels file, the sheet's header, a
// sheet's extension, a firmware export's message).
TEST_F(LabelCommandsTest, NamesThatAreNotUtf8WorkAndAreShownEscaped) {
    std::filesystem::copy_file(folder / "till.qkbd", folder / "till\xe9.qkbd");
    folder.Write("till\xe9.qkbd.labels.json", std::vector<std::uint8_t>{'{'});
    const std::string till = Path("till\xe9.qkbd");
    const std::string note = "korvelctl: note: " + Path("till\\xe9.qkbd.labels.json") +
                             ": not JSON; the configuration opens without labels\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* written;  // the file the command makes
    } commands[] = {
        {"show", {"show", till}, nullptr},
        {"export", {"export", till, "-o", Path("till\xe9.json")}, "till\xe9.json"},
        {"diff", {"diff", till, till}, nullptr},
        {"legends", {"legends", till, "-o", Path("till\xe9.svg")}, "till\xe9.svg"},
        {"set",
         {"set", till, "--slot", "1", "--label", "VOID", "-o", Path("new\xe9.qkbd")},
         "new\xe9.qkbd.labels.json"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.err, c.args[0] == "diff" ? note + note : note);
        if (c.written) {
            EXPECT_TRUE(std::filesystem::exists(folder / c.written));
        }
    }
    EXPECT_NE(Bytes("till\xe9.svg").find("till\\xe9.qkbd"), std::string::npos) << "the sheet names its file";

    const Outcome badExtension = Korvelctl({"legends", till, "-o", Path("till.sv\xe9")});
    EXPECT_EQ(badExtension.code, 2);
    EXPECT_EQ(badExtension.err,
              "korvelctl: legends: the output file must end in .svg or .pdf: " + Path("till.sv\\xe9") + "\n");
    const Outcome export_ = Korvelctl({"export-firmware", till, "--source", Path("fw\xe9.bin"), "-o", Path("out.bin")});
    EXPECT_EQ(export_.code, 2) << export_.err;
    EXPECT_NE(export_.err.find(Path("fw\\xe9.bin")), std::string::npos) << export_.err;
}
#endif

#ifndef _WIN32
// The disk fills while the labels file is written, after the configuration
// file: import fails and both old files stay (it once replaced the
// configuration and left the old labels beside it). A labels file of every
// key is larger than the configuration, so a size limit between the two
// stops it alone.
TEST_F(LabelCommandsTest, ImportOnADiskThatFillsUpKeepsBothOldFiles) {
    ASSERT_EQ(Set({"--slot", "0", "--label", "TOTAL"}).code, 0);
    const std::string configBefore = Bytes("till.qkbd");
    const std::string labelsBefore = Bytes("till.qkbd.labels.json");
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    EncodeKeyFunction(KeyFunction::Keys({5}), RecordKind::Key, *image->GetKeyRecord(0, 0));
    KeyLabels every;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kSlotsPerLayer; ++slot)
            every.Set({RecordKind::Key, layer, slot}, "Label of some key");
    }
    const std::string text = ExportConfigText(image->Data(), every).text;
    folder.Write("every.json", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    ASSERT_GT(LabelFileText(image->Data(), every).size(), 2 * kDevConfigSize);

    const int code = korvel::testing::RunInChildProcess([&] {
        korvel::testing::LimitFileSize(2 * kDevConfigSize);
        return Korvelctl({"import", Path("every.json"), "-o", Path("till.qkbd")}).code;
    });
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(Bytes("till.qkbd") == configBefore) << "the configuration was replaced";
    EXPECT_TRUE(Bytes("till.qkbd.labels.json") == labelsBefore);
    EXPECT_EQ(folder.Names().size(), 3u) << "a temporary file was left";
}

// "<name>.labels.json" is too long for the system: set without labels saves
// (there is no labels file to replace), set with one fails before the
// configuration is replaced. (On Windows the path's limit comes first.)
TEST_F(LabelCommandsTest, ANameTooLongForItsLabelsFile) {
    const std::string name = Path(std::string(245, 'n') + ".qkbd");
    std::filesystem::copy_file(folder / "till.qkbd", name);
    const Outcome plain = Korvelctl({"set", name, "--slot", "0", "--keys", "a", "-o", name});
    EXPECT_EQ(plain.code, 0) << plain.err;
    const std::string before = Bytes(std::string(245, 'n') + ".qkbd");
    const Outcome labelled = Korvelctl({"set", name, "--slot", "0", "--keys", "b", "--label", "TOTAL", "-o", name});
    EXPECT_EQ(labelled.code, 2);
    EXPECT_EQ(labelled.err, "korvelctl: cannot write " + name + " and its labels: File name too long\n");
    EXPECT_TRUE(Bytes(std::string(245, 'n') + ".qkbd") == before);
}
#endif

TEST_F(LabelCommandsTest, ATooLongLabelIsRefusedAndNothingIsWritten) {
    const Outcome set =
        Korvelctl({"set", Path("till.qkbd"), "--slot", "0", "--label", "TOTAL\nOF THE\nDAY", "-o", Path("new.qkbd")});
    EXPECT_EQ(set.code, 2);
    // Two line feeds make three lines, one more than a label may have. The message shows them as
    // \x0a and so stays on one line itself.
    EXPECT_EQ(set.err, "korvelctl: set: --label \"TOTAL\\x0aOF THE\\x0aDAY\": a label has at most 2 lines\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "new.qkbd"));
    EXPECT_FALSE(std::filesystem::exists(folder / "new.qkbd.labels.json"));
}

// set once took these, and a sheet as PDF then failed, or showed the label reversed.
TEST_F(LabelCommandsTest, NoncharactersAndDirectionControlsAreRefused) {
    const struct {
        const char* label;
        const char* why;
    } cases[] = {
        {"TOTAL\xef\xb7\x90", "a label cannot hold U+FDD0, which is no character"},
        {"\xf4\x8f\xbf\xbf", "a label cannot hold U+10FFFF, which is no character"},
        {"\xe2\x80\xaeLATOT", "a label cannot hold U+202E, which changes the direction of the text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Outcome set =
            Korvelctl({"set", Path("till.qkbd"), "--slot", "0", "--label", c.label, "-o", Path("new.qkbd")});
        EXPECT_EQ(set.code, 2);
        EXPECT_NE(set.err.find(c.why), std::string::npos) << set.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "new.qkbd"));
    }
}

TEST_F(LabelCommandsTest, TheShopTillPrintsItsLabelsWithOrWithoutTheFunctions) {
    const Outcome imported = Korvelctl({"import", KORVEL_SHOP_TILL_JSON, "-o", Path("shop.qkbd")});
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Outcome sheet = Korvelctl({"legends", Path("shop.qkbd"), "--layer", "all", "-o", Path("shop.svg")});
    ASSERT_EQ(sheet.code, 0) << sheet.err;
    const Outcome bare =
        Korvelctl({"legends", Path("shop.qkbd"), "--layer", "all", "--no-functions", "-o", Path("bare.svg")});
    ASSERT_EQ(bare.code, 0) << bare.err;
    const std::string full = Bytes("shop.svg");
    const std::string labelsOnly = Bytes("bare.svg");
    // The angle brackets tie a match to the complete text of an SVG element: ">7<" below finds a
    // key printed as 7, but not the 7 inside a longer text.
    for (const char* label : {">TOTAL<", ">Coffee<", ">chocolate<", ">Drinks<", ">Manager<", ">Dept 2<"}) {
        EXPECT_NE(full.find(label), std::string::npos) << label;
        EXPECT_NE(labelsOnly.find(label), std::string::npos) << label;
    }
    // Functions of labelled keys only with them; unlabelled keys keep theirs.
    EXPECT_NE(full.find(">F13 2 Enter<"), std::string::npos);
    // This text is the function of a labelled key, so --no-functions drops it. The key 7 has no
    // label and keeps its function, or it would be printed blank.
    EXPECT_EQ(labelsOnly.find(">F13 2 Enter<"), std::string::npos);
    EXPECT_NE(labelsOnly.find(">7<"), std::string::npos);
}

}  // namespace
}  // namespace korvel::ctl
