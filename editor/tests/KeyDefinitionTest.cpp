// The key definition dialog's decisions: decoding, list items and what OK
// writes, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "KeyCodes.h"
#include "KeyDefinition.h"

namespace korvel::editor {
namespace {

// Codes that aren't listed stay zero. The options and reserved values are non-zero so that a write
// which clears them shows up. The copy has no bounds check, so the list must fit in record.codes.
KeyRecord RecordWith(std::initializer_list<std::uint8_t> codes, std::uint8_t options = 0x43) {
    KeyRecord record{};
    record.options = options;
    record.reserved = 7;
    std::copy(codes.begin(), codes.end(), record.codes);
    return record;
}

// Hands the record over as raw bytes with its size, the form DecodeDefinition takes.
KeyDefinitionChoices Decode(KeyDefineKind kind, const KeyRecord& record) {
    return DecodeDefinition(kind, reinterpret_cast<const std::uint8_t*>(&record), sizeof(record));
}

TEST(KeyDefinitionTest, DecodesEachFunctionIntoTypeAndChoice) {
    struct Case {
        KeyDefineKind kind;
        KeyRecord record;
        FunctionType type;
        int listValue;
    };
    // EncodeOposKey returns only the number's codes, so they go in from the second byte, behind
    // CODE_OPOS_KEY.
    const auto opos5 = EncodeOposKey(5);
    KeyRecord opos = RecordWith({CODE_OPOS_KEY});
    std::copy(opos5.begin(), opos5.end(), opos.codes + 1);
    // List values count from zero for layers and positions: 210 is layer choice 2, and position
    // byte 33 is 33 - 30 = 3. OPOS keys keep their own number, here 5. A record with no codes
    // decodes as an empty sequence.
    const Case cases[] = {
        {KeyDefineKind::Key, RecordWith({4, 5}), FunctionType::VirtualInput, 0},
        {KeyDefineKind::Key, RecordWith({}), FunctionType::VirtualInput, 0},
        {KeyDefineKind::Key, RecordWith({210}), FunctionType::Layer, 2},
        {KeyDefineKind::KeylockPs2, RecordWith({CODE_KEYBOARD_LOCK}), FunctionType::Layer, kKeyboardLockChoice},
        {KeyDefineKind::KeylockUsb, RecordWith({CODE_KEYLOCK_POSITION, 33}), FunctionType::OposKeylock, 3},
        {KeyDefineKind::Key, opos, FunctionType::OposKey, 5},
        // An MSR block is always a sequence, whatever its first byte.
        {KeyDefineKind::MsrLayout2, RecordWith({210}), FunctionType::VirtualInput, 0},
    };
    for (const Case& c : cases) {
        const KeyDefinitionChoices choices = Decode(c.kind, c.record);
        EXPECT_EQ(choices.type, c.type);
        EXPECT_EQ(ListValueFor(choices, choices.type), c.listValue);
    }
    // A null pointer must give the default type even when the size claims 32 bytes.
    EXPECT_EQ(DecodeDefinition(KeyDefineKind::Key, nullptr, 32).type, FunctionType::VirtualInput);
}

TEST(KeyDefinitionTest, ValuesWithoutListItemPreselectNothing) {
    // The keyboard lock on a key, an OPOS key beyond 112, a keylock byte outside 30-36.
    const KeyDefinitionChoices lockOnKey = Decode(KeyDefineKind::Key, RecordWith({CODE_KEYBOARD_LOCK}));
    EXPECT_EQ(ListIndexFor(ListModeFor(KeyDefineKind::Key, lockOnKey.type), ListValueFor(lockOnKey, lockOnKey.type)),
              -1);
    KeyDefinitionChoices bigOpos;
    bigOpos.type = FunctionType::OposKey;
    bigOpos.oposKey = 0x10000071;  // would wrap to a small number if truncated
    EXPECT_EQ(ListIndexFor(ListMode::OposKeys, ListValueFor(bigOpos, FunctionType::OposKey)), -1);
    const KeyDefinitionChoices badPosition = Decode(KeyDefineKind::KeylockPs2, RecordWith({CODE_KEYLOCK_POSITION, 40}));
    EXPECT_EQ(ListIndexFor(ListMode::Positions, ListValueFor(badPosition, FunctionType::OposKeylock)), -1);
    // OPOS key number 0 preselects the first item.
    EXPECT_EQ(ListIndexFor(ListMode::OposKeys, 0), 0);
    EXPECT_EQ(ListIndexFor(ListMode::OposKeys, 112), 111);
}

TEST(KeyDefinitionTest, ListsOfferTheKindsItems) {
    const auto keyLayers = ListItems(ListModeFor(KeyDefineKind::Key, FunctionType::Layer));
    // The size is asserted first because the next line indexes into the list.
    ASSERT_EQ(keyLayers.size(), 4u);
    EXPECT_EQ(keyLayers[2].text, u"   Layer  #3");
    const auto keylockLayers = ListItems(ListModeFor(KeyDefineKind::KeylockPs2, FunctionType::Layer));
    ASSERT_EQ(keylockLayers.size(), 5u);
    EXPECT_EQ(keylockLayers[4].text, u"   Keyboard Lock");
    // The lock item carries its own choice value as data. Code that reads a selection must use the
    // item's data, as WriteListChoice expects this value for the lock.
    EXPECT_EQ(keylockLayers[4].data, kKeyboardLockChoice);
    const auto positions = ListItems(ListMode::Positions);
    ASSERT_EQ(positions.size(), 7u);
    EXPECT_EQ(positions[6].text, u"  Position  #7");
    const auto opos = ListItems(ListMode::OposKeys);
    ASSERT_EQ(opos.size(), 112u);
    EXPECT_EQ(opos.front().text, u"  OPOS Key #1");
    EXPECT_EQ(opos.back().data, 112);
}

TEST(KeyDefinitionTest, RadioButtonsMapToTypesByKind) {
    // The third radio button is shared: it means an OPOS key on a key and an OPOS keylock position
    // on a keylock. The kind must therefore be passed along with the button number.
    EXPECT_EQ(TypeForRadio(KeyDefineKind::Key, 2), FunctionType::OposKey);
    EXPECT_EQ(TypeForRadio(KeyDefineKind::KeylockUsb, 2), FunctionType::OposKeylock);
    EXPECT_EQ(TypeForRadio(KeyDefineKind::Key, 1), FunctionType::Layer);
    EXPECT_EQ(RadioForType(FunctionType::OposKey), 2);
    EXPECT_EQ(VisibleTypeMask(KeyDefineKind::MsrLayout1), kTypeMaskVirtualInput);
    // 7 has three bits set, one for each radio button, whereas an MSR block offers the sequence
    // type alone.
    EXPECT_EQ(VisibleTypeMask(KeyDefineKind::KeylockPs2), 7);
    // A number that matches no kind falls back to Key.
    EXPECT_EQ(KeyDefineKindFromInt(9), KeyDefineKind::Key);
}

TEST(KeyDefinitionTest, ListChoicesWriteTheFunctionAndClearTheRest) {
    struct Case {
        KeyDefineKind kind;
        FunctionType type;
        int data;
        // Codes left out of a case are zero, and those zeros are compared too.
        std::array<std::uint8_t, 9> codes;
    };
    // Layer choice 1 is written as 209 and position choice 2 as 30 + 2 = 32. OPOS key 5 takes nine
    // bytes: its function code, seven times 39, then 34.
    const Case cases[] = {
        {KeyDefineKind::Key, FunctionType::Layer, 1, {209}},
        {KeyDefineKind::KeylockPs2, FunctionType::Layer, kKeyboardLockChoice, {CODE_KEYBOARD_LOCK}},
        {KeyDefineKind::KeylockUsb, FunctionType::OposKeylock, 2, {CODE_KEYLOCK_POSITION, 32}},
        {KeyDefineKind::Key, FunctionType::OposKey, 5, {CODE_OPOS_KEY, 39, 39, 39, 39, 39, 39, 39, 34}},
    };
    for (const Case& c : cases) {
        // An earlier sequence fills every code byte: nothing of it may stay.
        KeyRecord record = RecordWith({});
        std::fill(std::begin(record.codes), std::end(record.codes), std::uint8_t{0x1E});
        ASSERT_TRUE(WriteListChoice(c.kind, c.type, c.data, record));
        EXPECT_EQ(record.options, 0x43);
        EXPECT_EQ(record.reserved, 7);
        // Covers the whole code area and not just the nine bytes of a case, so a leftover 0x1E
        // anywhere behind the function fails the comparison.
        std::array<std::uint8_t, kKeyCodeBytes> expected{};
        std::copy(c.codes.begin(), c.codes.end(), expected.begin());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), record.codes));
    }
}

TEST(KeyDefinitionTest, RefusedChoicesLeaveTheRecordAlone) {
    const KeyRecord before = RecordWith({4, 5, 6});
    KeyRecord record = before;
    // One refusal of each sort: the keyboard lock on a plain key, -1 for no selection, and
    // position 7 when the last one is 6. All three use the same record, so a partial write by any
    // of them is caught by the comparison at the end.
    EXPECT_FALSE(WriteListChoice(KeyDefineKind::Key, FunctionType::Layer, kKeyboardLockChoice, record));
    EXPECT_FALSE(WriteListChoice(KeyDefineKind::Key, FunctionType::OposKey, -1, record));
    EXPECT_FALSE(WriteListChoice(KeyDefineKind::KeylockPs2, FunctionType::OposKeylock, 7, record));
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
}

TEST(KeyDefinitionTest, NoSelectionKeepsTheDecodedChoice) {
    KeyDefinitionChoices choices;
    choices.layerChoice = 2;
    // -1 means that nothing is selected in the list, and it must not overwrite the layer
    // remembered earlier.
    RememberListChoice(FunctionType::Layer, -1, choices);
    EXPECT_EQ(choices.layerChoice, 2);
    // Each type has its own field, so storing an OPOS key leaves the layer choice for when the
    // user switches back.
    RememberListChoice(FunctionType::OposKey, 7, choices);
    EXPECT_EQ(choices.oposKey, 7u);
    EXPECT_EQ(choices.layerChoice, 2);
}

}  // namespace
}  // namespace korvel::editor
