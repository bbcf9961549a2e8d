#include "LabelFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#ifndef _WIN32
#include "ChildProcess.h"
#endif
#include "ConfigFile.h"
#include "DeepLabelFile.h"
#include "FileIO.h"
#include "FileWriteError.h"
#include "ModelCatalogue.h"
#include "SampleLabels.h"
#include "TempFolder.h"

namespace korvel {
namespace {

using testing::TempFolder;

std::unique_ptr<CDevConfig> NewImage(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(modelId));
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LabelFile, SavedBesideTheConfigurationAndReadBack) {
    TempFolder folder;
    const auto image = NewImage(18);
    image->modified = true;
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error))
        << error.message();
    EXPECT_FALSE(image->modified);
    EXPECT_EQ(std::filesystem::file_size(folder / "till.qkbd"), kDevConfigSize);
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

    EncodeKeyFunction(KeyFunction::Keys({4}), RecordKind::Key, *image->GetKeyRecord(0, 0));
    KeyLabels changed = test::SampleLabels();
    changed.Set({RecordKind::Key, 0, 0}, "VOID");
    InjectWriteFailure({0, FileWriteError::DiskFull});
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, changed, folder / "till.qkbd", error));
    StopInjectingWriteFailures();
    EXPECT_EQ(error, std::error_code(FileWriteError::DiskFull));
    EXPECT_TRUE(FileText(folder / "till.qkbd") == configBefore);
    EXPECT_TRUE(FileText(folder / "till.qkbd.labels.json") == labelsBefore);
}

TEST(LabelFile, AnUnwritableLabelsFileStopsTheSaveBeforeTheImageIsWritten) {
    TempFolder folder;
    const auto image = NewImage(18);
    std::filesystem::create_directory(folder / "till.qkbd.labels.json");
    std::error_code error;
    EXPECT_FALSE(SaveConfigurationWithLabels(*image, test::SampleLabels(), folder / "till.qkbd", error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(std::filesystem::exists(folder / "till.qkbd"));
}

TEST(LabelFile, ADamagedOrForeignFileGivesANoteAndNoLabels) {
    const auto image = NewImage(18);
    const std::string good = LabelFileText(image->Data(), test::SampleLabels());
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
        {"a field twice", replaced("\"keys\": 112", "\"keys\": 112, \"keys\": 112"), "damaged at /keys: field given twice"},
        {"other format", replaced("korvel-labels", "korvel-configuration"), "damaged at /format"},
        {"other version", replaced("\"version\": 1", "\"version\": 2"), "damaged at /version"},
        {"other model id",
         replaced("\"id\": 18", "\"id\": 17"),
         "it was made for model 17 \"  Rowan (USB)\", the configuration is of model 18 \"  Rowan (USB)\""},
        {"other model name",
         replaced("Rowan (USB)", "Rowan\\u001b[2J"),
         "it was made for model 18 \"  Rowan\\x1b[2J\""},
        {"other key count",
         replaced("\"keys\": 112", "\"keys\": 60"),
         "it was made for 60 keys, the configuration has 112"},
        {"unknown field",
         replaced("\"keys\": 112", "\"keys\": 112, \"colour\": 1"),
         "damaged at /colour: unknown field"},
        {"label too long",
         replaced("\"TOTAL\"", "\"TOTAL TOTAL TOTAL TOTAL\""),
         "damaged at /labels/keys/0/label: line 1 of the label has 23 characters"},
        {"no such slot", replaced("\"slot\": 17", "\"slot\": 128"), "damaged at /labels/keys/1: no such place"},
        {"slot past the range of int",
         replaced("\"slot\": 17", "\"slot\": 4294967313"),
         "damaged at /labels/keys/1: no such place"},
        {"position 0", replaced("\"position\": 2", "\"position\": 0"), "damaged at /labels/keylock/0: no such place"},
        {"place twice",
         replaced("\"layer\": 2,\n        \"slot\": 17", "\"layer\": 1,\n        \"slot\": 0"),
         "damaged at /labels/keys/1: a place given twice"},
        {"label a number", replaced("\"Manager\"", "7"), "damaged at /labels/keylock/0: expected"},
        {"empty label", replaced("\"Manager\"", "\"\""), "damaged at /labels/keylock/0/label: an empty label"},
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
    WriteText(folder / "till.qkbd.labels.json", "{");
    const LabelFileRead read = ReadLabelFile(folder / "till.qkbd", image->Data());
    EXPECT_EQ(read.status, LabelFileStatus::Ignored);
    EXPECT_EQ(read.note,
              (folder / "till.qkbd.labels.json").string() + ": not JSON; the configuration opens without labels");
}

TEST(LabelFile, ASaveKeepsALabelsFileItCouldNotReadAside) {
    TempFolder folder;
    const auto image = NewImage(17);
    WriteText(folder / "till.qkbd.labels.json", LabelFileText(NewImage(18)->Data(), test::SampleLabels()));
    for (const KeyLabels& labels : {KeyLabels(), test::SampleLabels()}) {
        std::error_code error;
        ASSERT_TRUE(SaveConfigurationWithLabels(*image, labels, folder / "till.qkbd", error)) << error.message();
        EXPECT_EQ(ParseLabelFile(FileText(folder / "till.qkbd.labels.json.old"), NewImage(18)->Data()).labels,
                  test::SampleLabels());
        EXPECT_EQ(ReadLabelFile(folder / "till.qkbd", image->Data()).labels, labels);
    }
}

}  // namespace
}  // namespace korvel
