#include "LabelFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <utility>

#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "ConfigFile.h"
#include "Crc32.h"
#include "DeepLabelFile.h"
#include "FileIO.h"
#include "FileWriteError.h"
#include "ModelCatalogue.h"
#include "SampleLabels.h"
#include "TempFolder.h"

namespace korvel {
namespace {

using testing::TempFolder;

// The id must be one of the default edition, because the result of FindById is dereferenced
// unchecked.
std::unique_ptr<CDevConfig> NewImage(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(modelId));
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the caller reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LabelFile, SavedBesideTheConfigurationAndReadBack) {
    TempFolder folder;
    const auto image = NewImage(18);
    // Set by hand, so that the check below shows the save clearing it.
    image->modified = true;
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error))
        << error.message();
    EXPECT_FALSE(image->modified);
    // The exact size shows that no label data was added to the configuration file.
    EXPECT_EQ(std::filesystem::file_size(folder / "till.qkbd"), kDevConfigSize);
    // The suffix is appended to the full file name, extension included.
    EXPECT_TRUE(std::filesystem::exists(folder / "till.qkbd.labels.json"));

    const LabelFileRead read = ReadLabelFile(folder / "till.qkbd", image->Data());
    EXPECT_EQ(read.status, LabelFileStatus::Read) << read.note;
    EXPECT_EQ(read.labels, test::SampleLabels());
}

TEST(LabelFile, NoLabelsRemovesTheFileOfAnEarlierSave) {
    TempFolder folder;
    const auto image = NewImage(18);
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error));
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, {}, folder / "till.qkbd", error)) << error.message();
    EXPECT_FALSE(std::filesystem::exists(folder / "till.qkbd.labels.json"));
    const LabelFileRead read = ReadLabelFile(folder / "till.qkbd", image->Data());
    // A missing labels file is the normal case for a configuration without labels, so it has its
    // own status and no note.
    EXPECT_EQ(read.status, LabelFileStatus::Absent);
    EXPECT_TRUE(read.note.empty());
}

TEST(LabelFile, AFailedSaveLeavesBothFilesAsTheyWere) {
    TempFolder folder;
    const auto image = NewImage(18);
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error));
    const std::string configBefore = FileText(folder / "till.qkbd");
    const std::string labelsBefore = FileText(folder / "till.qkbd.labels.json");

    // Both the image and the labels change before the failing save, so writing either file would
    // show in the comparison.
    EncodeKeyFunction(KeyFunction::Keys({4}), RecordKind::Key, *image->GetKeyRecord(0, 0));
    KeyLabels changed = test::SampleLabels();
    changed.Set({RecordKind::Key, 0, 0}, "VOID");
    InjectWriteFailure({0, FileWriteError::DiskFull});
    // An ASSERT would leave the test before the injection is stopped below.
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, changed, folder / "till.qkbd", error));
    StopInjectingWriteFailures();
    EXPECT_EQ(error, std::error_code(FileWriteError::DiskFull));
    // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
    EXPECT_TRUE(FileText(folder / "till.qkbd") == configBefore);
    EXPECT_TRUE(FileText(folder / "till.qkbd.labels.json") == labelsBefore);
}

TEST(LabelFile, AnUnwritableLabelsFileStopsTheSaveBeforeTheImageIsWritten) {
    TempFolder folder;
    const auto image = NewImage(18);
    // A folder in the place of the labels file makes writing that file fail. The configuration
    // must not exist afterwards, so the labels have to fail before the image is put in place.
    std::filesystem::create_directory(folder / "till.qkbd.labels.json");
    std::error_code error;
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(std::filesystem::exists(folder / "till.qkbd"));
}

TEST(LabelFile, ADamagedOrForeignFileGivesANoteAndNoLabels) {
    const auto image = NewImage(18);
    const std::string good = LabelFileText(image->Data(), test::SampleLabels());
    const auto bytes = BytesOf(image->Data());
    char crcText[9];
    std::snprintf(crcText, sizeof crcText, "%08x", Crc32(bytes.data(), bytes.size()));
    const std::string crc = crcText;
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        std::string note;  // the start of the note
    };
    const Case cases[] = {
        {"empty", "", "not JSON"},
        {"cut short", good.substr(0, good.size() / 2), "not JSON"},
        {"nested deep", std::string(100000, '['), "damaged at /0/0/0/0/0/0/0/0: nested deeper than 8 levels"},
        {"a syntax error", replaced("\"keys\": 112", "\"keys\" 112"), "not JSON"},
        {"a field twice", replaced("\"keys\": 112", "\"keys\": 112, \"keys\": 112"),
         "damaged at /keys: field given twice"},
        {"other format", replaced("korvel-labels", "korvel-configuration"), "damaged at /format"},
        {"other version", replaced("\"version\": 2", "\"version\": 3"), "damaged at /version: expected 1 or 2"},
        {"no CRC-32 in version 2", replaced("\"configurationCrc32\": \"" + crc + "\",", ""),
         "damaged at /configurationCrc32: missing"},
        {"a CRC-32 in version 1", replaced("\"version\": 2", "\"version\": 1"),
         "damaged at /configurationCrc32: unknown field in version 1"},
        {"a CRC-32 that is no hex", replaced(crc, "0x" + crc.substr(2)),
         "damaged at /configurationCrc32: expected 8 lower-case hex digits"},
        {"saved with another configuration", replaced(crc, crc == "00000000" ? "00000001" : "00000000"),
         "it was saved with another version of the configuration (CRC-32 0000000"},
        {"other model id", replaced("\"id\": 18", "\"id\": 17"),
         "it was made for model 17 \"  Rowan (USB)\", the configuration is of model 18 \"  Rowan (USB)\""},
        {"other model name", replaced("Rowan (USB)", "Rowan\\u001b[2J"),
         "it was made for model 18 \"  Rowan\\x1b[2J\""},
        {"other key count", replaced("\"keys\": 112", "\"keys\": 60"),
         "it was made for 60 keys, the configuration has 112"},
        {"unknown field", replaced("\"keys\": 112", "\"keys\": 112, \"colour\": 1"),
         "damaged at /colour: unknown field"},
        {"label too long", replaced("\"TOTAL\"", "\"TOTAL TOTAL TOTAL TOTAL\""),
         "damaged at /labels/keys/0/label: line 1 of the label has 23 characters"},
        {"no such slot", replaced("\"slot\": 17", "\"slot\": 128"), "damaged at /labels/keys/1: no such place"},
        {"slot past the range of int", replaced("\"slot\": 17", "\"slot\": 4294967313"),
         "damaged at /labels/keys/1: no such place"},
        {"position 0", replaced("\"position\": 2", "\"position\": 0"), "damaged at /labels/keylock/0: no such place"},
        {"place twice", replaced("\"layer\": 2,\n        \"slot\": 17", "\"layer\": 1,\n        \"slot\": 0"),
         "damaged at /labels/keys/1: a place given twice"},
        {"label a number", replaced("\"Manager\"", "7"), "damaged at /labels/keylock/0: expected"},
        {"empty label", replaced("\"Manager\"", "\"\""), "damaged at /labels/keylock/0/label: an empty label"},
        // Written before such labels were refused; the file is kept aside by the next save.
        {"a noncharacter", replaced("\"Manager\"", "\"Mana\\ufdd0ger\""),
         "damaged at /labels/keylock/0/label: a label cannot hold U+FDD0, which is no character"},
        {"a direction control", replaced("\"Manager\"", "\"\\u202eManager\""),
         "damaged at /labels/keylock/0/label: a label cannot hold U+202E, which changes the direction of the text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LabelFileRead read = ParseLabelFile(c.text, image->Data());
        EXPECT_EQ(read.status, LabelFileStatus::Ignored);
        EXPECT_TRUE(read.labels.Empty());
        EXPECT_EQ(read.note.substr(0, c.note.size()), c.note) << read.note;
    }
}

// Lists nested tens of thousands deep once took every reader of the file
// past the end of its stack. The margin: a 1 MiB stack, half of what the
// Windows programs reserve.
TEST(LabelFile, ADeeplyNestedFileIsANoteOnASmallStack) {
    const auto image = NewImage(18);
    const std::string text = test::DeepLabelFileText(image->Data(), test::SampleLabels(), 70000);
#ifndef _WIN32
    const int result = testing::RunInChildProcess([&] {
        testing::LimitStack(1024 * 1024);
        const LabelFileRead read = ParseLabelFile(text, image->Data());
        return read.status == LabelFileStatus::Ignored &&
                       read.note == "damaged at /labels/keylock/0/0/0/0/0/0: nested deeper than 8 levels"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0) << "1: another note; -1: the child crashed";
#else
    const LabelFileRead read = ParseLabelFile(text, image->Data());
    EXPECT_EQ(read.note, "damaged at /labels/keylock/0/0/0/0/0/0: nested deeper than 8 levels");
#endif
}

TEST(LabelFile, TheNoteNamesTheFileAndThatTheConfigurationOpens) {
    TempFolder folder;
    const auto image = NewImage(18);
    // No configuration file is written here: the path only supplies the name, and the image comes
    // from memory.
    WriteText(folder / "till.qkbd.labels.json", "{");
    const LabelFileRead read = ReadLabelFile(folder / "till.qkbd", image->Data());
    EXPECT_EQ(read.status, LabelFileStatus::Ignored);
    EXPECT_EQ(read.note,
              (folder / "till.qkbd.labels.json").string() + ": not JSON; the configuration opens without labels");
}

TEST(LabelFile, ASaveKeepsALabelsFileItCouldNotReadAside) {
    TempFolder folder;
    const auto image = NewImage(17);
    // The file on disk belongs to model 18 while model 17 is saved, so the save finds labels it
    // cannot use.
    WriteText(folder / "till.qkbd.labels.json", LabelFileText(NewImage(18)->Data(), test::SampleLabels()));
    // The first save has no labels and moves the foreign file to .old; the second writes new
    // labels and must leave that .old file alone.
    for (const KeyLabels& labels : {KeyLabels(), test::SampleLabels()}) {
        std::error_code error;
        ASSERT_TRUE(SaveConfigurationWithLabels(*image, labels, folder / "till.qkbd", error)) << error.message();
        // Parsed against model 18, since the kept file would be ignored for model 17.
        EXPECT_EQ(ParseLabelFile(FileText(folder / "till.qkbd.labels.json.old"), NewImage(18)->Data()).labels,
                  test::SampleLabels());
        EXPECT_EQ(ReadLabelFile(folder / "till.qkbd", image->Data()).labels, labels);
    }
}

// Files written before the labels file named its configuration stay readable.
TEST(LabelFile, AFileOfVersion1WithoutACrcIsRead) {
    const auto image = NewImage(18);
    const std::string text =
        R"json({"format": "korvel-labels", "version": 1, "model": {"id": 18, "name": "  Rowan (USB)"},
        "keys": 112, "labels": {"keys": [{"layer": 1, "slot": 0, "label": "TOTAL"}]}})json";
    const LabelFileRead read = ParseLabelFile(text, image->Data());
    EXPECT_EQ(read.status, LabelFileStatus::Read) << read.note;
    EXPECT_EQ(read.labels.Get({RecordKind::Key, 0, 0}), "TOTAL");
}

// A save of the configuration and its labels that cannot finish leaves both
// old files: a full disk while the labels file is written (after the
// configuration's), and a step after the configuration was replaced that
// fails (the labels file's place taken, the old labels file not removable).
class LabelFilePairTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code error;
        ASSERT_TRUE(SaveConfigurationWithLabels(*image, test::SampleLabels(), config, error)) << error.message();
        configBefore = FileText(config);
        labelsBefore = FileText(labelsFile);
        EncodeKeyFunction(KeyFunction::Keys({4}), RecordKind::Key, *image->GetKeyRecord(0, 0));
        image->modified = true;
        changed.Set({RecordKind::Key, 0, 0}, "VOID");
    }
    void TearDown() override {
        StopInjectingWriteFailures();
        WatchReplacementsForTests({});
    }
    void ExpectBothOld() {
        EXPECT_TRUE(FileText(config) == configBefore) << "the configuration was replaced";
        EXPECT_TRUE(FileText(labelsFile) == labelsBefore) << "the labels file was replaced";
        EXPECT_TRUE(image->modified);
    }

    TempFolder folder;
    std::unique_ptr<CDevConfig> image = NewImage(18);
    std::filesystem::path config = folder / "till.qkbd";
    std::filesystem::path labelsFile = folder / "till.qkbd.labels.json";
    std::string configBefore;
    std::string labelsBefore;
    KeyLabels changed = test::SampleLabels();
};

TEST_F(LabelFilePairTest, AFullDiskWhileTheLabelsAreWrittenKeepsBothOldFiles) {
    InjectWriteFailure({0, FileWriteError::DiskFull, 1});
    std::error_code error;
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, changed, config, error));
    EXPECT_EQ(error, std::error_code(FileWriteError::DiskFull));
    ExpectBothOld();
}

TEST_F(LabelFilePairTest, AFailureAfterTheConfigurationWasReplacedPutsItBack) {
    const struct {
        const char* what;
        bool withLabels;
    } cases[] = {{"the labels file cannot take its place", true}, {"the old labels file cannot be removed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool done = false;  // once: putting the configuration back replaces it again
        WatchReplacementsForTests([&](const std::filesystem::path& replaced) {
            if (replaced.filename() != "till.qkbd" || std::exchange(done, true)) return;
            // What another program may do between the two steps: clean
            // away the labels file's temporary, or stand in the way of the
            // old labels file's removal.
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path());
            }
            std::filesystem::rename(labelsFile, folder / "aside");
            std::filesystem::create_directories(labelsFile / "in-the-way");
        });
        std::error_code error;
        EXPECT_FALSE(SaveConfigurationWithLabels(*image, c.withLabels ? changed : KeyLabels(), config, error));
        EXPECT_TRUE(error);
        WatchReplacementsForTests({});
        std::filesystem::remove_all(labelsFile);
        std::filesystem::rename(folder / "aside", labelsFile);
        ExpectBothOld();
    }
}

// The first save of a configuration that cannot finish leaves no file.
TEST(LabelFile, AFailedFirstSaveLeavesNoConfiguration) {
    TempFolder folder;
    const auto image = NewImage(18);
    WatchReplacementsForTests([&](const std::filesystem::path&) {
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
            if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path());
        }
    });
    std::error_code error;
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error));
    WatchReplacementsForTests({});
    EXPECT_TRUE(error);
    EXPECT_TRUE(folder.Names().empty());
}

#ifndef _WIN32
// Killed between the two replacements: the new configuration stands beside
// the old labels file. The next open refuses it by its CRC-32 (the labels
// are those of other keys), and the next save keeps it aside. Its temporary
// file, left behind, goes with a later save once it is stale, labels or not.
TEST_F(LabelFilePairTest, KilledBetweenTheReplacementsTheNextOpenRefusesTheOldLabels) {
    const int result = testing::RunInChildProcess([&] {
        WatchReplacementsForTests([](const std::filesystem::path& replaced) {
            if (replaced.filename() == "till.qkbd") raise(SIGKILL);
        });
        std::error_code error;
        SaveConfigurationWithLabels(*image, changed, config, error);
        return 1;
    });
    EXPECT_EQ(result, -1) << "the child was not killed";
    EXPECT_FALSE(FileText(config) == configBefore);
    const LabelFileRead read = ReadLabelFile(config, image->Data());
    EXPECT_EQ(read.status, LabelFileStatus::Ignored);
    EXPECT_TRUE(read.labels.Empty());
    EXPECT_NE(read.note.find("it was saved with another version of the configuration"), std::string::npos) << read.note;

    std::vector<std::filesystem::path> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        if (entry.path().extension() == ".tmp") temporaries.push_back(entry.path());
    }
    ASSERT_EQ(temporaries.size(), 1u) << "the labels file's temporary";
    std::filesystem::last_write_time(temporaries[0],
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, KeyLabels(), config, error)) << error.message();
    EXPECT_FALSE(std::filesystem::exists(temporaries[0]));
    EXPECT_TRUE(FileText(folder / "till.qkbd.labels.json.old") == labelsBefore);
    EXPECT_FALSE(std::filesystem::exists(labelsFile));
}

// A labels save killed halfway leaves its temporary file; a later save of the
// configuration removes it once it is stale, also one without labels (which
// writes no labels file and once left it for good).
TEST(LabelFile, ASaveWithoutLabelsRemovesStaleLabelsTemporaries) {
    TempFolder folder;
    const auto image = NewImage(18);
    ASSERT_EQ(testing::RunInChildProcess([&] {
                  PendingFile file;
                  std::error_code error;
                  if (!file.Open(folder / "till.qkbd.labels.json", error)) return 1;
                  _exit(0);  // killed: no destructor runs
              }),
              0);
    ASSERT_EQ(folder.Names().size(), 1u);
    const std::filesystem::path leftover = folder / folder.Names()[0];
    std::filesystem::last_write_time(leftover, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, KeyLabels(), folder / "till.qkbd", error)) << error.message();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"till.qkbd"});
}
#endif

// A name so long that "<name>.labels.json" is too long for the system: saved
// without labels there is no labels file to replace; with labels the save
// fails before anything is replaced.
TEST(LabelFile, ANameTooLongForALabelsFile) {
    TempFolder folder;
    const auto image = NewImage(18);
    const std::filesystem::path config = folder / (std::string(245, 'n') + ".qkbd");
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, KeyLabels(), config, error)) << error.message();
    const std::string before = FileText(config);
    EncodeKeyFunction(KeyFunction::Keys({4}), RecordKind::Key, *image->GetKeyRecord(0, 0));
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, test::SampleLabels(), config, error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(FileText(config) == before);
    EXPECT_EQ(folder.Names().size(), 1u);
}

}  // namespace
}  // namespace korvel
