#include "DeviceHeldImage.h"

#include <algorithm>
#include <cstring>

#include "DeviceProtocol.h"
#include "DeviceTransfer.h"
#include "MsrBlocks.h"

namespace korvel {

namespace {

bool InMask(int partMask, int part) { return (partMask & (1 << part)) != 0; }

// A record as the device keeps it: its used bytes, zeros after them.
KeyRecord UsedBytesOnly(const KeyRecord& record, int usedLength) {
    KeyRecord kept{};
    // The clamp keeps the copy inside the record; a negative length would otherwise become a huge
    // size.
    std::memcpy(&kept, &record, static_cast<std::size_t>(std::clamp<int>(usedLength, 0, sizeof(KeyRecord))));
    return kept;
}

// An entry with nothing but its record, as a read leaves it.
void KeepRecordOnly(KeyEntry& entry, KeyRecord record) {
    // The record is taken by value because callers pass the entry's own record, which this reset
    // wipes.
    entry = KeyEntry{};
    entry.record = record;
}

void ClearUnwrittenKeySlots(DevConfigData& data) {
    for (auto& layer : data.keys) {
        std::fill(std::begin(layer) + kDeviceKeySlots, std::end(layer), KeyEntry{});
    }
}

void ClearUnreadMsrBytes(DevConfigData& data, std::uint8_t msrLayout) {
    for (MsrTrackSettings& track : data.tracks) {
        track.readerSettings = 0;
        track.trackEnable = 0;
        std::fill(std::begin(track.reserved), std::end(track.reserved), std::uint8_t{0});
        if (msrLayout == MSR_LAYOUT_1) {
            track.readStart = 0;
            track.readLength = 0;
        }
    }
}

void CopyBlock(std::uint8_t (&target)[protocol::MSR_BLOCK_SIZE], const MsrBlock& block) {
    std::copy(block.begin(), block.end(), std::begin(target));
}

}  // namespace

DevConfigData AsWrittenToDevice(const DevConfigData& image, int partMask) {
    DevConfigData held = image;
    if (InMask(partMask, PART_KEYBOARD)) {
        for (auto& layer : held.keys) {
            for (KeyEntry& entry : layer)
                KeepRecordOnly(entry, UsedBytesOnly(entry.record, KeyRecordUsedLength(entry.record)));
        }
        ClearUnwrittenKeySlots(held);
    }
    if (InMask(partMask, PART_MSR)) {
        const bool layout1 = held.msrLayout == MSR_LAYOUT_1;
        for (MsrTrackSettings& track : held.tracks) {
            const MsrBlock prefix = layout1 ? ItemBlockAsWritten(track.prefixBlock) : PrefixBlockAsWritten(track);
            const MsrBlock suffix = layout1 ? ItemBlockAsWritten(track.suffixBlock) : SuffixBlockAsWritten(track);
            CopyBlock(track.prefixBlock, prefix);
            CopyBlock(track.suffixBlock, suffix);
        }
        ClearUnreadMsrBytes(held, held.msrLayout);
    }
    if (InMask(partMask, PART_KEYLOCK)) {
        for (auto& set : held.keylocks) {
            for (int position = 0; position < kKeylockRecordsPerSet; ++position) {
                KeyRecord record = set[position].record;
                record.options |= protocol::KEYLOCK_RECORD_MARK;
                KeepRecordOnly(set[position], UsedBytesOnly(record, KeylockRecordUsedLength(record, position)));
            }
        }
    }
    return held;
}

DevConfigData AsReadFromDevice(const DevConfigData& readBack, int partMask, std::uint8_t msrLayout) {
    DevConfigData held = readBack;
    if (InMask(partMask, PART_KEYBOARD)) {
        for (auto& layer : held.keys) {
            // The record is not cut to its used length here, so stray bytes that the device
            // returned after it show up as a difference.
            for (KeyEntry& entry : layer) KeepRecordOnly(entry, entry.record);
        }
        ClearUnwrittenKeySlots(held);
    }
    // Goes by the layout the caller names, not by the one in the read-back image.
    if (InMask(partMask, PART_MSR)) ClearUnreadMsrBytes(held, msrLayout);
    if (InMask(partMask, PART_KEYLOCK)) {
        for (auto& set : held.keylocks) {
            for (KeyEntry& entry : set) KeepRecordOnly(entry, entry.record);
        }
    }
    return held;
}

bool SamePart(const DevConfigData& a, const DevConfigData& b, int part) {
    switch (part) {
    case PART_KEYBOARD: return std::memcmp(a.keys, b.keys, sizeof a.keys) == 0;
    case PART_MSR: return std::memcmp(a.tracks, b.tracks, sizeof a.tracks) == 0;
    case PART_KEYLOCK: return std::memcmp(a.keylocks, b.keylocks, sizeof a.keylocks) == 0;
    // An unknown part counts as the same.
    default: return true;
    }
}

KeyUnitMask DifferingKeyUnits(const DevConfigData& a, const DevConfigData& b) {
    KeyUnitMask units = 0;
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            // One differing slot selects its whole unit. Only the records are compared, not the
            // rest of the entry.
            if (std::memcmp(&a.keys[layer][slot].record, &b.keys[layer][slot].record, sizeof(KeyRecord)) != 0) {
                units |= KeyUnitBit(layer, slot);
            }
        }
    }
    return units;
}

}  // namespace korvel
