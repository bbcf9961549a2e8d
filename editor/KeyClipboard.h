// A key on the clipboard. Korvel puts the whole record there in a format of
// its own, so a paste is exact to the byte, and beside it the key as text (its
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

namespace korvel::editor {

// The name under which the format is registered with the system.
inline constexpr char16_t kKeyClipboardFormatName[] = u"Korvel.KeyRecord.1";

struct ClipboardKey {
    KeyRecord record{};
    RecordKind kind = RecordKind::Key;  // where it was copied from
};

// The bytes of the format: an 8-byte marker, the record kind, then the 32-byte
// record.
inline constexpr std::size_t kKeyClipboardSize = 8 + 1 + sizeof(KeyRecord);
std::vector<std::uint8_t> KeyClipboardBytes(const ClipboardKey& key);
// Nothing unless `bytes` are exactly what KeyClipboardBytes makes of some key
// (a clipboard may hold anything under any name).
std::optional<ClipboardKey> ParseKeyClipboardBytes(std::span<const std::uint8_t> bytes);

// The text beside it: the long key text of the record (keylock positions with
// their words), in the image's key-name language.
std::u16string KeyClipboardText(const ClipboardKey& key, int language, const KeyTextWords& words = {});

}  // namespace korvel::editor
