#include "KeyClipboard.h"

#include <algorithm>
#include <array>

namespace korvel::editor {

namespace {

// "KVKEY", the version of the format, and two zeros.
constexpr std::array<std::uint8_t, 8> kMarker = {'K', 'V', 'K', 'E', 'Y', 1, 0, 0};
constexpr std::uint8_t kKindKey = 0;
constexpr std::uint8_t kKindKeylock = 1;
constexpr std::size_t kKindAt = kMarker.size();
constexpr std::size_t kRecordAt = kKindAt + 1;
static_assert(kRecordAt + sizeof(KeyRecord) == kKeyClipboardSize);

}  // namespace

std::vector<std::uint8_t> KeyClipboardBytes(const ClipboardKey& key) {
    std::vector<std::uint8_t> bytes(kMarker.begin(), kMarker.end());
    bytes.push_back(key.kind == RecordKind::Key ? kKindKey : kKindKeylock);
    const auto record = BytesOf(key.record);
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

std::optional<ClipboardKey> ParseKeyClipboardBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kKeyClipboardSize || !std::ranges::equal(bytes.first(kMarker.size()), kMarker)) {
        return std::nullopt;
    }
    ClipboardKey key;
    switch (bytes[kKindAt]) {
        case kKindKey: key.kind = RecordKind::Key; break;
        case kKindKeylock: key.kind = RecordKind::Keylock; break;
        default: return std::nullopt;
    }
    std::ranges::copy(bytes.subspan(kRecordAt), BytesOf(key.record).begin());
    return key;
}

std::u16string KeyClipboardText(const ClipboardKey& key, int language, const KeyTextWords& words) {
    return key.kind == RecordKind::Key ? KeyText(key.record, KeyTextForm::Long, language)
                                       : KeylockText(key.record, KeyTextForm::Long, language, words);
}

}  // namespace korvel::editor
