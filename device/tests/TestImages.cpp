#include "TestImages.h"

#include <cstring>

#include "ModelCatalogue.h"

namespace korvel::test {

std::unique_ptr<CDevConfig> NewImage(int modelId) {
    if (ModelCatalogue().empty()) LoadModelCatalogue(kDefaultEditionName);
    const ModelInfo* model = FindModelById(modelId);
    return model ? std::make_unique<CDevConfig>(*model) : nullptr;
}

void SetCodes(KeyRecord& record, int count, std::uint8_t first) {
    std::memset(record.codes, 0, sizeof(record.codes));
    for (int i = 0; i < count; ++i) record.codes[i] = static_cast<std::uint8_t>(first + i);
}

void FillCompletely(CDevConfig& image) {
    DevConfigData& data = image.Data();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            SetCodes(data.keys[layer][slot].record, kMaxSequenceLength, static_cast<std::uint8_t>(4 + (slot % 50)));
        }
        for (int position = 0; position < kKeylockPositionCount; ++position) {
            SetCodes(data.keylocks[layer][position].record, 2, static_cast<std::uint8_t>(30 + position));
        }
    }
    for (int track = 0; track < kMsrTrackCount; ++track) {
        MsrTrackSettings& settings = data.tracks[track];
        settings.prefixBlock[0] = MSR_TRACK_PRESENT | MSR_TRACK_ENABLED | MSR_TRACK_HAS_PREFIX | MSR_TRACK_HAS_SUFFIX;
        for (int i = 2; i < 8; ++i) settings.prefixBlock[i] = static_cast<std::uint8_t>(10 + track + i);
        for (int i = 0; i < 5; ++i) settings.suffixBlock[i] = static_cast<std::uint8_t>(20 + track + i);
    }
}

}  // namespace korvel::test
