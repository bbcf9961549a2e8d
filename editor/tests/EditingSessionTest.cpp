#include "EditingSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KeyEdit.h"
#include "KeyRecords.h"
#include "MsrSettings.h"
#include "ModelCatalogue.h"
#include "OldFormatImport.h"
#include "TempFolder.h"

namespace korvel::editor {
namespace {

using test::RecordOf;

const CModelCatalogue& Catalogue() {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return catalogue;
}

bool SameBytes(const KeyRecord& a, const KeyRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

const LabelPlace kKey{RecordKind::Key, 1, 9};
const LabelPlace kPosition{RecordKind::Keylock, 0, 3};
const KeyRecord kSequence = RecordOf({4, 5, 6}, 2);

// A new image of Maple (keys, MSR and a keylock), attached as the main
// window attaches it: not modified, so the state edits count from is saved.
class Session : public ::testing::Test {
protected:
    void SetUp() override {
        image_ = std::make_unique<CDevConfig>(*Catalogue().FindById(13));
        session_.Attach(*image_);
    }
    CDevConfig& Image() { return *image_; }
    // "TOTAL" on a sequence key: the edit most cases start from.
    bool DefineTotal() { return session_.DefineKey(kKey, kSequence, "TOTAL", Image().Data().keyNameLanguage).changed; }
    // The image saved with its labels file into the scratch folder.
    std::filesystem::path Saved() {
        std::error_code error;
        const auto path = folder_ / "maple.qkbd";
        EXPECT_TRUE(session_.Save(path, error)) << error.message();
        return path;
    }
    std::vector<std::uint8_t> Bytes() const {
        const auto bytes = BytesOf(image_->Data());
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<CDevConfig> image_;
    EditingSession session_;
    testing::TempFolder folder_;
};

TEST_F(Session, AKeyDefinitionWithItsLabelAndLanguageIsOneStepThatUndoTakesBackWhole) {
    const auto before = Bytes();
    const int language = Image().Data().keyNameLanguage + 1;
    const KeyStoreResult result = session_.DefineKey(kKey, kSequence, "TOTAL", language);
    EXPECT_TRUE(result.changed);
    EXPECT_TRUE(result.languageChanged);
    EXPECT_EQ(session_.History().UndoCount(), 1u);
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(1, 9), kSequence));
    EXPECT_EQ(session_.Labels().Get(kKey), "TOTAL");
    EXPECT_TRUE(Image().modified);

    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::KeyDefinition, {PageKind::Keyboard, 1}}));
    EXPECT_TRUE(undone->msrChanged) << "the MSR page names keys in the language";
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(session_.Labels().Empty());
    EXPECT_FALSE(Image().modified);

    ASSERT_TRUE(session_.Redo());
    EXPECT_EQ(session_.Labels().Get(kKey), "TOTAL");
    EXPECT_EQ(Image().Data().keyNameLanguage, language);
    EXPECT_TRUE(Image().modified);
}

TEST_F(Session, AnMsrSequenceWithTheLanguageIsOneStepOnTheMsrPage) {
    const auto before = Bytes();
    const int language = Image().Data().keyNameLanguage + 1;
    std::vector<std::uint8_t> codes(MsrSuffixBuffer(Image().Data(), 2).bytes.size(), 0);
    codes[0] = 40;
    const KeyStoreResult result = session_.DefineMsrSequence(2, true, codes, language);
    EXPECT_TRUE(result.changed);
    EXPECT_TRUE(result.languageChanged);
    EXPECT_EQ(session_.History().UndoCount(), 1u);
    EXPECT_EQ(Image().Data().tracks[2].suffixBlock[0], 40);

    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::KeyDefinition, {PageKind::Msr, -1}}));
    EXPECT_TRUE(undone->msrChanged);
    EXPECT_EQ(Bytes(), before);

    EXPECT_FALSE(
        session_.DefineMsrSequence(2, true, MsrSuffixBuffer(Image().Data(), 2).bytes, Image().Data().keyNameLanguage)
            .changed)
        << "the codes it holds are no step";
    EXPECT_FALSE(session_.DefineMsrSequence(3, true, codes, language).changed) << "there are three tracks";
    EXPECT_EQ(Bytes(), before);
}

TEST_F(Session, ADefinitionThatChangesNothingIsNoStep) {
    struct Case {
        std::string name;
        std::optional<std::string> label;
        bool changed;
    };
    const Case cases[] = {
        {"the same record, no label offered", std::nullopt, false},
        {"the same record and label", "", false},
        {"only the label", "Coffee L", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const KeyRecord same = *Image().GetKeyRecord(kKey.group, kKey.index);
        const KeyStoreResult result = session_.DefineKey(kKey, same, c.label, Image().Data().keyNameLanguage);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_FALSE(result.languageChanged);
        EXPECT_EQ(session_.History().CanUndo(), c.changed);
        EXPECT_EQ(Image().modified, c.changed);
    }
}

TEST_F(Session, AKeylockPositionAndItsLabelGoToEverySetAndComeBackTogether) {
    const KeyRecord lock = RecordOf({223}, 3);
    ASSERT_TRUE(session_.DefineKey(kPosition, lock, "Manager", Image().Data().keyNameLanguage).changed);
    for (int set = 0; set < kKeylockSetCount; ++set) {
        EXPECT_TRUE(SameBytes(*Image().GetKeylockRecord(3, nullptr, set), lock)) << set;
        EXPECT_EQ(session_.Labels().Get({RecordKind::Keylock, set, 3}), "Manager") << set;
    }
    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step.place, (EditPlace{PageKind::Keylock, -1}));
    EXPECT_FALSE(undone->msrChanged);
    EXPECT_TRUE(session_.Labels().Empty());
    EXPECT_EQ(Image().GetKeylockRecord(3, nullptr, 2)->codes[0], 0);
}

TEST_F(Session, ARefusedDefinitionKeepsTheRecordButTakesItsLabel) {
    // The dialog gave what a key cannot hold; what the user typed as the
    // label still counts, as one step.
    const KeyRecord keylockOnly = RecordOf({223});
    const KeyRecord before = *Image().GetKeyRecord(kKey.group, kKey.index);
    const KeyStoreResult result = session_.DefineKey(kKey, keylockOnly, "Lock", Image().Data().keyNameLanguage);
    EXPECT_EQ(result.error, KeyFunctionError::WrongRecordKind);
    EXPECT_TRUE(result.changed);
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(kKey.group, kKey.index), before));
    EXPECT_EQ(session_.Labels().Get(kKey), "Lock");
}

TEST_F(Session, ARefusedPasteKeepsEverything) {
    ASSERT_TRUE(DefineTotal());
    const auto before = Bytes();
    const KeyLabels labels = session_.Labels();
    // A keylock position's function on a key, its label with it.
    const KeyStoreResult result = session_.PasteKey(kKey, {RecordOf({223}), RecordKind::Keylock, "Lock"});
    EXPECT_EQ(result.error, KeyFunctionError::WrongRecordKind);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(session_.Labels(), labels);
    EXPECT_EQ(session_.History().UndoCount(), 1u);
}

TEST_F(Session, PasteAndClearOfAKeyCarryItsLabel) {
    ASSERT_TRUE(DefineTotal());
    const std::optional<ClipboardKey> copied = session_.CopyKey(kKey);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->label, "TOTAL");
    EXPECT_EQ(copied->kind, RecordKind::Key);

    const LabelPlace other{RecordKind::Key, 0, 20};
    ASSERT_TRUE(session_.PasteKey(other, *copied).changed);
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(0, 20), kSequence));
    EXPECT_EQ(session_.Labels().Get(other), "TOTAL");
    EXPECT_FALSE(session_.PasteKey(other, *copied).changed) << "the same key again is no step";

    ASSERT_TRUE(session_.ClearKey(kKey).changed);
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(kKey.group, kKey.index), KeyRecord{}));
    EXPECT_EQ(session_.Labels().Get(kKey), "");
    EXPECT_EQ(session_.History().UndoCount(), 3u);
    ASSERT_TRUE(session_.Undo());
    EXPECT_EQ(session_.Labels().Get(kKey), "TOTAL");

    EXPECT_FALSE(session_.CopyKey({RecordKind::Key, 0, 128}));
    EXPECT_EQ(session_.ClearKey({RecordKind::Keylock, 0, 7}).error, KeyFunctionError::PositionOutOfRange)
        << "the settings record is no key";
}

TEST_F(Session, ClearLayerTakesTheLabelsOfTheKeysItClearsOnly) {
    const int layer = 2;
    const LabelPlace shift{RecordKind::Key, layer, 0};
    const LabelPlace cleared{RecordKind::Key, layer, 1};
    const LabelPlace otherLayer{RecordKind::Key, 3, 1};
    const int language = Image().Data().keyNameLanguage;
    ASSERT_TRUE(session_.DefineKey(shift, RecordOf({209}), "Shift 2", language).changed);
    ASSERT_TRUE(session_.DefineKey(cleared, kSequence, "TOTAL", language).changed);
    ASSERT_TRUE(session_.DefineKey(otherLayer, kSequence, "TOTAL 4", language).changed);
    const KeyLabels labels = session_.Labels();

    ASSERT_TRUE(session_.ClearLayer(layer));
    EXPECT_EQ(session_.Labels().Get(shift), "Shift 2");
    EXPECT_EQ(session_.Labels().Get(cleared), "");
    EXPECT_EQ(session_.Labels().Get(otherLayer), "TOTAL 4");
    EXPECT_EQ(Image().GetKeyRecord(layer, 0)->codes[0], 209);

    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::ClearLayer, {PageKind::Keyboard, layer}}));
    EXPECT_EQ(session_.Labels(), labels);
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(layer, 1), kSequence));
}

TEST_F(Session, ClearLayerOfAnEmptyLayerIsNoStepButALabelAloneIsOne) {
    ASSERT_TRUE(session_.ClearLayer(0));  // a new image's keys sound Low
    EXPECT_FALSE(session_.ClearLayer(0));
    EXPECT_EQ(session_.History().UndoCount(), 1u);
    // A label on an empty key.
    const LabelPlace empty{RecordKind::Key, 0, 4};
    ASSERT_TRUE(session_.DefineKey(empty, KeyRecord{}, "Spare", Image().Data().keyNameLanguage).changed);
    EXPECT_TRUE(session_.ClearLayer(0));
    EXPECT_EQ(session_.Labels().Get(empty), "");
}

TEST_F(Session, CopyLayerBringsTheLabelsAlongAsOneStep) {
    const int language = Image().Data().keyNameLanguage;
    ASSERT_TRUE(session_.DefineKey({RecordKind::Key, 0, 5}, kSequence, "TOTAL", language).changed);
    ASSERT_TRUE(session_.DefineKey({RecordKind::Key, 2, 6}, kSequence, "Replaced", language).changed);
    ASSERT_TRUE(session_.CopyLayer(0, 2));
    EXPECT_EQ(session_.Labels().Get({RecordKind::Key, 2, 5}), "TOTAL");
    EXPECT_EQ(session_.Labels().Get({RecordKind::Key, 2, 6}), "");
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(2, 5), kSequence));
    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::CopyLayer, {PageKind::Keyboard, 2}}));
    EXPECT_EQ(session_.Labels().Get({RecordKind::Key, 2, 6}), "Replaced");
    EXPECT_FALSE(session_.CopyLayer(1, 1));
    EXPECT_EQ(session_.History().UndoCount(), 2u);
}

TEST_F(Session, TheVolumeIsAStepOnlyWhenALevelChanged) {
    const std::vector<int> slots{0, 1, 2};
    EXPECT_FALSE(session_.SetSoundLevel(RecordKind::Key, 0, slots, 1)) << "a new image's keys sound Low";
    EXPECT_FALSE(Image().modified);
    ASSERT_TRUE(session_.SetSoundLevel(RecordKind::Key, 0, slots, 3));
    ASSERT_TRUE(session_.SetSoundLevel(RecordKind::Keylock, 0, std::vector<int>{0, 1}, 0));
    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::Volume, {PageKind::Keylock, -1}}));
    EXPECT_EQ(session_.Undo()->step, (EditStep{EditKind::Volume, {PageKind::Keyboard, 0}}));
    EXPECT_EQ(Image().GetKeyRecord(0, 2)->options, 1);
}

TEST_F(Session, TheKeylockOptionIsAPageSettingsStep) {
    EXPECT_FALSE(session_.StoreKeylockOptions(false));
    ASSERT_TRUE(session_.StoreKeylockOptions(true));
    EXPECT_TRUE(NotifiesKeylockOnReset(Image()));
    EXPECT_EQ(session_.Undo()->step, (EditStep{EditKind::PageSettings, {PageKind::Keylock, -1}}));
    EXPECT_FALSE(NotifiesKeylockOnReset(Image()));
}

TEST_F(Session, PageSettingsAreAStepOnTheirPageOnlyWhenTheyChangedBytes) {
    EXPECT_FALSE(session_.RecordPageSettings(PageKind::Msr));
    Image().Data().tracks[1].prefixBlock[0] ^= 0x40;
    ASSERT_TRUE(session_.RecordPageSettings(PageKind::Msr));
    EXPECT_TRUE(Image().modified);
    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::PageSettings, {PageKind::Msr, -1}}));
    EXPECT_TRUE(undone->msrChanged);
}

TEST_F(Session, AModelChangeKeepsKeysAndLabelsAndStartsANewHistory) {
    ASSERT_TRUE(DefineTotal());
    session_.ChangeModel(*Catalogue().FindById(14));
    EXPECT_EQ(Image().Data().modelId, 14);
    EXPECT_TRUE(Image().modified);
    EXPECT_TRUE(SameBytes(*Image().GetKeyRecord(kKey.group, kKey.index), kSequence));
    EXPECT_EQ(session_.Labels().Get(kKey), "TOTAL");
    EXPECT_FALSE(session_.Undo()) << "no step goes back past the model change";
    EXPECT_EQ(Image().Data().modelId, 14);
    EXPECT_TRUE(Image().modified);
}

TEST_F(Session, ASaveMarksTheSavedStateThatUndoAndRedoMeetAgain) {
    ASSERT_TRUE(DefineTotal());
    const auto path = Saved();
    EXPECT_FALSE(Image().modified);
    const LabelFileRead saved = ReadLabelFile(path, Image().Data());
    EXPECT_EQ(saved.status, LabelFileStatus::Read);
    EXPECT_EQ(saved.labels, session_.Labels());

    ASSERT_TRUE(session_.Undo());
    EXPECT_TRUE(Image().modified) << "undo past the save";
    ASSERT_TRUE(session_.Redo());
    EXPECT_FALSE(Image().modified) << "back at what the file holds";
    ASSERT_TRUE(session_.ClearKey(kKey).changed);
    EXPECT_TRUE(Image().modified);
}

TEST_F(Session, AFailedSaveChangesNothing) {
    ASSERT_TRUE(DefineTotal());
    const auto before = Bytes();
    std::error_code error;
    EXPECT_FALSE(session_.Save(folder_ / "no such folder" / "maple.qkbd", error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(Image().modified);
    EXPECT_TRUE(session_.History().IsModified());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(session_.Labels().Get(kKey), "TOTAL");
    // Undo and redo do not take the failed save for a saved state.
    ASSERT_TRUE(session_.Undo());
    EXPECT_FALSE(Image().modified);
    ASSERT_TRUE(session_.Redo());
    EXPECT_TRUE(Image().modified);
}

TEST_F(Session, OpeningKeepsTheConfigurationWhenItsLabelsFileDoesNotMatch) {
    ASSERT_TRUE(DefineTotal());
    const auto path = Saved();

    const OpenedFile matching = ReadConfigurationWithLabels(path, Catalogue());
    ASSERT_TRUE(matching.configuration.check.Usable());
    EXPECT_EQ(matching.labels.status, LabelFileStatus::Read);
    EXPECT_EQ(matching.labels.labels.Get(kKey), "TOTAL");

    // The configuration saved again by a program that knows no labels.
    Image().GetKeyRecord(0, 0)->codes[0] = 4;
    std::error_code error;
    ASSERT_TRUE(SaveConfigurationFile(Image(), path, error)) << error.message();
    const OpenedFile other = ReadConfigurationWithLabels(path, Catalogue());
    ASSERT_TRUE(other.configuration.check.Usable());
    EXPECT_EQ(other.configuration.record.keys[0][0].record.codes[0], 4);
    EXPECT_EQ(other.labels.status, LabelFileStatus::Ignored);
    EXPECT_FALSE(other.labels.note.empty());
    EXPECT_TRUE(other.labels.labels.Empty());

    CDevConfig opened(other.configuration.record);
    session_.Attach(opened, other.labels.labels);
    EXPECT_EQ(session_.Image(), &opened);
    EXPECT_TRUE(session_.Labels().Empty());
    EXPECT_FALSE(session_.History().CanUndo());
    EXPECT_FALSE(session_.History().IsModified());
    session_.Detach();
}

TEST_F(Session, ARefusedFileReadsNoLabels) {
    const std::vector<std::uint8_t> shortFile(kDevConfigSize - 1, 0);
    const auto path = folder_.Write("short.qkbd", shortFile);
    const OpenedFile opened = ReadConfigurationWithLabels(path, Catalogue());
    EXPECT_FALSE(opened.configuration.check.Usable());
    EXPECT_EQ(opened.labels.status, LabelFileStatus::Absent);
}

TEST_F(Session, AMergeIsOneStepOnItsPartsPageAndARefusedOneNone) {
    // An old MSR file whose header is of neither kind.
    std::vector<std::uint8_t> oldMsr(kOldFileHeaderSize + 3 * 96, 7);
    oldMsr[16] = 1;
    oldMsr[17] = 1;
    const auto before = Bytes();
    EXPECT_EQ(session_.Merge(OldFilePart::Msr, folder_.Write("refused.msr", oldMsr)).status, MergeStatus::Refused);
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(session_.History().CanUndo());

    oldMsr[16] = 0;
    oldMsr[17] = 39;
    EXPECT_EQ(session_.Merge(OldFilePart::Msr, folder_.Write("taken.msr", oldMsr)).status, MergeStatus::Merged);
    const std::optional<ShownStep> undone = session_.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->step, (EditStep{EditKind::Merge, {PageKind::Msr, -1}}));
    EXPECT_TRUE(undone->msrChanged);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(Session, ADeviceReadStartsANewHistoryThatKeepsTheImageModified) {
    ASSERT_TRUE(DefineTotal());
    // The read wrote the key table and marked the image.
    Image().GetKeyRecord(0, 0)->codes[0] = 4;
    Image().modified = true;
    session_.DeviceRead();
    EXPECT_FALSE(session_.History().CanUndo());
    EXPECT_FALSE(session_.Undo());
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Image().GetKeyRecord(0, 0)->codes[0], 4);
    EXPECT_EQ(session_.Labels().Get(kKey), "TOTAL") << "the labels stay with the keys";
}

TEST_F(Session, ADeviceWriteIsAStepOfItsOwnOnlyWhenItMarkedRecords) {
    session_.DeviceWritten();
    EXPECT_FALSE(session_.History().CanUndo());
    Image().GetKeylockRecord(0)->options |= 0x80;
    session_.DeviceWritten();
    EXPECT_EQ(session_.Undo()->step, (EditStep{EditKind::DeviceWrite, {PageKind::Keylock, -1}}));
}

TEST_F(Session, WithoutAnImageNothingIsEditedOrRecorded) {
    session_.Detach();
    EXPECT_EQ(session_.Image(), nullptr);
    EXPECT_FALSE(session_.DefineKey(kKey, kSequence, "TOTAL", 0).changed);
    EXPECT_FALSE(session_.PasteKey(kKey, {kSequence, RecordKind::Key, "x"}).changed);
    EXPECT_FALSE(session_.ClearLayer(0));
    EXPECT_FALSE(session_.CopyLayer(0, 1));
    EXPECT_FALSE(session_.Record({}));
    EXPECT_FALSE(session_.Undo());
    std::error_code error;
    EXPECT_FALSE(session_.Save(folder_ / "none.qkbd", error));
    EXPECT_TRUE(folder_.Names().empty());
    EXPECT_TRUE(session_.Labels().Empty());
}

TEST_F(Session, DetachForgetsTheLabelsAndStepsOfTheImageThatWent) {
    ASSERT_TRUE(DefineTotal());
    session_.Detach();
    EXPECT_FALSE(session_.History().CanUndo());
    CDevConfig next(*Catalogue().FindById(13));
    const auto fresh = std::make_unique<DevConfigData>(next.Data());
    session_.Attach(next);
    EXPECT_TRUE(session_.Labels().Empty());
    EXPECT_FALSE(session_.Undo()) << "no step of the old image reaches the new one";
    EXPECT_EQ(std::memcmp(fresh.get(), &next.Data(), sizeof(DevConfigData)), 0);
    session_.Detach();
}

}  // namespace
}  // namespace korvel::editor
