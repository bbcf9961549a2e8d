#include "KeyEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeyRecords.h"
#include "ModelCatalogue.h"

namespace korvel {
namespace {

// Model 18 has 112 keys and a keylock with seven positions, so one image serves both kinds of
// edit. The tests count on a new image not being marked as modified.
std::unique_ptr<CDevConfig> NewImage() {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(18));
}

using test::RecordOf;

// Compares raw bytes, so options, the reserved byte and codes after the terminator count too. Two
// records that decode to the same function can still differ here.
bool SameBytes(const KeyRecord& a, const KeyRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(KeyEdit, ALayerShiftShiftsOnEveryLayerAndKeepsTheirOtherBytes) {
    const auto image = NewImage();
    // A marker behind the terminator on a layer other than the edited one. It shows whether the
    // shift rewrites whole records or just their first two codes.
    image->GetKeyRecord(3, 9)->codes[4] = 77;
    ASSERT_EQ(ApplyKeyEdit(*image, 1, 9, {KeyFunction::Layer(2), std::nullopt}), KeyFunctionError::None);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        // Layer shifts are the codes from 208 on, so layer 2 is 210.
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
    // The same slot on another layer stays empty, since a plain sequence does not spread as a
    // layer shift does.
    EXPECT_EQ(image->GetKeyRecord(1, 5)->codes[0], 0);
    // A default function clears the key. With no sound given, the 3 from the first edit has to
    // survive it.
    ASSERT_EQ(ApplyKeyEdit(*image, 2, 5, {KeyFunction{}, std::nullopt}), KeyFunctionError::None);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->codes[0], 0);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->codes[1], 0);
    EXPECT_EQ(image->GetKeyRecord(2, 5)->options, 3);
}

TEST(KeyEdit, AKeylockPositionIsTheSameInAllFourSets) {
    const auto image = NewImage();
    ASSERT_EQ(ApplyKeylockEdit(*image, 2, {KeyFunction::Lock(), 2}), KeyFunctionError::None);
    // The edit names only the position, so each set is read back to show that one call wrote them
    // all.
    for (int set = 0; set < kKeylockSetCount; ++set) {
        const KeyRecord& record = *image->GetKeylockRecord(2, nullptr, set);
        EXPECT_EQ(record.codes[0], CODE_KEYBOARD_LOCK) << set;
        EXPECT_EQ(record.options, 2) << set;
    }
}

TEST(KeyEdit, RefusedEditsChangeNothing) {
    const auto image = NewImage();
    // A full copy taken before the calls. All five refusals share one image, and a single
    // comparison at the end catches a partial write by any of them.
    const auto before = std::make_unique<DevConfigData>(image->Data());
    EXPECT_EQ(ApplyKeyEdit(*image, 0, 0, {KeyFunction::Lock(), 3}), KeyFunctionError::WrongRecordKind);
    EXPECT_EQ(ApplyKeylockEdit(*image, 0, {KeyFunction::Opos(1), 3}), KeyFunctionError::WrongRecordKind);
    // The parentheses make 30 codes of value 4, one more than a sequence may hold.
    EXPECT_EQ(ApplyKeyEdit(*image, 0, 0, {KeyFunction::Keys(std::vector<std::uint8_t>(30, 4)), 3}),
              KeyFunctionError::SequenceTooLong);
    EXPECT_EQ(ApplyKeylockEdit(*image, 7, {KeyFunction::Lock(), 3}), KeyFunctionError::PositionOutOfRange);
    // A slot past the end gives the same error as a layer past the end.
    EXPECT_EQ(ApplyKeyEdit(*image, 0, 128, {KeyFunction::Lock(), 3}), KeyFunctionError::LayerOutOfRange);
    EXPECT_EQ(std::memcmp(before.get(), &image->Data(), sizeof(DevConfigData)), 0);
    EXPECT_FALSE(image->modified);
}

TEST(KeyEdit, AStoredRecordKeepsEveryByteAndTouchesNoOtherLayer) {
    const auto image = NewImage();
    // Copied by value, because a pointer would show the later state of the record and the
    // comparison would prove nothing.
    const KeyRecord otherLayer = *image->GetKeyRecord(1, 10);
    // Options, reserved byte and the codes after the terminator all as in the source.
    const KeyRecord pasted = RecordOf({4, 5, 0, 99, 98}, OPT_AUTO_REPEAT | OPT_PROTECT | 2, 7);
    bool changed = false;
    ASSERT_EQ(StoreKeyRecord(*image, 2, 10, pasted, &changed), KeyFunctionError::None);
    EXPECT_TRUE(SameBytes(*image->GetKeyRecord(2, 10), pasted));
    EXPECT_TRUE(SameBytes(*image->GetKeyRecord(1, 10), otherLayer));
    EXPECT_TRUE(changed);
    EXPECT_TRUE(image->modified);
}

TEST(KeyEdit, AStoredLayerShiftShiftsOnEveryLayerAndKeepsTheirOtherBytes) {
    const auto image = NewImage();
    *image->GetKeyRecord(3, 9) = RecordOf({4, 5, 6, 7, 77}, 2, 5);
    const KeyRecord layer3Before = *image->GetKeyRecord(3, 9);
    // Unlike a layer shift given as an edit, this record brings its own options, reserved byte and
    // a code behind the terminator. Those may reach layer 1 only.
    const KeyRecord pasted = RecordOf({209, 0, 55}, OPT_AUTO_REPEAT | 1, 3);
    ASSERT_EQ(StoreKeyRecord(*image, 1, 9, pasted), KeyFunctionError::None);
    EXPECT_TRUE(SameBytes(*image->GetKeyRecord(1, 9), pasted));
    for (int layer = 0; layer < kLayerCount; ++layer) {
        EXPECT_EQ(image->GetKeyRecord(layer, 9)->codes[0], 209) << layer;
        EXPECT_EQ(image->GetKeyRecord(layer, 9)->codes[1], 0) << layer;
    }
    // Layer 3 held 4, 5, 6, 7, 77 and must now hold 209, 0, 6, 7, 77, with its own options 2 and
    // reserved byte 5.
    KeyRecord layer3Expected = layer3Before;
    layer3Expected.codes[0] = 209;
    layer3Expected.codes[1] = 0;
    EXPECT_TRUE(SameBytes(*image->GetKeyRecord(3, 9), layer3Expected));
}

TEST(KeyEdit, AStoredKeylockRecordGoesToAllFourSets) {
    const auto image = NewImage();
    const KeyRecord pasted = RecordOf({105, 33, 0, 12}, 3, 9);
    ASSERT_EQ(StoreKeylockRecord(*image, 4, pasted), KeyFunctionError::None);
    for (int set = 0; set < kKeylockSetCount; ++set) {
        EXPECT_TRUE(SameBytes(*image->GetKeylockRecord(4, nullptr, set), pasted)) << set;
    }
    EXPECT_TRUE(image->modified);

    // An empty record is a Clear on either kind.
    EXPECT_EQ(StoreKeylockRecord(*image, 4, KeyRecord{}), KeyFunctionError::None);
    EXPECT_EQ(image->GetKeylockRecord(4, nullptr, 2)->codes[0], 0);
    // The leading 0 makes this record empty although a 4 follows, and that 4 is stored with the
    // rest.
    EXPECT_EQ(StoreKeyRecord(*image, 0, 0, RecordOf({0, 4}, 1)), KeyFunctionError::None);
    EXPECT_TRUE(SameBytes(*image->GetKeyRecord(0, 0), RecordOf({0, 4}, 1)));
}

TEST(KeyEdit, RefusedStoresChangeNothing) {
    struct Case {
        std::string name;
        RecordKind target;
        int layer;  // keys only
        int index;  // slot or keylock position
        KeyRecord record;
        KeyFunctionError error;
    };
    const Case cases[] = {
        {"OPOS key on a keylock position", RecordKind::Keylock, 0, 1, RecordOf({106, 39, 39, 39, 39, 39, 39, 39, 34}),
         KeyFunctionError::WrongRecordKind},
        {"keylock position on a key", RecordKind::Key, 0, 1, RecordOf({105, 30}), KeyFunctionError::WrongRecordKind},
        {"keyboard lock on a key", RecordKind::Key, 2, 1, RecordOf({223}), KeyFunctionError::WrongRecordKind},
        {"keylock position 8 on a keylock", RecordKind::Keylock, 0, 1, RecordOf({105, 37}),
         KeyFunctionError::PositionOutOfRange},
        {"sequence of 30 codes", RecordKind::Key, 0, 1,
         RecordOf({4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}),
         KeyFunctionError::SequenceTooLong},
        {"slot 128", RecordKind::Key, 0, 128, RecordOf({4}), KeyFunctionError::LayerOutOfRange},
        {"slot -1", RecordKind::Key, 0, -1, RecordOf({4}), KeyFunctionError::LayerOutOfRange},
        {"layer 4", RecordKind::Key, 4, 0, RecordOf({4}), KeyFunctionError::LayerOutOfRange},
        {"keylock position 7 (the settings)", RecordKind::Keylock, 0, 7, RecordOf({4}),
         KeyFunctionError::PositionOutOfRange},
        {"keylock position -1", RecordKind::Keylock, 0, -1, RecordOf({4}), KeyFunctionError::PositionOutOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = NewImage();
        const auto before = std::make_unique<DevConfigData>(image->Data());
        const KeyFunctionError error = c.target == RecordKind::Key ? StoreKeyRecord(*image, c.layer, c.index, c.record)
                                                                   : StoreKeylockRecord(*image, c.index, c.record);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(std::memcmp(before.get(), &image->Data(), sizeof(DevConfigData)), 0);
        EXPECT_FALSE(image->modified);
    }
}

TEST(KeyEdit, StoringTheSameRecordAgainChangesNothing) {
    const auto image = NewImage();
    // A layer shift is the harder case for a repeat, since all four layers have to be found
    // unchanged before the store may report nothing.
    const KeyRecord shift = RecordOf({208, 0, 1}, 2);
    const KeyRecord position = RecordOf({105, 31}, 1);
    ASSERT_EQ(StoreKeyRecord(*image, 3, 20, shift), KeyFunctionError::None);
    ASSERT_EQ(StoreKeylockRecord(*image, 6, position), KeyFunctionError::None);
    // The first stores set the flag, so it is cleared to let the repeats show their own effect.
    // The two booleans start as true for the same reason: the calls have to write false.
    image->modified = false;
    bool keyChanged = true;
    bool keylockChanged = true;
    EXPECT_EQ(StoreKeyRecord(*image, 3, 20, shift, &keyChanged), KeyFunctionError::None);
    EXPECT_EQ(StoreKeylockRecord(*image, 6, position, &keylockChanged), KeyFunctionError::None);
    EXPECT_FALSE(keyChanged);
    EXPECT_FALSE(keylockChanged);
    EXPECT_FALSE(image->modified);
}

TEST(KeyEdit, CopyKeyLayerCopiesAll128SlotsExactly) {
    const auto image = NewImage();
    // Each slot gets its own number in the third code, the options and the reserved byte, so a
    // swapped slot or a field left out would show. Slots beyond the model's 112 keys are filled as
    // well.
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
        const auto byte = static_cast<std::uint8_t>(slot);
        *image->GetKeyRecord(1, slot) = RecordOf({static_cast<std::uint8_t>(4 + slot % 50), 0, byte}, byte, byte);
    }
    const auto before = std::make_unique<DevConfigData>(image->Data());
    ASSERT_TRUE(CopyKeyLayer(*image, 1, 3));
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
        EXPECT_TRUE(SameBytes(*image->GetKeyRecord(3, slot), *image->GetKeyRecord(1, slot))) << slot;
        // The two layers outside the copy are compared with the state before it.
        EXPECT_TRUE(SameBytes(*image->GetKeyRecord(0, slot), before->keys[0][slot].record)) << slot;
        EXPECT_TRUE(SameBytes(*image->GetKeyRecord(2, slot), before->keys[2][slot].record)) << slot;
    }
    EXPECT_TRUE(image->modified);

    image->modified = false;
    // Layer 1 already equals layer 3, so the copy succeeds but leaves the flag alone. The return
    // value tells whether the layers were acceptable, not whether a byte changed.
    EXPECT_TRUE(CopyKeyLayer(*image, 3, 1));  // the same bytes: nothing changed
    EXPECT_FALSE(image->modified);
}

TEST(KeyEdit, CopyKeyLayerRefusesTheSameLayerAndLayersOutOfRange) {
    const auto image = NewImage();
    // One key on layer 0 makes a wrongly accepted copy from or to that layer visible in the bytes.
    image->GetKeyRecord(0, 0)->codes[0] = 4;
    const auto before = std::make_unique<DevConfigData>(image->Data());
    // The first pair names the element type, which lets the others be plain braces.
    for (const auto& [from, to] : {std::pair{1, 1}, {-1, 0}, {0, 4}, {4, 0}, {0, -1}}) {
        EXPECT_FALSE(CopyKeyLayer(*image, from, to)) << from << " to " << to;
    }
    EXPECT_EQ(std::memcmp(before.get(), &image->Data(), sizeof(DevConfigData)), 0);
    EXPECT_FALSE(image->modified);
}

TEST(KeyEdit, LayerHasFunctionsCountsOnlyFunctionsOfTheModelsKeys) {
    struct Case {
        std::string name;
        std::vector<std::pair<int, KeyRecord>> keys;  // slot, record on layer 2
        bool hasFunctions;
    };
    const Case cases[] = {
        {"empty layer", {}, false},
        {"only layer shifts and the keyboard lock",
         {{0, RecordOf({208})}, {5, RecordOf({211})}, {7, RecordOf({223})}},
         false},
        {"a cleared key with bytes after its terminator", {{3, RecordOf({0, 4, 5}, 3)}}, false},
        {"one sequence key", {{0, RecordOf({208})}, {40, RecordOf({4, 5})}}, true},
        {"one OPOS key", {{111, RecordOf({106, 39, 39, 39, 39, 39, 39, 39, 34})}}, true},
        {"a function beyond the model's keys", {{112, RecordOf({4})}, {127, RecordOf({4})}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = NewImage();
        ASSERT_EQ(image->Data().keyCount, 112);
        for (const auto& [slot, record] : c.keys) *image->GetKeyRecord(2, slot) = record;
        EXPECT_EQ(LayerHasFunctions(*image, 2), c.hasFunctions);
        EXPECT_FALSE(LayerHasFunctions(*image, 1));  // other layers are not looked at
    }
    const auto image = NewImage();
    image->GetKeyRecord(0, 0)->codes[0] = 4;
    for (const int layer : {-1, 4}) EXPECT_FALSE(LayerHasFunctions(*image, layer)) << layer;
}

// Maple: 84 keys in 7 rows, so the table's eighth slot of each column (7,
// 15, ... 95) has no key, and slots from 96 on lie beyond the keys.
std::unique_ptr<CDevConfig> SevenRowImage() {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return std::make_unique<CDevConfig>(*catalogue.FindById(13));
}

TEST(KeyEdit, ClearKeyLayerEmptiesTheModelsKeysButLayerShiftsAndLocks) {
    struct Case {
        std::string name;
        int slot;
        KeyRecord record;
        bool cleared;
    };
    const Case cases[] = {
        {"a sequence with its options", 0, RecordOf({4, 5, 0, 9}, OPT_AUTO_REPEAT | 3, 7), true},
        {"an OPOS key", 8, RecordOf({106, 39, 39, 39, 39, 39, 39, 39, 34}), true},
        {"a keylock position on a key", 9, RecordOf({105, 31}), true},
        {"bytes after a terminator", 94, RecordOf({0, 4, 5}, 2), true},
        {"a layer shift", 1, RecordOf({209, 0, 44}, 3), false},
        {"the keyboard lock", 2, RecordOf({223}, 1), false},
        {"the slot below a column of seven", 7, RecordOf({4}), false},
        {"a slot beyond the keys", 96, RecordOf({4}), false},
    };
    const auto image = SevenRowImage();
    for (const auto& c : cases) *image->GetKeyRecord(2, c.slot) = c.record;
    for (const int layer : {1, 3}) *image->GetKeyRecord(layer, 0) = RecordOf({4});
    std::vector<int> cleared;
    ASSERT_TRUE(ClearKeyLayer(*image, 2, &cleared));
    EXPECT_TRUE(image->modified);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameBytes(*image->GetKeyRecord(2, c.slot), c.cleared ? KeyRecord{} : c.record));
        EXPECT_EQ(std::ranges::count(cleared, c.slot), c.cleared ? 1 : 0);
    }
    // Every key of the model but the two kept, empty or not.
    EXPECT_EQ(cleared.size(), 84u - 2u);
    for (const int layer : {1, 3}) EXPECT_TRUE(SameBytes(*image->GetKeyRecord(layer, 0), RecordOf({4}))) << layer;
}

TEST(KeyEdit, ClearKeyLayerSaysWhenNoByteChanged) {
    const auto image = SevenRowImage();
    *image->GetKeyRecord(0, 1) = RecordOf({208});
    // A new image's keys sound Low: the first clear takes that away too.
    ASSERT_TRUE(ClearKeyLayer(*image, 0));
    image->modified = false;
    std::vector<int> cleared;
    EXPECT_FALSE(ClearKeyLayer(*image, 0, &cleared));
    EXPECT_FALSE(image->modified);
    EXPECT_EQ(cleared.size(), 83u) << "the slots still say where labels go";
    for (const int layer : {-1, 4}) {
        EXPECT_FALSE(ClearKeyLayer(*image, layer, &cleared)) << layer;
        EXPECT_TRUE(cleared.empty()) << layer;
    }
}

TEST(KeyEdit, SoundLevelsChangeOnlyTheLevelBitsOfTheKeysGiven) {
    const auto image = NewImage();
    *image->GetKeyRecord(1, 3) = RecordOf({4}, OPT_AUTO_REPEAT | 1, 9);
    *image->GetKeyRecord(1, 4) = RecordOf({5}, 2);
    *image->GetKeyRecord(1, 5) = RecordOf({6}, 0);
    const std::vector<int> slots{3, 4};
    ASSERT_TRUE(SetKeySoundLevel(*image, 1, slots, 3));
    EXPECT_TRUE(SameBytes(*image->GetKeyRecord(1, 3), RecordOf({4}, OPT_AUTO_REPEAT | 3, 9)));
    EXPECT_EQ(image->GetKeyRecord(1, 4)->options, 3);
    EXPECT_EQ(image->GetKeyRecord(1, 5)->options, 0) << "a key not shown keeps its level";
    EXPECT_EQ(image->GetKeyRecord(0, 3)->options, 1) << "another layer keeps its level";
    EXPECT_TRUE(image->modified);

    image->modified = false;
    EXPECT_FALSE(SetKeySoundLevel(*image, 1, slots, 3)) << "the same level again";
    EXPECT_FALSE(image->modified);
}

TEST(KeyEdit, KeylockSoundLevelsChangeOneSetAlone) {
    const auto image = NewImage();
    const std::vector<int> positions{0, 6};
    ASSERT_TRUE(SetKeylockSoundLevel(*image, 2, positions, 0));
    for (const int position : positions) {
        EXPECT_EQ(image->GetKeylockRecord(position, nullptr, 2)->options, 0) << position;
        EXPECT_EQ(image->GetKeylockRecord(position, nullptr, 0)->options, 1) << position;
    }
    EXPECT_EQ(image->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 2)->options, 0);
}

TEST(KeyEdit, SoundLevelsOutOfRangeChangeNothing) {
    struct Case {
        std::string name;
        bool keylock;
        int group;
        std::vector<int> indices;
        int level;
    };
    const Case cases[] = {
        {"level above High", false, 0, {0}, 4},
        {"negative level", false, 0, {0}, -1},
        {"layer 4", false, 4, {0}, 2},
        {"one slot of the list out of range", false, 0, {0, 128}, 2},
        {"negative slot", false, 0, {-1}, 2},
        {"the settings record", true, 0, {kKeylockSettingsPosition}, 2},
        {"set 4", true, 4, {0}, 2},
        {"keylock level above High", true, 0, {0}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = NewImage();
        const auto before = std::make_unique<DevConfigData>(image->Data());
        EXPECT_FALSE(c.keylock ? SetKeylockSoundLevel(*image, c.group, c.indices, c.level)
                               : SetKeySoundLevel(*image, c.group, c.indices, c.level));
        EXPECT_EQ(std::memcmp(before.get(), &image->Data(), sizeof(DevConfigData)), 0);
        EXPECT_FALSE(image->modified);
    }
}

TEST(KeyEdit, TheNotifyOptionRewritesTheSettingsRecordButItsOptions) {
    const auto image = NewImage();
    KeyRecord& settings = *image->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 0);
    // A write has marked the record; an old file left bytes in it.
    settings = RecordOf({0, 7, 8}, 0x80, 5);
    ASSERT_TRUE(StoreNotifyKeylockOnReset(*image, true));
    EXPECT_TRUE(SameBytes(settings, RecordOf({0, 1}, 0x80)));
    EXPECT_TRUE(NotifiesKeylockOnReset(*image));
    EXPECT_TRUE(image->modified);

    image->modified = false;
    EXPECT_FALSE(StoreNotifyKeylockOnReset(*image, true));
    EXPECT_FALSE(image->modified);
    EXPECT_TRUE(StoreNotifyKeylockOnReset(*image, false));
    EXPECT_TRUE(SameBytes(settings, RecordOf({}, 0x80)));
    EXPECT_FALSE(NotifiesKeylockOnReset(*image));
    EXPECT_EQ(image->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 1)->codes[1], 0) << "set 0 alone";
}

}  // namespace
}  // namespace korvel
