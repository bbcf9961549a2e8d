/*
 * Checks the clipboard form of one key, which is its record, its kind and a label packed into a
 * byte block. KeyClipboardBytes builds the block and ParseKeyClipboardBytes must return the same
 * three values or nothing at all. KeyClipboardSizeIn finds where the block ends inside a larger
 * one, and KeyClipboardText gives the readable text for the same key. The tests share no state;
 * each builds its own keys.
 */
#include "KeyClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "KeyRecords.h"

namespace korvel::editor {
namespace {

using test::RecordOf;

TEST(KeyClipboard, BothKindsComeBackExactToTheByte) {
    // Options, reserved byte and bytes after the terminator all travel.
    const ClipboardKey keys[] = {
        {RecordOf({232, 4, 233, 0, 77}, OPT_AUTO_REPEAT | 2, 9), RecordKind::Key, ""},
        {RecordOf({105, 32, 0, 1}, 3, 255), RecordKind::Keylock, "Manager"},
        {RecordOf({4}), RecordKind::Key, "Caf\u00e9 cr\u00e8me 20 \u20ac\nGRANDE \U0001F600"},
    };
    for (const ClipboardKey& key : keys) {
        SCOPED_TRACE(key.label);
        const auto parsed = ParseKeyClipboardBytes(KeyClipboardBytes(key));
        // The result is optional, so this must stop the test before the lines below dereference
        // it.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, key.kind);
        EXPECT_EQ(parsed->label, key.label);
        // Comparing the whole record covers the reserved byte and the codes after the first zero,
        // which a comparison of the key text would miss.
        EXPECT_EQ(std::memcmp(&parsed->record, &key.record, sizeof(KeyRecord)), 0);
    }
}

TEST(KeyClipboard, AnythingElseIsRefused) {
    const std::vector<std::uint8_t> valid = KeyClipboardBytes({RecordOf({4}), RecordKind::Key, "TOTAL"});
    // Each call alters a fresh copy, so every case differs from the valid block in one byte only.
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = valid;
        bytes.at(at) = value;
        return bytes;
    };
    const std::vector<std::uint8_t> oneShort(valid.begin(), valid.end() - 1);
    auto oneLong = valid;
    oneLong.push_back(0);
    const auto withLabel = [](std::string label) {
        return KeyClipboardBytes({RecordOf({4}), RecordKind::Key, std::move(label)});
    };
    // The label length is the last byte of the head. "TOTAL" makes it 5, so 6 and 4 below both
    // disagree with the bytes that follow.
    const std::size_t lengthAt = kKeyClipboardHeadSize - 1;
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    // The offsets follow the block's layout: the marker comes first, the kind is at byte 8 and the
    // record starts at byte 9.
    const Case cases[] = {
        {"empty", {}},
        {"one byte short", oneShort},
        {"one byte long", oneLong},
        {"marker's first byte", changed(0, 'k')},
        {"marker's version 1, before labels", changed(5, 1)},
        {"label length one more", changed(lengthAt, 6)},
        {"label length one less", changed(lengthAt, 4)},
        {"only the head", {valid.begin(), valid.begin() + kKeyClipboardHeadSize}},
        {"label not UTF-8", withLabel("TOT\xC3L")},
        {"label of three lines", withLabel("A\nB\nC")},
        {"label line too long", withLabel(std::string(kLabelMaxLineCharacters + 1, 'X'))},
        {"kind 2", changed(8, 2)},
        {"kind 255", changed(8, 255)},
        {"only the record", {valid.begin() + 9, valid.end()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseKeyClipboardBytes(c.bytes), std::nullopt) << c.name;
    }
    // Guards against a parser that refuses everything, which would pass all the cases above.
    EXPECT_TRUE(ParseKeyClipboardBytes(valid));
}

TEST(KeyClipboard, TheFormatIsFoundInABlockTheSystemRoundedUp) {
    const std::vector<std::uint8_t> bytes = KeyClipboardBytes({RecordOf({4}), RecordKind::Key, "CASH"});
    std::vector<std::uint8_t> block = bytes;
    block.resize(bytes.size() + 12, 0xCC);
    EXPECT_EQ(KeyClipboardSizeIn(block), bytes.size());
    // Ten bytes end inside the record, before the length byte, so the size given comes back
    // unchanged.
    EXPECT_EQ(KeyClipboardSizeIn(std::span(bytes).first(10)), 10u);
    // A length byte that claims more than the block holds leaves the block as it is.
    EXPECT_EQ(KeyClipboardSizeIn(std::span(bytes).first(bytes.size() - 1)), bytes.size() - 1);
}

TEST(KeyClipboard, TheTextIsTheLongKeyText) {
    const ClipboardKey sequence{RecordOf({232, 4, 233}), RecordKind::Key, {}};
    EXPECT_EQ(KeyClipboardText(sequence, 0), u"ShiftDn a ShiftUp ");
    EXPECT_EQ(KeyClipboardText({RecordOf({210}), RecordKind::Key, {}}, 0), u"[ Layer #3 ]");
    // The last argument must reach KeyText unchanged; 7 shows that it isn't fixed at 0.
    EXPECT_EQ(KeyClipboardText(sequence, 7), KeyText(sequence.record, KeyTextForm::Long, 7));

    const ClipboardKey position{RecordOf({105, 30}), RecordKind::Keylock, {}};
    EXPECT_EQ(KeyClipboardText(position, 0), u"OPOS 1");
    const ClipboardKey lock{RecordOf({223}), RecordKind::Keylock, {}};
    EXPECT_EQ(KeyClipboardText(lock, 0, {u"Capa", u"Bloqueo"}), u"Bloqueo");
    // Code 210 reads "[ Layer #3 ]" on a key but "Layer 3" on a keylock position, so the kind
    // decides the wording and not only the code.
    EXPECT_EQ(KeyClipboardText({RecordOf({210}), RecordKind::Keylock, {}}, 0), u"Layer 3");
}

}  // namespace
}  // namespace korvel::editor
