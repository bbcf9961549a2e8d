#include "FilledImages.h"

#include <algorithm>

#include "KeyFunction.h"

namespace korvel::test {

void FillFullest(CDevConfig& image) {
    DevConfigData& data = image.Data();
    std::vector<std::uint8_t> codes(kMaxSequenceLength);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            // Different keys everywhere: codes 4..57 shifted by slot and layer.
            for (int i = 0; i < kMaxSequenceLength; ++i)
                codes[i] = static_cast<std::uint8_t>(4 + (slot + layer + i) % 54);
            KeyRecord& record = *image.GetKeyRecord(layer, slot);
            EncodeKeyFunction(KeyFunction::Keys(codes), RecordKind::Key, record);
            record.options = static_cast<std::uint8_t>(OPT_AUTO_REPEAT | (slot % 4));
        }
    }
    for (int set = 0; set < kKeylockSetCount; ++set) {
        for (int position = 0; position < kKeylockPositionCount; ++position) {
            EncodeKeyFunction(KeyFunction::Keys(codes), RecordKind::Keylock,
                              *image.GetKeylockRecord(position, nullptr, set));
        }
    }
    for (MsrTrackSettings& track : data.tracks) {
        track.prefixBlock[0] = MSR_TRACK_PRESENT | MSR_TRACK_ENABLED | MSR_TRACK_HAS_PREFIX | MSR_TRACK_HAS_SUFFIX;
        std::fill(track.prefixBlock + 2, track.prefixBlock + 31, std::uint8_t{30});
        std::fill(track.suffixBlock, track.suffixBlock + 31, std::uint8_t{31});
    }
}

void FillRandomRecords(DevConfigData& data, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    auto fill = [&](std::uint8_t* first, std::size_t size) {
        std::generate(first, first + size, [&] { return static_cast<std::uint8_t>(byte(random)); });
    };
    const auto bytes = BytesOf(data);
    // Header bytes besides model id and name: reserved, functions, interface, language.
    data.reserved1 = static_cast<std::uint8_t>(byte(random));
    fill(&data.functions, 4);
    // Whatever stands after the name's terminator.
    const std::size_t nameEnd = (data.ModelName().size() + 1) * 2;
    // The name counts two-byte units: five characters and the terminator end at byte 12. A name
    // that leaves no room is skipped, which also keeps the unsigned subtraction from wrapping.
    if (nameEnd < sizeof(data.modelName)) fill(data.modelName + nameEnd, sizeof(data.modelName) - nameEnd);
    // Everything after the header, with a valid MSR layout half of the time.
    fill(bytes.data() + offsetof(DevConfigData, keyCount), kDevConfigSize - offsetof(DevConfigData, keyCount));
    // Must follow the fill, which would overwrite it. The remainder picks layout 1 or 2.
    if (byte(random) < 128) data.msrLayout = static_cast<std::uint8_t>(1 + byte(random) % 2);
}

}  // namespace korvel::test
