// The virtual input editor's model: limits, row commands, options byte,
// picture clicks, device key capture and what is stored.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "DevConfig.h"
#include "KeyCapture.h"
#include "KeyCodes.h"
#include "VirtualInputSequence.h"

namespace korvel::editor {
namespace {

constexpr std::uint8_t kLeftShift = 225;
constexpr std::uint8_t kShiftDown = 232;
constexpr std::uint8_t kShiftUp = 233;

// The result of FindKeyByCode is used as an index without a check, so the code passed in must be
// in the table.
int PictureIdOf(int keyCode) { return KeyCodeTable()[static_cast<std::size_t>(FindKeyByCode(keyCode))].pictureKeyId; }

// Press and release differ in the third argument alone, 0 for a press and 1 for a release. The
// last argument marks an extended key, such as right Control, which shares its scan code with the
// left one.
std::int32_t Make(int scan, bool extended = false) { return KeyCapturedParameter(scan, 0, 0, extended ? 1 : 0); }
std::int32_t Break(int scan, bool extended = false) { return KeyCapturedParameter(scan, 0, 1, extended ? 1 : 0); }

TEST(VirtualInputSequenceTest, AppendStopsAtTheLimit) {
    VirtualInputSequence sequence(6);
    // Codes 4 to 9 are six, exactly the limit; the next one must be refused and leave the count
    // alone.
    for (int code = 4; code < 10; ++code) EXPECT_TRUE(sequence.Append(static_cast<std::uint8_t>(code)));
    EXPECT_FALSE(sequence.Append(10));
    EXPECT_EQ(sequence.Count(), 6);
    EXPECT_EQ(MaxCodesFor(EditContext::MsrLayout1, 0), 6);
    EXPECT_EQ(MaxCodesFor(EditContext::MsrLayout1, 1), 5);
    EXPECT_EQ(MaxCodesFor(EditContext::MsrLayout2, 0), 29);
    EXPECT_EQ(MaxCodesFor(EditContext::MsrLayout2, 1), 31);
    EXPECT_EQ(MaxCodesFor(EditContext::KeylockUsb, 0), 29);
}

TEST(VirtualInputSequenceTest, LoadStopsAtZeroOrLimit) {
    VirtualInputSequence sequence;
    // The zero ends the sequence, so the 7, 8 and 9 behind it are ignored although the limit would
    // allow them. The second array has no zero, and there the limit of 3 ends it.
    const std::array<std::uint8_t, 6> codes = {4, 5, 0, 7, 8, 9};
    sequence.Load(codes, 29);
    EXPECT_EQ(sequence.Codes(), (std::vector<std::uint8_t>{4, 5}));
    const std::array<std::uint8_t, 4> full = {4, 5, 6, 7};
    sequence.Load(full, 3);
    EXPECT_EQ(sequence.Codes(), (std::vector<std::uint8_t>{4, 5, 6}));
}

TEST(VirtualInputSequenceTest, RowCommandsMoveAndDelete) {
    VirtualInputSequence sequence;
    sequence.Load(std::array<std::uint8_t, 3>{4, 5, 6}, 29);
    EXPECT_FALSE(sequence.MoveUp(0));
    EXPECT_TRUE(sequence.MoveUp(2));
    EXPECT_EQ(sequence.Codes(), (std::vector<std::uint8_t>{4, 6, 5}));
    EXPECT_FALSE(sequence.MoveDown(2));
    EXPECT_TRUE(sequence.MoveDown(0));
    EXPECT_EQ(sequence.Codes(), (std::vector<std::uint8_t>{6, 4, 5}));
    EXPECT_FALSE(sequence.AllowsAutoRepeat());
    // Delete returns the row to select next. From 6, 4, 5 the last row goes and row 1 is the new
    // last one; the next call removes row 0 and row 0 stays selected.
    EXPECT_EQ(sequence.Delete(2), 1);  // the last row goes: the new last is selected
    EXPECT_EQ(sequence.Delete(0), 0);
    // One code is left at this point. Auto-repeat was refused above with three.
    EXPECT_TRUE(sequence.AllowsAutoRepeat());
    // Removing the last remaining code leaves nothing to select, hence -1. The call after it shows
    // the same answer for a row that does not exist.
    EXPECT_EQ(sequence.Delete(0), -1);
    EXPECT_EQ(sequence.Delete(5), -1);
}

TEST(VirtualInputSequenceTest, OptionsByteRoundTrips) {
    for (int byte : {0x00, 0x80, 0x40, 0x20, 0x03, 0xE2}) {
        EXPECT_EQ(KeyOptions::FromByte(static_cast<std::uint8_t>(byte)).ToByte(), byte);
    }
    // 0xA1 is 1010 0001 in binary: bit 7 sets auto-repeat, bit 6 for protect is clear, bit 5 sets
    // low-speed repeat, and the low two bits hold sound level 1.
    const KeyOptions options = KeyOptions::FromByte(0xA1);
    EXPECT_TRUE(options.autoRepeat);
    EXPECT_FALSE(options.protect);
    EXPECT_TRUE(options.lowSpeedRepeat);
    EXPECT_EQ(options.soundLevel, 1);
}

TEST(VirtualInputSequenceTest, ModifierClicksAlternateDownAndUp) {
    std::vector<std::uint8_t> codes;
    // Each result is appended before the next click, because the choice between down and up is
    // made from the codes already in the list.
    for (std::uint8_t expected : {kShiftDown, kShiftUp, kShiftDown}) {
        const int code = PictureClickCode(0, 0, static_cast<std::uint8_t>(PictureIdOf(kLeftShift)), codes);
        EXPECT_EQ(code, expected);
        codes.push_back(static_cast<std::uint8_t>(code));
        codes.push_back(4);  // other keys in between do not break the pairing
    }
    // An up code met first means the next click presses the key again.
    EXPECT_EQ(AlternateModifierCode(kLeftShift, std::vector<std::uint8_t>{kShiftDown, kShiftUp}), kShiftDown);
    // A code that is no modifier comes back unchanged.
    EXPECT_EQ(AlternateModifierCode(4, std::vector<std::uint8_t>{}), 4);
}

TEST(VirtualInputSequenceTest, PictureClicksOutsideKeysAddNothing) {
    const std::uint8_t idOfA = static_cast<std::uint8_t>(PictureIdOf(4));
    // Pictures 0 and 1 both know this key. Below, -1 stands for a click that adds nothing, whether
    // the picture number or the second argument is out of range.
    EXPECT_EQ(PictureClickCode(0, 0, idOfA, {}), 4);
    EXPECT_EQ(PictureClickCode(1, 0, idOfA, {}), 4);
    EXPECT_EQ(PictureClickCode(0, 255, idOfA, {}), -1);
    EXPECT_EQ(PictureClickCode(2, 0, idOfA, {}), -1);
    EXPECT_EQ(PictureClickCode(-1, 0, idOfA, {}), -1);
    EXPECT_EQ(PictureKindOf(99), -1);
    EXPECT_EQ(PictureKindOf(0), 0);
}

TEST(VirtualInputSequenceTest, DeviceKeysAddOnceWhileHeldAndModifiersAsDownUp) {
    KeyCaptureDecoder decoder;
    struct Step {
        std::int32_t event;
        int code;  // -1 = nothing
    };
    const Step steps[] = {
        {Make(0x1E), 4},                                                        // A
        {Make(0x1E), -1},                                                       // auto-repeat
        {Break(0x1E), -1},                                                      // release adds nothing
        {Make(0x1E), 4},                                                        // pressed again
        {Break(0x1E), -1},      {Make(42), kShiftDown},                         // left Shift
        {Make(42), -1},         {Break(42), kShiftUp},  {Make(29, true), 242},  // right Control: 228 down
        {Break(29, true), 243}, {Make(0x7F), -1},                               // no key in the table
    };
    for (const Step& step : steps) {
        const auto code = decoder.OnKeyEvent(step.event);
        EXPECT_EQ(code ? *code : -1, step.code) << "event " << std::hex << step.event;
    }
}

TEST(VirtualInputSequenceTest, StoresKeyRecordsWithOptionsAndZeros) {
    std::array<std::uint8_t, 32> buffer;
    // The fill value makes any byte that is not written stand out from a stored zero.
    buffer.fill(0xEE);
    KeyOptions options = KeyOptions::FromByte(0xE2);
    // The record starts with the options byte and a zero, so 29 codes fill bytes 2 to 30 and byte
    // 31 is left for the final zero.
    std::vector<std::uint8_t> codes(29, 4);
    ASSERT_EQ(StoreKeySequence(EditContext::Key, options, codes, buffer), StoreError::None);
    EXPECT_EQ(buffer[0], 0xE2);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(buffer[30], 4);
    EXPECT_EQ(buffer[31], 0);  // a 29-code sequence keeps its terminator

    // Contexts without repeat options drop bits 7 and 5.
    ASSERT_EQ(StoreKeySequence(EditContext::KeylockUsb, options, std::vector<std::uint8_t>{5}, buffer),
              StoreError::None);
    // 0xE2 without bit 7 (0x80) and bit 5 (0x20) is 0x42.
    EXPECT_EQ(buffer[0], 0x42);
    EXPECT_EQ(buffer[2], 5);
    // The buffer still held the 29 codes stored before, so a shorter sequence must clear
    // everything behind its last code.
    for (std::size_t i = 3; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0) << i;

    // An empty list clears the key's function.
    ASSERT_EQ(StoreKeySequence(EditContext::Key, {}, {}, buffer), StoreError::None);
    for (std::uint8_t byte : buffer) EXPECT_EQ(byte, 0);
}

TEST(VirtualInputSequenceTest, MarkerFirstCodesAreRefusedAndNothingIsWritten) {
    std::array<std::uint8_t, 32> buffer;
    buffer.fill(0xEE);
    // These codes have a special meaning at the start of a record, so a typed sequence must not
    // begin with one.
    for (std::uint8_t marker : {CODE_OPOS_KEY, CODE_KEYLOCK_POSITION, CODE_LAYER0, CODE_KEYBOARD_LOCK}) {
        EXPECT_EQ(StoreKeySequence(EditContext::Key, {}, std::vector<std::uint8_t>{marker, 4}, buffer),
                  StoreError::MarkerFirst);
    }
    // The check has to come before the first write; a refused sequence leaves the record
    // untouched.
    for (std::uint8_t byte : buffer) EXPECT_EQ(byte, 0xEE);
    // A marker later in the sequence is an ordinary code.
    EXPECT_EQ(StoreKeySequence(EditContext::Key, {}, std::vector<std::uint8_t>{4, CODE_OPOS_KEY}, buffer),
              StoreError::None);

    std::array<std::uint8_t, 30> prefix;
    prefix.fill(0xEE);
    // The same first code is refused with 0 as the first argument and accepted with 1, while
    // CODE_OPOS_KEY is refused with 1 as well.
    EXPECT_EQ(StoreMsrSequence(0, std::vector<std::uint8_t>{CODE_MSR_SENTINEL}, prefix), StoreError::MarkerFirst);
    EXPECT_EQ(StoreMsrSequence(1, std::vector<std::uint8_t>{CODE_MSR_SENTINEL}, prefix), StoreError::None);
    EXPECT_EQ(StoreMsrSequence(1, std::vector<std::uint8_t>{CODE_OPOS_KEY}, prefix), StoreError::MarkerFirst);
}

TEST(VirtualInputSequenceTest, MsrBlocksKeepATerminator) {
    std::array<std::uint8_t, 30> prefix;
    prefix.fill(0xEE);
    // 31 codes do not fit into 30 bytes. The surplus is dropped without an error: 29 codes are
    // stored in bytes 0 to 28, and byte 29 stays zero.
    std::vector<std::uint8_t> codes(31, 4);
    ASSERT_EQ(StoreMsrSequence(0, codes, prefix), StoreError::None);
    EXPECT_EQ(prefix[28], 4);
    EXPECT_EQ(prefix[29], 0);
    // Unlike a key record this block has no options byte, so the codes start at byte 0. The rest
    // must be zero again after the long sequence stored before.
    ASSERT_EQ(StoreMsrSequence(1, std::vector<std::uint8_t>{5, 6}, prefix), StoreError::None);
    EXPECT_EQ(prefix[0], 5);
    EXPECT_EQ(prefix[1], 6);
    EXPECT_EQ(prefix[2], 0);
    EXPECT_EQ(prefix[29], 0);
}

TEST(VirtualInputSequenceTest, SpecialKeysListTheirCodes) {
    // Has to be an ASSERT, since front and back below need a list that is not empty.
    ASSERT_EQ(SpecialKeys().size(), 28u);
    EXPECT_EQ(SpecialKeys().front().code, 116);
    EXPECT_EQ(SpecialKeys().back().code, 139);
    EXPECT_EQ(SoundLevelNames().size(), 4u);
}

}  // namespace
}  // namespace korvel::editor
