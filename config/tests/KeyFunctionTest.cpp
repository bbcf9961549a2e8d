#include "KeyFunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "KeyCodes.h"
#include "KeyRecords.h"

namespace korvel {
namespace {

using test::RecordOf;

struct RoundTripCase {
    const char* name;
    KeyFunction function;
    RecordKind kind;
    KeyRecord expected;
};

TEST(KeyFunction, EncodesAndDecodesEveryFunctionType) {
    const RoundTripCase cases[] = {
        {"none", KeyFunction{}, RecordKind::Key, RecordOf({})},
        {"sequence", KeyFunction::Keys({232, 4, 233}), RecordKind::Key, RecordOf({232, 4, 233})},
        {"layer 3", KeyFunction::Layer(2), RecordKind::Key, RecordOf({210})},
        {"keyboard lock", KeyFunction::Lock(), RecordKind::Keylock, RecordOf({223})},
        {"OPOS key 5", KeyFunction::Opos(5), RecordKind::Key, RecordOf({106, 39, 39, 39, 39, 39, 39, 39, 34})},
        {"OPOS key max", KeyFunction::Opos(0xFFFFFFFF), RecordKind::Key, RecordOf({106, 9, 9, 9, 9, 9, 9, 9, 9})},
        {"keylock position 7", KeyFunction::Position(6), RecordKind::Keylock, RecordOf({105, 36})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRecord record{};
        ASSERT_EQ(EncodeKeyFunction(c.function, c.kind, record), KeyFunctionError::None);
        EXPECT_EQ(std::memcmp(&record, &c.expected, sizeof record), 0);
        EXPECT_EQ(DecodeKeyFunction(record), c.function);
    }
}

TEST(KeyFunction, EncodingClearsWhatAnEarlierFunctionLeftAndKeepsTheOptions) {
    KeyRecord record = RecordOf({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 0x43);
    record.reserved = 7;
    ASSERT_EQ(EncodeKeyFunction(KeyFunction::Layer(1), RecordKind::Key, record), KeyFunctionError::None);
    const KeyRecord expected = [] {
        KeyRecord r = RecordOf({209}, 0x43);
        r.reserved = 7;
        return r;
    }();
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
}

TEST(KeyFunction, RefusesWhatCannotBeStoredAndLeavesTheRecord) {
    struct Case {
        const char* name;
        KeyFunction function;
        RecordKind kind;
        KeyFunctionError error;
    };
    const Case cases[] = {
        {"empty sequence", KeyFunction::Keys({}), RecordKind::Key, KeyFunctionError::EmptySequence},
        {"30 codes", KeyFunction::Keys(std::vector<std::uint8_t>(30, 4)), RecordKind::Key,
         KeyFunctionError::SequenceTooLong},
        {"zero inside", KeyFunction::Keys({4, 0, 5}), RecordKind::Key, KeyFunctionError::ZeroInSequence},
        {"F15 first", KeyFunction::Keys({106, 4}), RecordKind::Key, KeyFunctionError::MarkerFirst},
        {"F14 first", KeyFunction::Keys({105}), RecordKind::Keylock, KeyFunctionError::MarkerFirst},
        {"layer code first", KeyFunction::Keys({208}), RecordKind::Key, KeyFunctionError::MarkerFirst},
        {"layer 5", KeyFunction::Layer(4), RecordKind::Key, KeyFunctionError::LayerOutOfRange},
        {"position 8", KeyFunction::Position(7), RecordKind::Keylock, KeyFunctionError::PositionOutOfRange},
        {"OPOS key on keylock", KeyFunction::Opos(0), RecordKind::Keylock, KeyFunctionError::WrongRecordKind},
        {"keyboard lock on key", KeyFunction::Lock(), RecordKind::Key, KeyFunctionError::WrongRecordKind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRecord record = RecordOf({4, 5}, 1);
        const KeyRecord before = record;
        EXPECT_EQ(EncodeKeyFunction(c.function, c.kind, record), c.error);
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    }
    KeyRecord longest{};
    EXPECT_EQ(EncodeKeyFunction(KeyFunction::Keys(std::vector<std::uint8_t>(29, 4)), RecordKind::Key, longest),
              KeyFunctionError::None);
    EXPECT_EQ(longest.codes[29], 0);
}

TEST(KeyFunction, DecodingToleratesBytesOutsideTheKnownRanges) {
    // The seven positions are stored as 30 to 36, so 29 and 37 are the nearest values outside on
    // either side.
    EXPECT_EQ(DecodeKeyFunction(RecordOf({105, 29})).keylockPosition, -1);
    EXPECT_EQ(DecodeKeyFunction(RecordOf({105, 37})).keylockPosition, -1);
    KeyRecord full{};
    std::fill(std::begin(full.codes), std::end(full.codes), std::uint8_t{4});
    EXPECT_EQ(DecodeKeyFunction(full).sequence.size(), 30u);  // no terminator: all 30 codes, nothing beyond
}

TEST(KeyFunction, TextsOfKeysAndKeylockPositions) {
    struct Case {
        KeyRecord record;
        RecordKind kind;
        std::u16string shortText;
        std::u16string longText;
    };
    // The OPOS digits are hexadecimal but the text is decimal: 31, 31 are the digits 22, shown as
    // 34. In a sequence each key name is followed by a blank, also the last one. The same code
    // reads differently by kind: a layer has brackets in the long text of a key but not in that of
    // a keylock position.
    const Case cases[] = {
        {RecordOf({}), RecordKind::Key, u"", u""},
        {RecordOf({210}), RecordKind::Key, u"[L 3]", u"[ Layer #3 ]"},
        {RecordOf({106, 39, 39, 39, 39, 39, 39, 39, 34}), RecordKind::Key, u"OPOS 5", u"[ OPOS Key   5 ]"},
        {RecordOf({106, 39, 39, 39, 39, 39, 39, 31, 31}), RecordKind::Key, u"OPOS 34", u"[ OPOS Key  34 ]"},
        {RecordOf({105, 32}), RecordKind::Key, u"OPOS 3", u"[ OPOS Keylock #3 ]"},
        {RecordOf({232, 4, 233}), RecordKind::Key, u"ShiftDn a ShiftUp ", u"ShiftDn a ShiftUp "},
        {RecordOf({209}), RecordKind::Keylock, u"[L 2]", u"Layer 2"},
        {RecordOf({223}), RecordKind::Keylock, u"KBD\r\nLock", u"Keyboard Lock"},
        {RecordOf({105, 30}), RecordKind::Keylock, u"OPOS 1", u"OPOS 1"},
        {RecordOf({4}), RecordKind::Keylock, u"a ", u"a "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.longText));
        const auto text = [&](KeyTextForm form) {
            return c.kind == RecordKind::Key ? KeyText(c.record, form, 0) : KeylockText(c.record, form, 0);
        };
        EXPECT_EQ(text(KeyTextForm::Short), c.shortText);
        EXPECT_EQ(text(KeyTextForm::Long), c.longText);
    }
    // The optional last argument replaces the built-in words; the second one stands for the
    // keyboard lock.
    EXPECT_EQ(KeylockText(RecordOf({223}), KeyTextForm::Long, 0, {u"Capa", u"Bloqueo"}), u"Bloqueo");
    EXPECT_EQ(KeyText(RecordOf({4}), KeyTextForm::Short, 7), u"q ");  // French key names
}

// A keylock position is a number, whatever the image's key names call the
// digit key whose code stores it ("&" for 1 with French names).
TEST(KeyFunction, KeylockPositionsReadAsDigitsInEveryKeyNameLanguage) {
    for (int language = 0; language < kKeyNameLanguageCount; ++language) {
        for (int position = 1; position <= kKeylockPositionCount; ++position) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", position " << position);
            const KeyRecord record = RecordOf({105, static_cast<std::uint8_t>(29 + position)});
            const std::u16string digit(1, static_cast<char16_t>(u'0' + position));
            EXPECT_EQ(KeyText(record, KeyTextForm::Short, language), u"OPOS " + digit);
            EXPECT_EQ(KeyText(record, KeyTextForm::Long, language), u"[ OPOS Keylock #" + digit + u" ]");
            EXPECT_EQ(KeylockText(record, KeyTextForm::Short, language), u"OPOS " + digit);
            EXPECT_EQ(KeylockText(record, KeyTextForm::Long, language), u"OPOS " + digit);
        }
    }
    // A byte past the seven positions keeps the name it always had.
    EXPECT_EQ(KeylockText(RecordOf({105, 37}), KeyTextForm::Long, 7), u"OPOS 8");
}

}  // namespace
}  // namespace korvel
