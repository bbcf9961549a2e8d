#include "OldFormatImport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "ConfigMessages.h"
#include "FileIO.h"
#include "KeyCodes.h"

namespace korvel {

namespace {

constexpr std::size_t kOldRecordSize = sizeof(KeyRecord);
constexpr std::size_t kCurrentLayoutSlotSize = kLayerCount * kOldRecordSize;  // four layers per slot
// Keylock records follow the device key slots in the same grid, so position 0 is the slot right
// after the last key.
constexpr int kFirstKeylockSlot = kDeviceKeySlots;

// Old key records carry their modifier in flag bits of byte 1; the first set one wins.
struct OldModifierFlag {
    std::uint8_t flag;
    std::uint8_t keyCode;
};
constexpr OldModifierFlag kOldModifierFlags[] = {{0x10, 227}, {0x20, 226}, {0x40, 225}, {0x80, 224}};

// Set-2 scan codes of the modifier keys and their down / up codes.
struct ScanCodeModifier {
    std::uint8_t scanCode;
    ModifierPair pair;
};
// clang-format off
constexpr ScanCodeModifier kScanCodeModifiers[] = {
    {0x12, {232, 233}}, {0x59, {240, 241}}, {0x14, {234, 235}},
    {0x11, {236, 237}}, {0x1F, {238, 239}}, {0x27, {246, 247}},
};
// clang-format on
constexpr std::uint8_t kBreakPrefix = 0xF0;
constexpr std::uint8_t kUnknownScanCode = 0xFF;

// Old MSR track flags: old bit -> new bit. Bit 7 (the track exists) is always set.
struct FlagMove {
    std::uint8_t from;
    std::uint8_t to;
};
constexpr FlagMove kOldMsrFlagMoves[] = {{0x80, 0x40}, {0x40, 0x20}, {0x20, 0x10},
                                         {0x04, 0x08}, {0x10, 0x04}, {0x08, 0x02}};

constexpr std::size_t kOldMsrBlockBytes = 32;  // prefix and suffix block of a track block

// Derives the layout from the data size alone, ignoring an incomplete last block: 3 blocks are an
// old file with three layers, 5 blocks a current one of which four layers are read. For slots
// below 128 and layers below ImportedLayers(), RecordOffset stays inside the counted blocks in
// both layouts; RecordAt relies on that.
struct OldKeyboardLayout {
    std::size_t layerBlocks = 0;  // complete 4096-byte blocks of the data

    bool IsCurrent() const { return layerBlocks >= kLayerCount; }
    int ImportedLayers() const { return static_cast<int>(std::min<std::size_t>(layerBlocks, kLayerCount)); }

    // Current files keep the four layers of a slot together; old files keep one
    // 4096-byte block per layer, slot s of it at s * 32.
    std::size_t RecordOffset(int slot, int layer) const {
        // Slot 2, layer 1 lies at 2 * 128 + 32 = 288 here, and at 4096 + 2 * 32 = 4160 in an old
        // file.
        if (IsCurrent()) return slot * kCurrentLayoutSlotSize + layer * kOldRecordSize;
        return layer * kOldLayerBlockSize + slot * kOldRecordSize;
    }
};

// Copies the record out, since bytes at a file offset need not be aligned for a KeyRecord. The
// caller makes sure that a whole record lies at `offset`.
KeyRecord RecordAt(std::span<const std::uint8_t> data, std::size_t offset) {
    KeyRecord record;
    std::memcpy(&record, data.data() + offset, sizeof record);
    return record;
}

// Bits are tested in the old value and collected in a new one because the moves overlap: 0x80
// becomes 0x40 while old 0x40 becomes 0x20. Old 0x84 gives 0x40 and 0x08 plus the present bit; old
// bits 0x01 and 0x02 are dropped.
std::uint8_t ConvertOldMsrFlags(std::uint8_t old) {
    std::uint8_t flags = MSR_TRACK_PRESENT;
    for (const auto& move : kOldMsrFlagMoves) {
        if (old & move.from) flags |= move.to;
    }
    return flags;
}

// Modifiers are looked up first because they have separate codes for press and release: 0x12 gives
// 232, or 233 after a break prefix. A scan code found in neither table becomes 0xFF and so keeps
// its place in the sequence.
std::uint8_t KeyCodeOfScanCode(std::uint8_t scanCode, bool isBreak) {
    for (const auto& modifier : kScanCodeModifiers) {
        if (modifier.scanCode == scanCode) return isBreak ? modifier.pair.upCode : modifier.pair.downCode;
    }
    const int index = FindKeyByScanSet2(scanCode);
    return index < 0 ? kUnknownScanCode : static_cast<std::uint8_t>(KeyCodeTable()[index].keyCode);
}

}  // namespace

std::span<const std::uint8_t> OldFileData(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() <= kOldFileHeaderSize) return {};
    return fileBytes.subspan(kOldFileHeaderSize);
}

// The first zero after a modifier marks the end of the codes it applies to, so the up code lands
// right behind them: a modifier, 4, 0, 0 becomes its down code, 4, its up code, 0. With nothing
// pending a zero stays zero.
void TranslateOldModifierCodes(std::span<std::uint8_t> codes) {
    std::uint8_t pendingUp = 0;
    for (auto& code : codes) {
        if (code == 0) {
            code = pendingUp;
            pendingUp = 0;
        } else if (const auto pair = FindModifierPair(code)) {
            code = pair->downCode;
            pendingUp = pair->upCode;
        }
    }
}

void ConvertOldKeyRecord(KeyRecord& record) {
    const std::uint8_t old = record.options;
    // Old bit 3 moves to bit 5 (0x08 becomes 0x20), bits 6 and 7 stay in place, and the sound bits
    // come down from the upper half of the byte.
    record.options = static_cast<std::uint8_t>(((old >> 4) & OPT_SOUND_MASK) | ((old & 0x08) << 2) | (old & 0xC0));
    // With bit 0 set, modifiers are looked for among the codes only and the flags in byte 1 are
    // ignored.
    if (old & 0x01) {
        TranslateOldModifierCodes(record.codes);
        return;
    }
    // The table order decides when several flags are set: 0x50 holds 0x10 and 0x40 and yields 227,
    // not 225.
    const auto flag = std::find_if(std::begin(kOldModifierFlags), std::end(kOldModifierFlags),
                                   [&](const OldModifierFlag& f) { return (record.reserved & f.flag) != 0; });
    if (flag == std::end(kOldModifierFlags)) {
        TranslateOldModifierCodes(record.codes);
        return;
    }
    const ModifierPair pair = FindModifierPair(flag->keyCode).value_or(ModifierPair{});
    // Saved before codes[0] is overwritten, so that the key ends up between the press and the
    // release of its modifier.
    const std::uint8_t firstCode = record.codes[0];
    record.codes[0] = pair.downCode;
    record.codes[1] = firstCode;
    record.codes[2] = pair.upCode;
}

// Break prefixes are consumed without output, so the result is never longer than the input, and
// the zeros filled in beforehand end it: 0x12, 0xF0, 0x12 becomes 232, 233, 0.
void ConvertScanCodeSequence(std::span<std::uint8_t> codes) {
    const std::vector<std::uint8_t> original(codes.begin(), codes.end());
    std::fill(codes.begin(), codes.end(), 0);
    std::size_t written = 0;
    bool isBreak = false;
    for (const std::uint8_t scanCode : original) {
        if (scanCode == 0) break;
        if (scanCode == kBreakPrefix) {
            isBreak = true;
            continue;
        }
        codes[written++] = KeyCodeOfScanCode(scanCode, isBreak);
        isBreak = false;
    }
}

bool ImportOldKeyboardData(CDevConfig& image, std::span<const std::uint8_t> data) {
    const OldKeyboardLayout layout{data.size() / kOldLayerBlockSize};
    if (!(image.Data().functions & FN_KEYBOARD) || layout.layerBlocks == 0) return false;
    // Clearing the whole table empties the layers a short old file does not hold: with one block
    // only layer 0 is filled. This must stay behind the check above, which returns with the image
    // untouched.
    std::memset(image.Data().keys, 0, sizeof image.Data().keys);
    image.modified = true;
    for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
        for (int layer = 0; layer < layout.ImportedLayers(); ++layer) {
            KeyRecord record = RecordAt(data, layout.RecordOffset(slot, layer));
            if (!layout.IsCurrent()) ConvertOldKeyRecord(record);
            *image.GetKeyRecord(layer, slot) = record;
        }
    }
    return true;
}

bool ImportOldKeylockData(CDevConfig& image, std::span<const std::uint8_t> data) {
    const OldKeyboardLayout layout{data.size() / kOldLayerBlockSize};
    // A record may claim more positions than exist; the settings record is never imported.
    const int positions = std::min<int>(image.Data().keylockCount, kKeylockPositionCount);
    if (!(image.Data().functions & FN_KEYBOARD) || layout.layerBlocks == 0 || positions == 0) return false;
    std::memset(image.Data().keylocks, 0, sizeof image.Data().keylocks);
    image.modified = true;
    for (int position = 0; position < positions; ++position) {
        // The layers of a keylock slot hold the sets of that position, so a file of two blocks
        // fills sets 0 and 1 and leaves the others cleared.
        for (int set = 0; set < layout.ImportedLayers(); ++set) {
            *image.GetKeylockRecord(position, nullptr, set) =
                RecordAt(data, layout.RecordOffset(kFirstKeylockSlot + position, set));
        }
    }
    return true;
}

bool ImportOldMsrData(CDevConfig& image, std::span<const std::uint8_t> data, bool convert) {
    if (!(image.Data().functions & FN_MSR) || data.size() < kMsrTrackCount * kOldMsrTrackBlockSize) return false;
    for (int track = 0; track < kMsrTrackCount; ++track) {
        // Of the 96 bytes the first 32 are the prefix block and the next 32 the suffix block; the
        // last 32 are not read.
        const auto block = data.subspan(track * kOldMsrTrackBlockSize, kOldMsrTrackBlockSize);
        std::array<std::uint8_t, kOldMsrBlockBytes> prefix{};
        std::array<std::uint8_t, kOldMsrBlockBytes> suffix{};
        std::copy_n(block.begin(), prefix.size(), prefix.begin());
        std::copy_n(block.begin() + prefix.size(), suffix.size(), suffix.begin());
        if (convert) {
            prefix[0] = ConvertOldMsrFlags(prefix[0]);
            // Byte 0 holds the flags and byte 1 is kept as it is, so the prefix codes start at
            // byte 2, whereas the suffix is converted from its first byte.
            ConvertScanCodeSequence(std::span(prefix).subspan(2));
            ConvertScanCodeSequence(suffix);
        }
        auto& settings = image.Data().tracks[track];
        std::copy(prefix.begin(), prefix.end(), settings.prefixBlock);
        std::copy(suffix.begin(), suffix.end(), settings.suffixBlock);
        image.modified = true;
    }
    return true;
}

OldMsrContent ClassifyOldMsrFile(std::span<const std::uint8_t> fileBytes) {
    // The minimum, 20 + 3 * 96 = 308, covers bytes 16 and 17 read below as well as the size check
    // in ImportOldMsrData.
    if (fileBytes.size() < kOldMsrFileMinimumSize) return OldMsrContent::Refused;
    const std::uint8_t first = fileBytes[16];
    const std::uint8_t second = fileBytes[17];
    if (first == 2 && second == 1) return OldMsrContent::Convert;
    if (first == 0 && second == 39) return OldMsrContent::TakeOver;
    return OldMsrContent::Refused;
}

int MergeOutcome::MessageId() const {
    switch (status) {
    case MergeStatus::Refused: return IDS_WRONG_FILE_CONTENTS;
    case MergeStatus::CannotOpen: return IDS_CANNOT_OPEN_FILE;
    case MergeStatus::TooBig: return IDS_SOURCE_TOO_BIG;
    case MergeStatus::ShortRead: return IDS_SOURCE_NOT_LOADED;
    default: return 0;
    }
}

MergeOutcome MergeOldFormatData(CDevConfig& image, OldFilePart part, std::span<const std::uint8_t> fileBytes) {
    const DevConfigData& record = image.Data();
    // The cases below first rule out an image without the part, so a false from the keyboard or
    // keylock importer means that the data hold no complete block.
    const auto imported = [](bool done) { return MergeOutcome{done ? MergeStatus::Merged : MergeStatus::Refused, {}}; };
    switch (part) {
    case OldFilePart::Keyboard:
        if (!(record.functions & FN_KEYBOARD)) return {MergeStatus::NothingImported, {}};
        return imported(ImportOldKeyboardData(image, OldFileData(fileBytes)));
    case OldFilePart::Keylock:
        if (!(record.functions & FN_KEYBOARD) || record.keylockCount == 0) return {MergeStatus::NothingImported, {}};
        return imported(ImportOldKeylockData(image, OldFileData(fileBytes)));
    case OldFilePart::Msr: {
        // The file is judged before the image here, so a wrong MSR file is refused even when the
        // image has no MSR function.
        const OldMsrContent content = ClassifyOldMsrFile(fileBytes);
        if (content == OldMsrContent::Refused) return {MergeStatus::Refused, {}};
        if (!(record.functions & FN_MSR)) return {MergeStatus::NothingImported, {}};
        return imported(ImportOldMsrData(image, OldFileData(fileBytes), content == OldMsrContent::Convert));
    }
    }
    return {MergeStatus::NothingImported, {}};
}

MergeOutcome MergeOldFormatFile(CDevConfig& image, OldFilePart part, const std::filesystem::path& path) {
    ReadResult file = ReadWholeFile(path, kMaxOldFileSize);
    switch (file.status) {
    case ReadStatus::Ok: return MergeOldFormatData(image, part, file.bytes);
    case ReadStatus::TooLarge: return {MergeStatus::TooBig, file.error};
    case ReadStatus::ShortRead: return {MergeStatus::ShortRead, file.error};
    case ReadStatus::CannotOpen: break;
    }
    return {MergeStatus::CannotOpen, file.error};
}

}  // namespace korvel
