#include "KeyClipboard.h"

#include <algorithm>
#include <array>

namespace korvel::editor {

namespace {

// "KVKEY", the version of the format, and two zeros. Version 1 had no label.
constexpr std::array<std::uint8_t, 8> kMarker = {'K', 'V', 'K', 'E', 'Y', 2, 0, 0};
constexpr std::uint8_t kKindKey = 0;
constexpr std::uint8_t kKindKeylock = 1;
constexpr std::size_t kKindAt = kMarker.size();
constexpr std::size_t kRecordAt = kKindAt + 1;
constexpr std::size_t kLabelLengthAt = kRecordAt + sizeof(KeyRecord);
// With a 32-byte record the kind is at 8, the record at 9 and the label length at 41, a head of 42
// bytes.
static_assert(kLabelLengthAt + 1 == kKeyClipboardHeadSize);

}  // namespace

std::vector<std::uint8_t> KeyClipboardBytes(const ClipboardKey& key) {
    std::vector<std::uint8_t> bytes(kMarker.begin(), kMarker.end());
    bytes.push_back(key.kind == RecordKind::Key ? kKindKey : kKindKeylock);
    const auto record = BytesOf(key.record);
    bytes.insert(bytes.end(), record.begin(), record.end());
    // The length has one byte, so the label must be at most 255 bytes long.
    bytes.push_back(static_cast<std::uint8_t>(key.label.size()));
    bytes.insert(bytes.end(), key.label.begin(), key.label.end());
    return bytes;
}

std::size_t KeyClipboardSizeIn(std::span<const std::uint8_t> block) {
    if (block.size() < kKeyClipboardHeadSize) return block.size();
    // A block rounded up to 48 bytes with a label length of 3 gives 45.
    return std::min(block.size(), kKeyClipboardHeadSize + block[kLabelLengthAt]);
}

std::optional<ClipboardKey> ParseKeyClipboardBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kKeyClipboardHeadSize || bytes.size() != kKeyClipboardHeadSize + bytes[kLabelLengthAt] ||
        !std::ranges::equal(bytes.first(kMarker.size()), kMarker)) {
        return std::nullopt;
    }
    ClipboardKey key;
    switch (bytes[kKindAt]) {
    case kKindKey: key.kind = RecordKind::Key; break;
    case kKindKeylock: key.kind = RecordKind::Keylock; break;
    default: return std::nullopt;
    }
    std::ranges::copy(bytes.subspan(kRecordAt, sizeof(KeyRecord)), BytesOf(key.record).begin());
    const auto label = bytes.subspan(kKeyClipboardHeadSize);
    key.label.assign(label.begin(), label.end());
    if (!CheckLabel(key.label).empty()) return std::nullopt;
    return key;
}

std::u16string KeyClipboardText(const ClipboardKey& key, int language, const KeyTextWords& words) {
    return key.kind == RecordKind::Key ? KeyText(key.record, KeyTextForm::Long, language)
                                       : KeylockText(key.record, KeyTextForm::Long, language, words);
}

}  // namespace korvel::editor
