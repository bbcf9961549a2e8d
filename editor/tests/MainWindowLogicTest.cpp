#include "MainWindowLogic.h"

#include <gtest/gtest.h>

#include "DevConfig.h"
#include "DeviceTransfer.h"
#include "resource.h"

namespace korvel::editor {
namespace {

// The pages come in the order keyboard, MSR, keylock, tone. Some calls name the bits in another
// order to show that this has no influence, and no bits give an empty list.
TEST(PagesForFunctions, FixedOrderWhateverTheBits) {
    using P = PageKind;
    EXPECT_EQ(PagesForFunctions(FN_MSR), std::vector<P>{P::Msr});
    EXPECT_EQ(PagesForFunctions(FN_KEYBOARD), std::vector<P>{P::Keyboard});
    EXPECT_EQ(PagesForFunctions(FN_MSR | FN_KEYBOARD | FN_KEYLOCK), (std::vector<P>{P::Keyboard, P::Msr, P::Keylock}));
    EXPECT_EQ(PagesForFunctions(FN_TONE | FN_KEYLOCK | FN_MSR | FN_KEYBOARD),
              (std::vector<P>{P::Keyboard, P::Msr, P::Keylock, P::Tone}));
    EXPECT_TRUE(PagesForFunctions(0).empty());
}

// The byte each case changes sits at the edge of its part, where an
// off-by-one in the ranges would show.
TEST(MsrPageChanged, OnlyTheHeaderAndTheMsrPartCount) {
    struct Case {
        std::size_t offset;
        bool changed;
    };
    const Case cases[] = {
        {offsetof(DevConfigData, modelId), true},        {offsetof(DevConfigData, keyNameLanguage), true},
        {offsetof(DevConfigData, keyCount) - 1, true},   {offsetof(DevConfigData, keyCount), false},
        {offsetof(DevConfigData, msrLayout) - 1, false},  // the last key's last byte
        {offsetof(DevConfigData, msrLayout), true},      {offsetof(DevConfigData, keylockCount) - 1, true},
        {offsetof(DevConfigData, keylockCount), false},  {kDevConfigSize - 1, false},
    };
    static DevConfigData before{};
    for (const Case& c : cases) {
        static DevConfigData after;
        after = before;
        reinterpret_cast<std::uint8_t*>(&after)[c.offset] ^= 0x5A;
        EXPECT_EQ(MsrPageChanged(before, after), c.changed) << "byte " << c.offset;
    }
    EXPECT_FALSE(MsrPageChanged(before, before));
}

TEST(CommandButtons, NoImageDisablesEverythingIncludingOpen) {
    const CommandButtonStates s = CommandButtonsFor(false, PageKind::None, 0);
    // The flags are joined with "or", so a single enabled button fails the check.
    EXPECT_FALSE(s.newButton || s.open || s.save || s.saveAsBinary || s.merge || s.read || s.info || s.write);
}

struct ButtonCase {
    PageKind page;
    int msrLayout;
    // One flag for two buttons, because merge and read are expected to be enabled or disabled
    // together.
    bool mergeAndRead;
    int readIcon;
    int writeIcon;
};

TEST(CommandButtons, IconsFollowThePageAndLayoutOneMsrCannotBeReadOrMerged) {
    // Layout 1 blocks merge and read on the MSR page only; keyboard and keylock keep them with the
    // same layout. The tone page has no icons of its own here and uses the general pair.
    const ButtonCase cases[] = {
        {PageKind::Keyboard, 1, true, IDI_READ, IDI_WRITE},
        {PageKind::Msr, 2, true, IDI_READ_MSR, IDI_WRITE_MSR},
        {PageKind::Msr, 1, false, IDI_READ_MSR, IDI_WRITE_MSR},
        {PageKind::Keylock, 1, true, IDI_READ_KEYLOCK, IDI_WRITE_KEYLOCK},
        {PageKind::Tone, 2, true, IDI_READ, IDI_WRITE},
    };
    for (const ButtonCase& c : cases) {
        const CommandButtonStates s = CommandButtonsFor(true, c.page, c.msrLayout);
        EXPECT_TRUE(s.newButton && s.open && s.save && s.info && s.write);
        // Stays off on every page even with an image loaded.
        EXPECT_FALSE(s.saveAsBinary);
        EXPECT_EQ(s.merge, c.mergeAndRead);
        EXPECT_EQ(s.read, c.mergeAndRead);
        EXPECT_EQ(s.readIcon, c.readIcon);
        EXPECT_EQ(s.writeIcon, c.writeIcon);
    }
}

// Sets just the id and the MSR layout and leaves the rest at its defaults. The two models of the
// fixture therefore differ in their id alone.
ModelInfo Model(int id, int msrLayout = 2) {
    ModelInfo model;
    model.id = id;
    model.msrLayout = msrLayout;
    return model;
}

class ModelChange : public ::testing::Test {
protected:
    ModelInfo maple = Model(13);
    ModelInfo willow = Model(21);
    // Model id, MSR layout and whether there are unsaved changes. The id is the one of maple, so
    // choosing maple counts as no change.
    CurrentImage mapleImage{13, 2, false};
};

// Position 0 is the placeholder, so with 24 passed as the count, -1 and 25 lie just outside on
// either side.
TEST_F(ModelChange, OutOfRangeSelectionDoesNothing) {
    EXPECT_EQ(PlanModelChange(-1, 24, nullptr, mapleImage).action, ModelChangeAction::Nothing);
    EXPECT_FALSE(PlanModelChange(25, 24, nullptr, mapleImage).reloadAfterwards);
}

TEST_F(ModelChange, PlaceholderClearsAndAsksOnlyWhenModified) {
    const ModelChangePlan unmodified = PlanModelChange(0, 24, nullptr, mapleImage);
    EXPECT_EQ(unmodified.action, ModelChangeAction::ClearImage);
    // A question id of 0 means that nothing is asked.
    EXPECT_EQ(unmodified.question, 0);
    EXPECT_TRUE(unmodified.reloadAfterwards);
    const ModelChangePlan modified = PlanModelChange(0, 24, nullptr, CurrentImage{13, 2, true});
    EXPECT_EQ(modified.question, IDS_MODIFIED_NOT_SAVED);
    EXPECT_FALSE(modified.questionIsYesNo);
    const ModelChangePlan none = PlanModelChange(0, 24, nullptr, std::nullopt);
    EXPECT_EQ(none.action, ModelChangeAction::Nothing);
    // The page is reloaded even when there was no image to clear.
    EXPECT_TRUE(none.reloadAfterwards);
}

// Choosing the model that the image already has must not even reload the page. A valid position
// without a model record is treated the same way.
TEST_F(ModelChange, SameModelOrUnknownRecordChangesNothing) {
    const ModelChangePlan same = PlanModelChange(11, 24, &maple, mapleImage);
    EXPECT_EQ(same.action, ModelChangeAction::Nothing);
    EXPECT_EQ(same.question, 0);
    EXPECT_FALSE(same.reloadAfterwards);
    EXPECT_FALSE(PlanModelChange(11, 24, nullptr, mapleImage).reloadAfterwards);
}

// The image and willow both have MSR layout 2, so the data can be converted. If the user refuses,
// the combo box already shows the new model and has to be set back.
TEST_F(ModelChange, CompatibleModelIsConvertedAfterQuestion208) {
    const ModelChangePlan plan = PlanModelChange(17, 24, &willow, mapleImage);
    EXPECT_EQ(plan.action, ModelChangeAction::ConvertImage);
    EXPECT_EQ(plan.question, IDS_MODEL_CHANGE_DATA_LOSS);
    EXPECT_FALSE(plan.questionIsYesNo);
    EXPECT_FALSE(plan.questionIsInformation);
    EXPECT_TRUE(plan.resyncSelectionOnRefusal);
}

TEST_F(ModelChange, OtherMsrLayoutReplacesTheImageAfterQuestion209) {
    // The image now has layout 1 and willow has 2. This one difference turns the conversion into a
    // replacement and brings another question, put as yes or no.
    const ModelChangePlan plan = PlanModelChange(17, 24, &willow, CurrentImage{13, 1, false});
    EXPECT_EQ(plan.action, ModelChangeAction::ReplaceImage);
    EXPECT_EQ(plan.question, IDS_MODEL_CHANGE_INCOMPATIBLE);
    EXPECT_TRUE(plan.questionIsYesNo);
    EXPECT_TRUE(plan.questionIsInformation);
}

TEST_F(ModelChange, NoImageCreatesOneWithoutAsking) {
    const ModelChangePlan plan = PlanModelChange(17, 24, &willow, std::nullopt);
    EXPECT_EQ(plan.action, ModelChangeAction::CreateImage);
    EXPECT_EQ(plan.question, 0);
}

TEST(ComboIndexForModel, PlaceholderWithoutImageOrUnknownModel) {
    const std::vector<ModelInfo> models = {Model(2), Model(16), Model(20)};
    EXPECT_EQ(ComboIndexForModel(models, std::nullopt), 0);
    // The placeholder takes position 0, so the model at list index 1 is at combo position 2. An id
    // that is not in the list falls back to the placeholder.
    EXPECT_EQ(ComboIndexForModel(models, 16), 2);
    EXPECT_EQ(ComboIndexForModel(models, 7), 0);
}

TEST(PageOfTransferPart, KnownPartsAndUnknown) {
    EXPECT_EQ(PageOfTransferPart(PART_KEYBOARD).nameId, IDS_KEYBOARD);
    EXPECT_EQ(PageOfTransferPart(PART_MSR).page, PageKind::Msr);
    EXPECT_EQ(PageOfTransferPart(PART_KEYLOCK).page, PageKind::Keylock);
    EXPECT_EQ(PageOfTransferPart(TRANSFER_PART_COUNT).page, PageKind::None);
    EXPECT_EQ(PageOfTransferPart(-1).nameId, 0);
}

TEST(FileDialogFolder, TheOpenFilesFolderElseDocuments) {
    const std::u16string documents = u"C:\\Users\\till\\Documents";
    const struct {
        std::u16string file;
        std::u16string folder;
    } cases[] = {
        {u"", documents},
        {u"Rowan (USB)-20270102.kvc", documents},  // a proposed name has no folder of its own
        {u"D:\\shop\\tills\\front.kvc", u"D:\\shop\\tills"},
        {u"D:/shop/front.kvc", u"D:/shop"},
        {u"D:\\front.kvc", u"D:\\"},
        {u"\\\\server\\share\\front.kvc", u"\\\\server\\share"},
        {u"\\front.kvc", u"\\"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileDialogFolder(c.file, documents), c.folder) << testing::PrintToString(c.file);
    }
}

// The calls have to come in this order, since each answer depends on the state left by the one
// before. The end of a transfer does not release the keys: they stay blocked until the quiet
// period has passed.
TEST(KeyBlock, KeysAreSwallowedDuringAndAfterATransferUntilTheQuietPeriod) {
    KeyBlock block;
    EXPECT_FALSE(block.OnKey().swallow);
    block.TransferStarts();
    EXPECT_TRUE(block.OnKey().swallow);
    EXPECT_FALSE(block.OnKey().restartTimer);  // no timer while the transfer runs
    block.TransferEnded();
    const KeyBlock::Decision afterwards = block.OnKey();
    EXPECT_TRUE(afterwards.swallow);
    // Each key that arrives after the transfer starts the wait again, so the block ends only once
    // the keys have stopped.
    EXPECT_TRUE(afterwards.restartTimer);
    block.QuietPeriodPassed();
    EXPECT_FALSE(block.OnKey().swallow);
    EXPECT_FALSE(block.OnKey().restartTimer);
}

}  // namespace
}  // namespace korvel::editor
