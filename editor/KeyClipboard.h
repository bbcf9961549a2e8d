// A key on the clipboard. Korvel puts the whole record and the key's label
// there in a format of its own, so a paste is exact to the byte, and beside it the key as text (its
// function in key names) for a mail or a document. The clipboard calls are the
// window's; this is only what the bytes are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DevConfig.h"
#include "KeyFunction.h"
#include "KeyLabels.h"

namespace korvel::editor {

// The name under which the format is registered with the system.
inline constexpr char16_t kKeyClipboardFormatName[] = u"Korvel.KeyRecord.1";

struct ClipboardKey {
    KeyRecord record{};
    RecordKind kind = RecordKind::Key;  // where it was copied from
    std::string label;                  // empty when the key has none
};

// The bytes of the format: an 8-byte marker, the record kind, the 32-byte
// record, the length of the label and the label in UTF-8 (CheckLabel keeps it
// under 256 bytes).
inline constexpr std::size_t kKeyClipboardHeadSize = 8 + 1 + sizeof(KeyRecord) + 1;
inline constexpr std::size_t kKeyClipboardMaxSize = kKeyClipboardHeadSize + 255;
std::vector<std::uint8_t> KeyClipboardBytes(const ClipboardKey& key);
// The size of the format at the start of `block`, which the system may have
// rounded up; the size of `block` when it holds no format's head.
std::size_t KeyClipboardSizeIn(std::span<const std::uint8_t> block);
// Nothing unless `bytes` are exactly what KeyClipboardBytes makes of some key
// with a valid label (a clipboard may hold anything under any name).
std::optional<ClipboardKey> ParseKeyClipboardBytes(std::span<const std::uint8_t> bytes);

// The text beside it: the long key text of the record (keylock positions with
// their words), in the image's key-name language.
std::u16string KeyClipboardText(const ClipboardKey& key, int language, const KeyTextWords& words = {});

}  // namespace korvel::editor
