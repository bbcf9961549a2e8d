#include "KeyClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KeyRecords.h"

namespace korvel::editor {
namespace {

using test::RecordOf;

TEST(KeyClipboard, BothKindsComeBackExactToTheByte) {
    // Options, reserved byte and bytes after the terminator all travel.
    const ClipboardKey keys[] = {
        {RecordOf({232, 4, 233, 0, 77}, OPT_AUTO_REPEAT | 2, 9), RecordKind::Key},
        {RecordOf({105, 32, 0, 1}, 3, 255), RecordKind::Keylock},
    };
    for (const ClipboardKey& key : keys) {
        const auto parsed = ParseKeyClipboardBytes(KeyClipboardBytes(key));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->kind, key.kind);
        EXPECT_EQ(std::memcmp(&parsed->record, &key.record, sizeof(KeyRecord)), 0);
    }
}

TEST(KeyClipboard, AnythingElseIsRefused) {
    const std::vector<std::uint8_t> valid = KeyClipboardBytes({RecordOf({4}), RecordKind::Key});
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        auto bytes = valid;
        bytes.at(at) = value;
        return bytes;
    };
    const std::vector<std::uint8_t> oneShort(valid.begin(), valid.end() - 1);
    auto oneLong = valid;
    oneLong.push_back(0);
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte short", oneShort},
        {"one byte long", oneLong},
        {"marker's first byte", changed(0, 'k')},
        {"marker's version", changed(5, 2)},
        {"kind 2", changed(8, 2)},
        {"kind 255", changed(8, 255)},
        {"only the record", {valid.begin() + 9, valid.end()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseKeyClipboardBytes(c.bytes), std::nullopt) << c.name;
    }
    EXPECT_TRUE(ParseKeyClipboardBytes(valid));
}

TEST(KeyClipboard, TheTextIsTheLongKeyText) {
    const ClipboardKey sequence{RecordOf({232, 4, 233}), RecordKind::Key};
    EXPECT_EQ(KeyClipboardText(sequence, 0), u"ShiftDn a ShiftUp ");
    EXPECT_EQ(KeyClipboardText({RecordOf({210}), RecordKind::Key}, 0), u"[ Layer #3 ]");
    EXPECT_EQ(KeyClipboardText(sequence, 7), KeyText(sequence.record, KeyTextForm::Long, 7));

    const ClipboardKey position{RecordOf({105, 30}), RecordKind::Keylock};
    EXPECT_EQ(KeyClipboardText(position, 0), u"OPOS 1");
    const ClipboardKey lock{RecordOf({223}), RecordKind::Keylock};
    EXPECT_EQ(KeyClipboardText(lock, 0, {u"Capa", u"Bloqueo"}), u"Bloqueo");
    EXPECT_EQ(KeyClipboardText({RecordOf({210}), RecordKind::Keylock}, 0), u"Layer 3");
}

}  // namespace
}  // namespace korvel::editor
