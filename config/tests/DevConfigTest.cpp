/*
 * Pins down the stored form of a configuration and how CDevConfig fills, reads and changes it. The
 * layout tests measure byte offsets inside the record, since files hold these bytes as they are.
 * Others build images from catalogue models and check the defaults, the used length of records and
 * the handling of bad indexes. The last ones copy an image or switch its model and look at which
 * bytes change and which have to stay.
 */
#include "DevConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "ModelCatalogue.h"

namespace korvel {
namespace {

const CModelCatalogue& DefaultCatalogue() {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return catalogue;
}

const ModelInfo& Model(int id) {
    const ModelInfo* model = DefaultCatalogue().FindById(id);
    EXPECT_NE(model, nullptr) << "model " << id;
    return *model;
}

// The field must lie inside the image's own record; for a pointer to other memory the difference
// would have no meaning.
std::size_t OffsetIn(const CDevConfig& image, const void* field) {
    return static_cast<const std::uint8_t*>(field) - BytesOf(image.Data()).data();
}

TEST(DevConfigLayout, RecordsSitAtTheirStoredOffsets) {
    auto image = std::make_unique<CDevConfig>(Model(17));
    // Keys begin at byte 69 and take 43 bytes each, 128 to a layer. The pointer skips the first
    // byte of each place, so key 0 is at 70. Keylock places begin at 22482 with the same size, 8
    // to a set: position 6 of set 3 is number 3 * 8 + 6 = 30.
    EXPECT_EQ(OffsetIn(*image, image->GetKeyRecord(0, 0)), 70u);
    EXPECT_EQ(OffsetIn(*image, image->GetKeyRecord(2, 5)), 69u + (2 * 128 + 5) * 43 + 1);
    EXPECT_EQ(OffsetIn(*image, image->GetKeyRecord(3, 127)), 69u + (3 * 128 + 127) * 43 + 1);
    EXPECT_EQ(OffsetIn(*image, image->GetKeylockRecord(0)), 22483u);
    EXPECT_EQ(OffsetIn(*image, image->GetKeylockRecord(6, nullptr, 3)), 22482u + (3 * 8 + 6) * 43 + 1);
    EXPECT_EQ(OffsetIn(*image, &image->Data().tracks[2].readLength), 22086u + 2 * 78 + 67);
}

TEST(DevConfigLayout, ModelNameIsLittleEndianUtf16) {
    DevConfigData record{};
    record.SetModelName(u"A\u00DF\u0101");
    const auto bytes = BytesOf(record);
    // The name starts at byte 2, low byte first. The last two zeros are the terminator.
    const std::uint8_t expected[] = {'A', 0, 0xDF, 0, 0x01, 0x01, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), bytes.begin() + 2));
    EXPECT_EQ(record.ModelName(), u"A\u00DF\u0101");
}

TEST(DevConfigLayout, ModelNameIsBoundedByItsField) {
    DevConfigData record{};
    record.SetModelName(std::u16string(40, u'x'));
    // The field has 30 units and one is kept for the terminator, so 29 of the 40 remain.
    EXPECT_EQ(record.ModelName(), std::u16string(29, u'x'));
    // A file may bring a name without terminator: all 30 units, nothing beyond.
    std::fill(std::begin(record.modelName), std::end(record.modelName), 'y');
    record.functions = 'z';
    EXPECT_EQ(record.ModelName(), std::u16string(30, u'\u7979'));
}

TEST(DevConfigNewImage, ModelWithoutKeyboardStillGetsMsrDefaults) {
    auto image = std::make_unique<CDevConfig>(Model(1));
    const DevConfigData& data = image->Data();
    EXPECT_FALSE(image->modified);
    EXPECT_EQ(data.modelId, 1);
    EXPECT_EQ(data.ModelName(), u"  Alder (PS/2)");
    EXPECT_EQ(data.functions, FN_MSR);
    EXPECT_EQ(data.interfaceType, INTERFACE_PS2);
    EXPECT_EQ(data.msrLayout, 2);
    const std::uint8_t lengths[] = {79, 40, 107};
    for (int track = 0; track < kMsrTrackCount; ++track) {
        EXPECT_EQ(data.tracks[track].prefixBlock[1], 0xC0) << track;
        EXPECT_EQ(data.tracks[track].readStart, 1) << track;
        EXPECT_EQ(data.tracks[track].readLength, lengths[track]) << track;
    }
    for (int layer = 0; layer < kLayerCount; ++layer) {
        // Starts at -1, so the 0 below proves that the call wrote the length and that these keys
        // got no default sound.
        int used = -1;
        image->GetKeyRecord(layer, 0, &used);
        EXPECT_EQ(used, 0);
    }
}

TEST(DevConfigNewImage, LargestModelSetsSoundLowOnEveryKeyAndKeylockPosition) {
    auto image = std::make_unique<CDevConfig>(Model(18));
    const DevConfigData& data = image->Data();
    EXPECT_EQ(data.functions, FN_MSR | FN_KEYBOARD | FN_KEYLOCK);
    EXPECT_EQ(data.keyCount, 112);
    EXPECT_EQ(data.keyRows, 8);
    EXPECT_EQ(data.keyColumns, 14);
    EXPECT_EQ(data.keylockCount, 7);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
            int used = -1;
            const KeyRecord* record = image->GetKeyRecord(layer, slot, &used);
            // 8 rows times 14 columns use 112 of the 128 slots; the rest of each layer must stay
            // zero. The used length is 3 for a key with nothing but its sound set.
            const bool key = slot < 112;
            EXPECT_EQ(record->options, key ? 1 : 0) << layer << "/" << slot;
            EXPECT_EQ(used, key ? 3 : 0) << layer << "/" << slot;
        }
        for (int position = 0; position < kKeylockRecordsPerSet; ++position) {
            EXPECT_EQ(image->GetKeylockRecord(position, nullptr, layer)->options, position < 7 ? 1 : 0);
        }
    }
}

TEST(DevConfigNewImage, DefaultsUseSlotNumbersNotTheGrid) {
    // The 40-key model has ten rows; its defaults still cover slots 0..39.
    auto image = std::make_unique<CDevConfig>(Model(7));
    // 39 and 40 lie on either side of the last key. Defaults worked out from rows and columns with
    // 8 slots to a column would miss this limit.
    EXPECT_EQ(image->GetKeyRecord(0, 39)->options, 1);
    EXPECT_EQ(image->GetKeyRecord(0, 40)->options, 0);
}

struct UsedLengthCase {
    const char* what;
    KeyRecord record;
    int keyLength;
    int keylockPosition0Length;
};

KeyRecord Record(std::uint8_t options, std::uint8_t reserved, std::initializer_list<std::uint8_t> codes) {
    KeyRecord record{options, reserved, {}};
    // The copy does not check the size, so the list must fit into codes. The bytes after it stay
    // zero and end the sequence.
    std::copy(codes.begin(), codes.end(), record.codes);
    return record;
}

KeyRecord FullRecord() {
    KeyRecord record = Record(0, 0, {});
    // Counts up from 1, so no byte is zero and the search for a terminator has to stop at the end
    // of the array.
    std::iota(std::begin(record.codes), std::end(record.codes), std::uint8_t{1});
    return record;
}

TEST(DevConfigUsedLength, FollowsTheTerminator) {
    // Three bytes come before the codes, so 4, 5, 6 give 3 + 3 = 6, and 4, 0, 6 give 4 because
    // counting ends at the zero. An all-zero key has length 0, but an ordinary keylock position
    // still reports 3, and the settings position reports 4 whatever it holds.
    const UsedLengthCase cases[] = {
        {"empty", Record(0, 0, {}), 0, 3},
        {"options only", Record(1, 0, {}), 3, 3},
        {"reserved byte only", Record(0, 7, {}), 3, 3},
        {"three codes", Record(0, 0, {4, 5, 6}), 6, 6},
        {"code after a zero is not counted", Record(0, 0, {4, 0, 6}), 4, 4},
        {"no terminator", FullRecord(), 33, 33},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyRecordUsedLength(c.record), c.keyLength) << c.what;
        EXPECT_EQ(KeylockRecordUsedLength(c.record, 0), c.keylockPosition0Length) << c.what;
        EXPECT_EQ(KeylockRecordUsedLength(c.record, kKeylockSettingsPosition), 4) << c.what;
    }
}

TEST(DevConfigAccess, OutOfRangeIndexesGiveNoRecord) {
    auto image = std::make_unique<CDevConfig>(Model(17));
    const std::pair<int, int> badKeys[] = {{0, 128}, {0, -1}, {4, 0}, {-1, 0}};
    for (const auto& [layer, slot] : badKeys) {
        // An arbitrary value that must survive: with a bad index the length is left untouched, so
        // callers have to test the pointer first.
        int used = 77;
        EXPECT_EQ(image->GetKeyRecord(layer, slot, &used), nullptr) << layer << "/" << slot;
        EXPECT_EQ(used, 77);
    }
    // The pairs here are position and set, the reverse of the group and slot order used for keys.
    const std::pair<int, int> badKeylocks[] = {{8, 0}, {-1, 0}, {0, 4}, {0, -1}};
    for (const auto& [position, set] : badKeylocks) {
        EXPECT_EQ(image->GetKeylockRecord(position, nullptr, set), nullptr) << position << "/" << set;
    }
    EXPECT_NE(image->GetKeyRecord(3, 127), nullptr);
    EXPECT_NE(image->GetKeylockRecord(7, nullptr, 3), nullptr);
}

TEST(DevConfigCopy, ImageFromRecordGivesBackTheSameBytes) {
    auto record = std::make_unique<DevConfigData>();
    auto bytes = BytesOf(*record);
    // BytesOf gives a writable view of the record. Neighbouring bytes differ in this pattern, so
    // shifted or skipped ones would show. It also makes no sensible configuration, which proves
    // that the constructor takes the bytes as they are.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    auto image = std::make_unique<CDevConfig>(*record);
    EXPECT_FALSE(image->modified);
    auto copy = std::make_unique<DevConfigData>();
    ASSERT_TRUE(image->CopyTo(copy.get()));
    EXPECT_TRUE(std::ranges::equal(BytesOf(*copy), BytesOf(*record)));
    EXPECT_FALSE(image->CopyTo(nullptr));
}

TEST(DevConfigSetModel, KeepsThePartsOfFunctionsTheModelLacks) {
    auto image = std::make_unique<CDevConfig>(Model(17));
    image->Data().tracks[1].prefixBlock[5] = 0x42;
    image->GetKeyRecord(1, 3)->codes[0] = 4;
    // Model 15 has neither MSR nor keylock. Their settings stay in the record, even the count of 7
    // positions, and only the functions field says that they do not apply now. Key assignments
    // stay as well.
    image->SetModel(Model(15));  // keyboard only: 84 keys, no MSR, no keylock
    const DevConfigData& data = image->Data();
    EXPECT_TRUE(image->modified);
    EXPECT_EQ(data.modelId, 15);
    EXPECT_EQ(data.ModelName(), u"  Olive (PS/2)");
    EXPECT_EQ(data.functions, FN_KEYBOARD);
    EXPECT_EQ(data.keyCount, 84);
    EXPECT_EQ(data.keyRows, 7);
    EXPECT_EQ(data.keyColumns, 12);
    EXPECT_EQ(data.msrLayout, 2);
    EXPECT_EQ(data.tracks[1].prefixBlock[5], 0x42);
    EXPECT_EQ(data.tracks[2].readLength, 107);
    EXPECT_EQ(data.keylockCount, 7);
    EXPECT_EQ(image->GetKeyRecord(1, 3)->codes[0], 4);
}

TEST(DevConfigSetModel, ShorterNameClearsTheRestOfTheField) {
    auto image = std::make_unique<CDevConfig>(Model(19));
    image->SetModel(Model(2));
    const auto bytes = BytesOf(image->Data());
    // The new name has 13 units of 2 bytes and starts at byte 2, so everything from byte 28 to the
    // end of the field at 62 must be zero. Remains of the longer name would end up in saved files.
    EXPECT_TRUE(std::all_of(bytes.begin() + 2 + 2 * 13, bytes.begin() + 62, [](std::uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace korvel
