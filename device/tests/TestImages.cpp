#include "TestImages.h"

#include <cstring>

#include "ModelCatalogue.h"

namespace korvel::test {

std::unique_ptr<CDevConfig> NewImage(int modelId) {
    // Loads the catalogue only while it is empty. An unknown id gives a null pointer.
    if (ModelCatalogue().empty()) LoadModelCatalogue(kDefaultEditionName);
    const ModelInfo* model = FindModelById(modelId);
    return model ? std::make_unique<CDevConfig>(*model) : nullptr;
}

void SetCodes(KeyRecord& record, int count, std::uint8_t first) {
    // Clears the old codes first, so a shorter sequence leaves no remains. The count must fit the
    // codes array.
    std::memset(record.codes, 0, sizeof(record.codes));
    for (int i = 0; i < count; ++i) record.codes[i] = static_cast<std::uint8_t>(first + i);
}

void FillCompletely(CDevConfig& image) {
    DevConfigData& data = image.Data();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            // Slot 10 starts at code 14; slots 0 and 50 both start at 4.
            SetCodes(data.keys[layer][slot].record, kMaxSequenceLength, static_cast<std::uint8_t>(4 + (slot % 50)));
        }
        for (int position = 0; position < kKeylockPositionCount; ++position) {
            SetCodes(data.keylocks[layer][position].record, 2, static_cast<std::uint8_t>(30 + position));
        }
    }
    for (int track = 0; track < kMsrTrackCount; ++track) {
        MsrTrackSettings& settings = data.tracks[track];
        settings.prefixBlock[0] = MSR_TRACK_PRESENT | MSR_TRACK_ENABLED | MSR_TRACK_HAS_PREFIX | MSR_TRACK_HAS_SUFFIX;
        // Track index 1 gets 14 in byte 3. Byte 1 is left as it was.
        for (int i = 2; i < 8; ++i) settings.prefixBlock[i] = static_cast<std::uint8_t>(10 + track + i);
        for (int i = 0; i < 5; ++i) settings.suffixBlock[i] = static_cast<std::uint8_t>(20 + track + i);
    }
}

DevConfigData ExpectedReadBack(const CDevConfig& written) {
    DevConfigData expected = written.Data();
    for (int set = 0; set < kKeylockSetCount; ++set) {
        for (int position = 0; position < kKeylockRecordsPerSet; ++position) {
            int usedLength = 0;
            written.GetKeylockRecord(position, &usedLength, set);
            // The write marks every keylock record, in the image too.
            KeyRecord& record = expected.keylocks[set][position].record;
            record.options |= 0x80;
            KeyRecord& slot = expected.keys[set][kDeviceKeySlots + position].record;
            std::memset(&slot, 0, sizeof(slot));
            std::memcpy(&slot, &record, static_cast<std::size_t>(usedLength));
        }
        // The settings record keeps the bytes the write sent.
        KeyRecord& settings = expected.keylocks[set][kKeylockSettingsPosition].record;
        const KeyRecord sent = settings;
        std::memset(&settings, 0, sizeof(settings));
        std::memcpy(&settings, &sent,
                    static_cast<std::size_t>(KeylockRecordUsedLength(sent, kKeylockSettingsPosition)));
    }
    return expected;
}

}  // namespace korvel::test
