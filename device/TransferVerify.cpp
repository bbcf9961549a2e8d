#include "TransferVerify.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "DevConfig.h"
#include "DeviceTransfer.h"
#include "MsrBlocks.h"

namespace korvel {

namespace {

// Models whose grid keeps ten rows per column in the key table.
constexpr int TEN_ROW_MODELS[] = {7, 8};
constexpr int ROWS_PER_COLUMN = 8;
constexpr int ROWS_PER_COLUMN_TEN_ROW_MODELS = 10;

std::string Hex(std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[value >> 4] + digits[value & 0x0F];
}

class DifferenceList {
public:
    // Adds "<what> differs at byte n (written x, read y)" when the bytes differ.
    void CompareBytes(const std::string& what, std::span<const std::uint8_t> written,
                      std::span<const std::uint8_t> readBack) {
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

    std::vector<std::string> Take() {
        if (unnamed_ > 0) named_.push_back("and " + std::to_string(unnamed_) + " more differences");
        return std::move(named_);
    }

private:
    std::vector<std::string> named_;
    int unnamed_ = 0;
};

// A record as the device keeps it: its used bytes, zeros after them.
KeyRecord AsWritten(const KeyRecord& record, int usedLength) {
    KeyRecord written{};
    std::memcpy(&written, &record, static_cast<std::size_t>(std::min<int>(usedLength, sizeof(KeyRecord))));
    return written;
}

std::string KeyName(const DevConfigData& data, int layer, int slot) {
    const bool tenRows =
        std::find(std::begin(TEN_ROW_MODELS), std::end(TEN_ROW_MODELS), data.modelId) != std::end(TEN_ROW_MODELS);
    const int rows = tenRows ? ROWS_PER_COLUMN_TEN_ROW_MODELS : ROWS_PER_COLUMN;
    return "key on layer " + std::to_string(layer + 1) + ", row " + std::to_string(slot % rows + 1) + ", column " +
           std::to_string(slot / rows + 1);
}

void CompareKeys(const CDevConfig& written, const CDevConfig& readBack, DifferenceList& differences) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            int usedLength = 0;
            const KeyRecord* record = written.GetKeyRecord(layer, slot, &usedLength);
            const KeyRecord expected = AsWritten(*record, usedLength);
            differences.CompareBytes(KeyName(written.Data(), layer, slot),
                                     BytesOf(expected),
                                     BytesOf(*readBack.GetKeyRecord(layer, slot)));
        }
    }
}

void CompareMsr(const CDevConfig& written, const CDevConfig& readBack, DifferenceList& differences) {
    const bool layout1 = written.Data().msrLayout == MSR_LAYOUT_1;
    for (int track = 0; track < kMsrTrackCount; ++track) {
        const MsrTrackSettings& image = written.Data().tracks[track];
        const MsrTrackSettings& device = readBack.Data().tracks[track];
        const std::string name = "MSR track " + std::to_string(track + 1);
        const MsrBlock prefix = layout1 ? ItemBlockAsWritten(image.prefixBlock) : PrefixBlockAsWritten(image);
        const MsrBlock suffix = layout1 ? ItemBlockAsWritten(image.suffixBlock) : SuffixBlockAsWritten(image);
        differences.CompareBytes(name + " prefix", prefix, device.prefixBlock);
        differences.CompareBytes(name + " suffix", suffix, device.suffixBlock);
        // Layout 1 keeps the data limits out of its write.
        if (!layout1 && (image.readStart != device.readStart || image.readLength != device.readLength)) {
            differences.Add(name + " data limits differ (written start " + std::to_string(image.readStart) +
                            " length " + std::to_string(image.readLength) + ", read start " +
                            std::to_string(device.readStart) + " length " + std::to_string(device.readLength) + ")");
        }
    }
}

// The settings record (position 7) is written but a read never keeps it.
void CompareKeylocks(const CDevConfig& written, const CDevConfig& readBack, DifferenceList& differences) {
    for (int set = 0; set < kKeylockSetCount; ++set) {
        for (int position = 0; position < kKeylockPositionCount; ++position) {
            int usedLength = 0;
            const KeyRecord* record = written.GetKeylockRecord(position, &usedLength, set);
            const KeyRecord expected = AsWritten(*record, usedLength);
            differences.CompareBytes(
                "keylock on layer " + std::to_string(set + 1) + ", position " + std::to_string(position + 1),
                BytesOf(expected),
                BytesOf(*readBack.GetKeylockRecord(position, nullptr, set)));
        }
    }
}

}  // namespace

std::vector<std::string> CompareTransferredParts(const CDevConfig& written, const CDevConfig& readBack, int partMask) {
    DifferenceList differences;
    if (partMask & (1 << PART_KEYBOARD)) CompareKeys(written, readBack, differences);
    if (partMask & (1 << PART_MSR)) CompareMsr(written, readBack, differences);
    if (partMask & (1 << PART_KEYLOCK)) CompareKeylocks(written, readBack, differences);
    return differences.Take();
}

}  // namespace korvel
