#include "ConfigFile.h"

#include <gtest/gtest.h>

#include <memory>

#include "ConfigMessages.h"
#include "FileIO.h"
#include "ModelCatalogue.h"
#include "TempFolder.h"

namespace korvel {
namespace {

using testing::TempFolder;

// Only u"DUV" selects the second catalogue; the u"" of the cases, like any other text, gives the
// default edition. Both are static so that the references, and model pointers taken from them,
// stay valid for the whole run.
const CModelCatalogue& Catalogue(std::u16string_view edition) {
    static const CModelCatalogue defaultEdition(kDefaultEditionName);
    static const CModelCatalogue duvEdition(u"DUV");
    return edition == u"DUV" ? duvEdition : defaultEdition;
}

// Sets only the id and the name, the two fields the cases vary. BytesOf gives a view of the
// record, so the bytes are copied into the vector before the record is freed.
std::vector<std::uint8_t> FileOf(int modelId, std::u16string_view modelName) {
    auto record = std::make_unique<DevConfigData>();
    record->modelId = static_cast<std::uint8_t>(modelId);
    record->SetModelName(modelName);
    const auto bytes = BytesOf(*record);
    return {bytes.begin(), bytes.end()};
}

struct CheckCase {
    const char* what;
    std::vector<std::uint8_t> file;
    std::u16string_view edition;
    ConfigFileStatus status;
    int modelId;  // of the catalogue model found, 0 for none
};

TEST(ConfigFileCheck, DecidesAsOpenDoes) {
    auto shorter = FileOf(2, u"  Alder (USB)");
    shorter.pop_back();
    auto longer = FileOf(2, u"  Alder (USB)");
    longer.push_back(0);
    // The size must match to the byte. A known id then needs its own name, with outer white space
    // ignored: "Alder (USB)" plus a tab passes, a second space inside does not. An unknown id is
    // looked up by name, now with the leading spaces required, so id 5 with "  Maple (USB)" is
    // OldFashioned and yields model 14.
    const CheckCase cases[] = {
        {"matching id and name", FileOf(2, u"  Alder (USB)"), u"", ConfigFileStatus::Accepted, 2},
        {"one byte short", shorter, u"", ConfigFileStatus::Refused, 0},
        {"one byte long", longer, u"", ConfigFileStatus::Refused, 0},
        {"empty", {}, u"", ConfigFileStatus::Refused, 0},
        {"unknown id, known name", FileOf(5, u"  Maple (USB)"), u"", ConfigFileStatus::OldFashioned, 14},
        {"unknown id, name without its spaces", FileOf(5, u"Maple (USB)"), u"", ConfigFileStatus::Refused, 0},
        {"unknown id and name", FileOf(99, u"  Oak"), u"", ConfigFileStatus::Refused, 0},
        {"known id, other name", FileOf(2, u"  Birch (USB)"), u"", ConfigFileStatus::Refused, 0},
        {"known id, name differs in outer spaces", FileOf(2, u"Alder (USB)\t "), u"", ConfigFileStatus::Accepted, 2},
        {"known id, name differs inside", FileOf(2, u"  Alder  (USB)"), u"", ConfigFileStatus::Refused, 0},
        {"default file in the DUV edition", FileOf(2, u"  Alder (USB)"), u"DUV", ConfigFileStatus::Refused, 0},
        {"DUV file in the DUV edition", FileOf(28, u"  Stork"), u"DUV", ConfigFileStatus::Accepted, 28},
        {"DUV file in the default edition", FileOf(28, u"  Stork"), u"", ConfigFileStatus::Refused, 0},
    };
    for (const auto& c : cases) {
        const ConfigFileCheck check = CheckConfigurationFile(c.file, Catalogue(c.edition));
        EXPECT_EQ(check.status, c.status) << c.what;
        EXPECT_EQ(check.model ? check.model->id : 0, c.modelId) << c.what;
        // An old-fashioned file counts as usable: like an accepted one it carries message id 0.
        EXPECT_EQ(check.MessageId(), c.status == ConfigFileStatus::Refused ? IDS_WRONG_FILE_CONTENTS : 0) << c.what;
    }
}

TEST(ConfigFileRead, SavedImageReadsBackUnchanged) {
    TempFolder folder;
    const auto path = folder / "maple.qkbd";
    auto image = std::make_unique<CDevConfig>(*Catalogue(u"").FindById(14));
    image->GetKeyRecord(2, 17)->codes[0] = 30;
    // Set beforehand, so that the false expected after the save can only come from the save
    // itself.
    image->modified = true;
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationFile(*image, path, error)) << error.message();
    EXPECT_FALSE(image->modified);
    // The file is the bare record with nothing before or after it, which is why the check can
    // insist on an exact size.
    EXPECT_EQ(std::filesystem::file_size(path), kDevConfigSize);

    auto read = std::make_unique<ConfigFileRead>(ReadConfigurationFile(path, Catalogue(u"")));
    EXPECT_EQ(read->check.status, ConfigFileStatus::Accepted);
    EXPECT_EQ(read->check.model->id, 14);
    EXPECT_TRUE(std::ranges::equal(BytesOf(read->record), BytesOf(image->Data())));
}

TEST(ConfigFileRead, MissingOrWrongSizedFiles) {
    TempFolder folder;
    auto missing = std::make_unique<ConfigFileRead>(ReadConfigurationFile(folder / "none.qkbd", Catalogue(u"")));
    EXPECT_EQ(missing->check.status, ConfigFileStatus::CannotOpen);
    EXPECT_EQ(missing->check.MessageId(), IDS_CANNOT_OPEN_FILE);
    EXPECT_TRUE(missing->error);

    auto folderItself = std::make_unique<ConfigFileRead>(ReadConfigurationFile(folder.Path(), Catalogue(u"")));
    EXPECT_EQ(folderItself->check.status, ConfigFileStatus::CannotOpen);

    const std::vector<std::uint8_t> big(3 * kDevConfigSize, 0);
    auto tooBig =
        std::make_unique<ConfigFileRead>(ReadConfigurationFile(folder.Write("big.qkbd", big), Catalogue(u"")));
    EXPECT_EQ(tooBig->check.status, ConfigFileStatus::Refused);
    EXPECT_EQ(tooBig->check.MessageId(), IDS_WRONG_FILE_CONTENTS);
}

TEST(ConfigFileSave, FailedSaveKeepsTheImageModifiedAndLeavesNoFile) {
    TempFolder folder;
    auto image = std::make_unique<CDevConfig>(*Catalogue(u"").FindById(1));
    image->modified = true;
    std::error_code error;
    // The parent folder does not exist. The save must neither create it nor clear the modified
    // flag, or the user's changes would pass for stored.
    EXPECT_FALSE(SaveConfigurationFile(*image, folder / "no-such-folder" / "x.qkbd", error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(image->modified);
    EXPECT_TRUE(folder.Names().empty());
}

TEST(ConfigFileNames, ExtensionFollowsTheMsrLayout) {
    DevConfigData record{};
    // Only layout 1 gives qmsr; 0, the value of an empty record, falls to qkbd like 2.
    const std::pair<std::uint8_t, std::u16string_view> cases[] = {{1, u"qmsr"}, {2, u"qkbd"}, {0, u"qkbd"}};
    for (const auto& [layout, extension] : cases) {
        record.msrLayout = layout;
        // The braces widen the byte to int, as a stream would print it as a character.
        EXPECT_EQ(ConfigFileExtension(record), extension) << int{layout};
    }
}

TEST(ConfigFileNames, ProposedNameHasTrimmedModelTimeAndExtension) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    // Months in std::tm count from 0, so 4 appears as 05 in the name; years count from 1900.
    // Single digits are padded, which turns 14, 3 and 9 into 140309.
    time.tm_mon = 4;
    time.tm_mday = 7;
    time.tm_hour = 14;
    time.tm_min = 3;
    time.tm_sec = 9;
    DevConfigData record{};
    record.msrLayout = 2;
    record.SetModelName(u"  Alder (USB)");
    EXPECT_EQ(ProposedConfigFileName(record, time), u"Alder (USB)_20260507-140309.qkbd");
    // A slash would split the name into a folder and a file, so it becomes a comma. The space at
    // the end is trimmed as well.
    record.SetModelName(u"  Alder (PS/2) ");
    record.msrLayout = 1;
    EXPECT_EQ(ProposedConfigFileName(record, time), u"Alder (PS,2)_20260507-140309.qmsr");
}

struct SavePathCase {
    std::u16string_view chosen;
    std::uint8_t msrLayout;
    std::u16string_view saved;
};

TEST(ConfigFileNames, SavePathGetsTheExtensionUnlessItHasOne) {
    // Either extension is kept, even the one of the other layout. The comparison minds case and
    // needs the dot: till.QKBD and a file called just qkbd both get .qkbd appended.
    const SavePathCase cases[] = {
        {u"c:\\data\\till.qkbd", 2, u"c:\\data\\till.qkbd"},
        {u"till.qmsr", 2, u"till.qmsr"},
        {u"till.qkbd", 1, u"till.qkbd"},
        {u"till.QKBD", 2, u"till.QKBD.qkbd"},
        {u"till", 2, u"till.qkbd"},
        {u"till", 1, u"till.qmsr"},
        {u"till.qkb", 2, u"till.qkb.qkbd"},
        {u"qkbd", 2, u"qkbd.qkbd"},
    };
    DevConfigData record{};
    for (const auto& c : cases) {
        record.msrLayout = c.msrLayout;
        EXPECT_EQ(WithConfigFileExtension(c.chosen, record), c.saved);
    }
}

TEST(ConfigMessages, TextsOfTheFileCommands) {
    EXPECT_EQ(DefaultConfigMessageText(IDS_WRONG_FILE_CONTENTS),
              u"The file contains wrong contents or format mismatch.");
    EXPECT_EQ(DefaultConfigMessageText(IDS_CANNOT_OPEN_FILE), u"Could not open the specified file.");
    EXPECT_EQ(DefaultConfigMessageText(IDS_CONFIG_STORED_TO_FILE), u"Configuration data has ben stored to a file.");
    // An id without a text gives an empty string.
    EXPECT_EQ(DefaultConfigMessageText(208), u"");
}

}  // namespace
}  // namespace korvel
