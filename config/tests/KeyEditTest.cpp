#include "KeyEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ModelCatalogue.h"

namespace korvel {
namespace {

std::unique_ptr<CDevConfig> NewImage() {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(18));
}

TEST(KeyEdit, ALayerShiftShiftsOnEveryLayerAndKeepsTheirOtherBytes) {
    const auto image = NewImage();
    image->GetKeyRecord(3, 9)->codes[4] = 77;
    ASSERT_EQ(ApplyKeyEdit(*image, 1, 9, {KeyFunction::Layer(2), std::nullopt}), KeyFunctionError::None);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        EXPECT_EQ(image->GetKeyRecord(layer, 9)->codes[0], 210) << layer;
        EXPECT_EQ(image->GetKeyRecord(layer, 9)->codes[1], 0) << layer;
        EXPECT_EQ(image->GetKeyRecord(layer, 9)->options, 1) << layer;
    }
    EXPECT_EQ(image->GetKeyRecord(3, 9)->codes[4], 77);
    EXPECT_TRUE(image->modified);
}

TEST(KeyEdit, OtherFunctionsChangeOneKeyAndTheSoundStaysUnlessGiven) {
    const auto image = NewImage();
    ASSERT_EQ(ApplyKeyEdit(*image, 2, 5, {KeyFunction::Keys({4, 5}), 3}), KeyFunctionError::None);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->options, 3);
    EXPECT_EQ(DecodeKeyFunction(*image->GetKeyRecord(2, 5)), KeyFunction::Keys({4, 5}));
    EXPECT_EQ(image->GetKeyRecord(1, 5)->codes[0], 0);
    ASSERT_EQ(ApplyKeyEdit(*image, 2, 5, {KeyFunction{}, std::nullopt}), KeyFunctionError::None);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->codes[0], 0);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->codes[1], 0);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->options, 3);
}

TEST(KeyEdit, AKeylockPositionIsTheSameInAllFourSets) {
    const auto image = NewImage();
    ASSERT_EQ(ApplyKeylockEdit(*image, 2, {KeyFunction::Lock(), 2}), KeyFunctionError::None);
    for (int set = 0; set < kKeylockSetCount; ++set) {
        const KeyRecord& record = *image->GetKeylockRecord(2, nullptr, set);
        EXPECT_EQ(record.codes[0], CODE_KEYBOARD_LOCK) << set;
        EXPECT_EQ(record.options, 2) << set;
    }
}

TEST(KeyEdit, RefusedEditsChangeNothing) {
    const auto image = NewImage();
    const auto before = std::make_unique<DevConfigData>(image->Data());
    EXPECT_EQ(ApplyKeyEdit(*image, 0, 0, {KeyFunction::Lock(), 3}), KeyFunctionError::WrongRecordKind);
    EXPECT_EQ(ApplyKeylockEdit(*image, 0, {KeyFunction::Opos(1), 3}), KeyFunctionError::WrongRecordKind);
    EXPECT_EQ(ApplyKeyEdit(*image, 0, 0, {KeyFunction::Keys(std::vector<std::uint8_t>(30, 4)), 3}),
              KeyFunctionError::SequenceTooLong);
    EXPECT_EQ(ApplyKeylockEdit(*image, 7, {KeyFunction::Lock(), 3}), KeyFunctionError::PositionOutOfRange);
    EXPECT_EQ(ApplyKeyEdit(*image, 0, 128, {KeyFunction::Lock(), 3}), KeyFunctionError::LayerOutOfRange);
    EXPECT_EQ(std::memcmp(before.get(), &image->Data(), sizeof(DevConfigData)), 0);
    EXPECT_FALSE(image->modified);
}

}  // namespace
}  // namespace korvel
