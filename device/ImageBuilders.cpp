// The image's parts laid out as they stand in device memory, for firmware
// images. No device is involved.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "CDataBuffer.h"
#include "CPOSDevice.h"
#include "DevConfig.h"

namespace korvel {

namespace p = protocol;

namespace {

// Each track's area: prefix block, suffix block, 32 unused bytes.
constexpr int MSR_UNUSED_PER_TRACK = p::MSR_TRACK_STRIDE - 2 * p::MSR_BLOCK_SIZE;
// Stops the build when the stride or the block size changes, so that the layout described above
// cannot drift unnoticed.
static_assert(MSR_UNUSED_PER_TRACK == 32);

}  // namespace

// Copies both blocks of each track as the configuration holds them, without the defaults that
// PrefixBlockAsWritten puts in for erased bytes.
bool CPOSDevice::BuildMsrImage(CDataBuffer& buffer) {
    if (config == nullptr) return false;
    // Value-initialised, so the unused tail of each track area goes out as zeros.
    std::array<std::uint8_t, p::MSR_AREA_SIZE> image{};
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        const MsrTrackSettings& settings = config->Data().tracks[track];
        const auto area = image.begin() + p::MSR_TRACK_STRIDE * track;
        std::copy(std::begin(settings.prefixBlock), std::end(settings.prefixBlock), area);
        std::copy(std::begin(settings.suffixBlock), std::end(settings.suffixBlock), area + p::MSR_SUFFIX_OFFSET);
    }
    return buffer.Assign(static_cast<std::int32_t>(image.size()), image.data());
}

bool CPOSDevice::BuildKeyLayerImage(CDataBuffer& buffer, int layer) {
    // The range check comes before GetKeyRecord, whose result is dereferenced below without a null
    // test.
    if (config == nullptr || layer < 0 || layer >= p::LAYERS) return false;
    std::vector<std::uint8_t> image(p::KEY_SLOTS * p::SLOT_SIZE);
    for (int slot = 0; slot < p::KEY_SLOTS; ++slot) {
        // Each record starts at a full slot's distance from the last, whatever its used length:
        // slot 3 begins at 3 * SLOT_SIZE.
        const auto bytes = BytesOf(*config->GetKeyRecord(layer, slot));
        std::copy(bytes.begin(), bytes.end(), image.begin() + p::SLOT_SIZE * slot);
    }
    return buffer.Assign(static_cast<std::int32_t>(image.size()), image.data());
}

bool CPOSDevice::BuildKeylockImage(CDataBuffer& buffer, int set) {
    if (config == nullptr || set < 0 || set >= kKeylockSetCount) return false;
    // Caps the configured count at the positions a set has room for; a count of 12 with 8
    // positions gives 8.
    const int count = std::min<int>(config->Data().keylockCount, p::KEYLOCK_POSITIONS);
    // Without keylock positions there is no image, and the caller's buffer is left as it was.
    if (count == 0) return false;
    std::vector<std::uint8_t> image(static_cast<std::size_t>(count) * p::SLOT_SIZE);
    for (int position = 0; position < count; ++position) {
        KeyRecord* record = config->GetKeylockRecord(position, nullptr, set);
        // The mark is set through the pointer before the bytes are taken, so the image carries it
        // as a device write does. Setting it again changes nothing.
        record->options |= p::KEYLOCK_RECORD_MARK;
        const auto bytes = BytesOf(*record);
        std::copy(bytes.begin(), bytes.end(), image.begin() + p::SLOT_SIZE * position);
    }
    return buffer.Assign(static_cast<std::int32_t>(image.size()), image.data());
}

}  // namespace korvel
