/*
 * Compares a configuration that was written with the one read back and describes the differences
 * as text. Both are first converted to the form the device holds, so that values changed by the
 * transfer itself do not count as differences. The chosen parts are then compared in a fixed
 * order, keyboard, MSR and keylock, and all add to one shared list. An empty result means that no
 * difference was found in those parts.
 */
#include "TransferVerify.h"

#include <algorithm>
#include <span>

#include "DevConfig.h"
#include "DeviceTransfer.h"
#include "DeviceHeldImage.h"
#include "KeyArrangement.h"
#include "TextUtf16.h"

namespace korvel {

namespace {

std::string Hex(std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 0x0F];
}

// Collects the findings of all three comparisons. The first MAX_NAMED_DIFFERENCES are kept as text
// and the rest are only counted, so a wholly wrong table does not produce an endless report.
class DifferenceList {
public:
    // Adds "<what> differs at byte n (written x, read y)" when the bytes differ.
    void CompareBytes(const std::string& what, std::span<const std::uint8_t> written,
                      std::span<const std::uint8_t> readBack) {
        // Walks the length of the written bytes, so readBack must be at least as long. Only the
        // first differing byte is reported, which makes one entry per record at most.
        const auto [at, _] = std::mismatch(written.begin(), written.end(), readBack.begin());
        if (at == written.end()) return;
        const auto index = static_cast<std::size_t>(at - written.begin());
        Add(what + " differs at byte " + std::to_string(index) + " (written " + Hex(written[index]) + ", read " +
            Hex(readBack[index]) + ")");
    }

    void Add(std::string difference) {
        if (static_cast<int>(named_.size()) < MAX_NAMED_DIFFERENCES) {
            named_.push_back(std::move(difference));
        } else {
            ++unnamed_;
        }
    }

    // Call it once, at the end: the texts are moved out. Three findings beyond the limit add the
    // line "and 3 more differences".
    std::vector<std::string> Take() {
        if (unnamed_ > 0) named_.push_back("and " + std::to_string(unnamed_) + " more differences");
        return std::move(named_);
    }

private:
    std::vector<std::string> named_;
    int unnamed_ = 0;
};

// The device's key slots named as the editor shows their keys; a slot
// without a key on the model's grid by its number.
std::vector<std::string> KeyPlaceNames(const DevConfigData& data) {
    std::vector<std::string> names(kDeviceKeySlots);
    // Every slot gets its number first, so those that the grid does not cover still have a name.
    for (int slot = 0; slot < kDeviceKeySlots; ++slot) names[slot] = "slot " + std::to_string(slot);
    for (const KeyGridPlace& place : KeyGridPlaces(data)) {
        // A grid place may have a slot beyond the table, which would index past the end of names.
        if (place.slot < kDeviceKeySlots) names[place.slot] = ToUtf8(ShownPlaceName(place));
    }
    return names;
}

void CompareKeys(const DevConfigData& written, const DevConfigData& readBack, KeyUnitMask keyUnits,
                 DifferenceList& differences) {
    // Names come from the written side only and serve both, as records are paired by slot.
    const std::vector<std::string> names = KeyPlaceNames(written);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            // Slots outside the chosen units took no part in the write, so a difference there says
            // nothing about it.
            if (!HasKeySlot(keyUnits, layer, slot)) continue;
            // Layers are counted from 1 in the text: index 0 reads "key on layer 1".
            differences.CompareBytes("key on layer " + std::to_string(layer + 1) + ", " + names[slot],
                                     BytesOf(written.keys[layer][slot].record),
                                     BytesOf(readBack.keys[layer][slot].record));
        }
    }
}

void CompareMsr(const DevConfigData& written, const DevConfigData& readBack, DifferenceList& differences) {
    for (int track = 0; track < kMsrTrackCount; ++track) {
        const MsrTrackSettings& image = written.tracks[track];
        const MsrTrackSettings& device = readBack.tracks[track];
        const std::string name = "MSR track " + std::to_string(track + 1);
        differences.CompareBytes(name + " prefix", image.prefixBlock, device.prefixBlock);
        differences.CompareBytes(name + " suffix", image.suffixBlock, device.suffixBlock);
        // Start and length are judged together and give one entry with both pairs of values, even
        // if only one of them differs.
        if (image.readStart != device.readStart || image.readLength != device.readLength) {
            differences.Add(name + " data limits differ (written start " + std::to_string(image.readStart) +
                            " length " + std::to_string(image.readLength) + ", read start " +
                            std::to_string(device.readStart) + " length " + std::to_string(device.readLength) + ")");
        }
    }
}

void CompareKeylocks(const DevConfigData& written, const DevConfigData& readBack, DifferenceList& differences) {
    for (int set = 0; set < kKeylockSetCount; ++set) {
        const std::string layer = "on layer " + std::to_string(set + 1);
        for (int position = 0; position < kKeylockRecordsPerSet; ++position) {
            // The settings record shares the array with the positions but is no position itself,
            // so it gets its own wording. The others count from 1.
            differences.CompareBytes(position == kKeylockSettingsPosition
                                         ? "keylock settings " + layer
                                         : "keylock " + layer + ", position " + std::to_string(position + 1),
                                     BytesOf(written.keylocks[set][position].record),
                                     BytesOf(readBack.keylocks[set][position].record));
        }
    }
}

}  // namespace

// Only parts whose bit, 1 << part, is set in partMask are compared; keyUnits narrows the keyboard
// alone. A mask without any of these bits gives an empty list.
std::vector<std::string> CompareTransferredParts(const CDevConfig& written, const CDevConfig& readBack, int partMask,
                                                 KeyUnitMask keyUnits) {
    const DevConfigData expected = AsWrittenToDevice(written.Data(), partMask);
    // The layout comes from the written configuration, not from readBack, so the device side is
    // interpreted by the layout that the write was meant for.
    const DevConfigData held = AsReadFromDevice(readBack.Data(), partMask, written.Data().msrLayout);
    DifferenceList differences;
    if (partMask & (1 << PART_KEYBOARD)) CompareKeys(expected, held, keyUnits, differences);
    if (partMask & (1 << PART_MSR)) CompareMsr(expected, held, differences);
    if (partMask & (1 << PART_KEYLOCK)) CompareKeylocks(expected, held, differences);
    return differences.Take();
}

}  // namespace korvel
