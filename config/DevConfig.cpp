#include "DevConfig.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ModelCatalogue.h"

namespace korvel {

namespace {

// Index of the first zero code byte as a record index (2..31), or 32 when none.
int TerminatorIndex(const KeyRecord& record) {
    const auto* end = std::end(record.codes);
    // The 2 stands for the options and reserved bytes before the codes: codes 65, 0 give index 3,
    // and 30 nonzero codes give 2 + 30 = 32.
    return 2 + static_cast<int>(std::find(std::begin(record.codes), end, 0) - std::begin(record.codes));
}

// Filtering defaults of tracks 1..3: data read start position and length.
constexpr std::uint8_t kDefaultReadStart[kMsrTrackCount] = {1, 1, 1};
constexpr std::uint8_t kDefaultReadLength[kMsrTrackCount] = {79, 40, 107};

}  // namespace

std::u16string DevConfigData::ModelName() const {
    std::u16string name;
    for (int unit = 0; unit < kModelNameUnits; ++unit) {
        // Low byte first, so the bytes 0x41 0x00 give U+0041 whatever the byte order of the host.
        const char16_t c = static_cast<char16_t>(modelName[2 * unit] | (modelName[2 * unit + 1] << 8));
        if (c == 0) break;
        name.push_back(c);
    }
    return name;
}

void DevConfigData::SetModelName(std::u16string_view name) {
    // Clearing the whole field first supplies the terminator and removes the tail of a longer old
    // name. With at most 29 units copied, bytes 58 and 59 stay zero.
    std::memset(modelName, 0, sizeof modelName);
    const std::size_t units = std::min<std::size_t>(name.size(), kModelNameUnits - 1);
    for (std::size_t unit = 0; unit < units; ++unit) {
        modelName[2 * unit] = static_cast<std::uint8_t>(name[unit] & 0xFF);
        modelName[2 * unit + 1] = static_cast<std::uint8_t>(name[unit] >> 8);
    }
}

std::span<const std::uint8_t, kDevConfigSize> BytesOf(const DevConfigData& data) {
    return std::span<const std::uint8_t, kDevConfigSize>(reinterpret_cast<const std::uint8_t*>(&data), kDevConfigSize);
}

std::span<std::uint8_t, kDevConfigSize> BytesOf(DevConfigData& data) {
    return std::span<std::uint8_t, kDevConfigSize>(reinterpret_cast<std::uint8_t*>(&data), kDevConfigSize);
}

std::span<const std::uint8_t, sizeof(KeyRecord)> BytesOf(const KeyRecord& record) {
    return std::span<const std::uint8_t, sizeof(KeyRecord)>(reinterpret_cast<const std::uint8_t*>(&record),
                                                            sizeof(KeyRecord));
}

std::span<std::uint8_t, sizeof(KeyRecord)> BytesOf(KeyRecord& record) {
    return std::span<std::uint8_t, sizeof(KeyRecord)>(reinterpret_cast<std::uint8_t*>(&record), sizeof(KeyRecord));
}

int KeyRecordUsedLength(const KeyRecord& record) {
    const int terminator = TerminatorIndex(record);
    // Only a record without codes, options and reserved byte counts as empty. One with just a
    // sound level set still has length 3: two leading bytes and the terminator.
    if (terminator == 2 && record.options == 0 && record.reserved == 0) return 0;
    return terminator + 1;
}

int KeylockRecordUsedLength(const KeyRecord& record, int position) {
    // The settings record has a fixed length, whatever its code bytes hold. The other positions
    // have no empty case, so an all-zero one still gives 3.
    if (position == kKeylockSettingsPosition) return 4;
    return TerminatorIndex(record) + 1;
}

CDevConfig::CDevConfig(const ModelInfo& model) {
    // The order matters: ApplyDefaults reads the counts that SetModel writes, and both set the
    // modified flag, which is therefore cleared last.
    SetModel(model);
    ApplyDefaults();
    modified = false;
}

CDevConfig::CDevConfig(const DevConfigData& record) : data_(record) {}

void CDevConfig::SetModel(const ModelInfo& model) {
    // Only the low byte of the id fits the header: 0x0123 is stored as 0x23.
    data_.modelId = static_cast<std::uint8_t>(model.id & 0xFF);
    data_.SetModelName(model.name);
    data_.functions = static_cast<std::uint8_t>((model.hasMsr ? FN_MSR : 0) | (model.hasKeyboard ? FN_KEYBOARD : 0) |
                                                (model.hasKeylock ? FN_KEYLOCK : 0) | (model.hasTone ? FN_TONE : 0));
    data_.interfaceType = static_cast<std::uint8_t>(model.interfaceType);
    // Counts and layout are written only for parts the model has; otherwise the values already in
    // the record stay.
    if (model.hasKeyboard) {
        data_.keyCount = static_cast<std::uint8_t>(model.keyCount);
        data_.keyRows = static_cast<std::uint8_t>(model.keyRows);
        data_.keyColumns = static_cast<std::uint8_t>(model.keyColumns);
    }
    if (model.hasMsr) data_.msrLayout = static_cast<std::uint8_t>(model.msrLayout);
    if (model.hasKeylock) data_.keylockCount = static_cast<std::uint8_t>(model.keylockCount);
    modified = true;
}

void CDevConfig::ApplyDefaults() {
    // The counts come from the record, which a file may have filled with anything.
    const int keySlots = std::min<int>(data_.keyCount, kSlotsPerLayer);
    // The clamp keeps the index inside the table: a keyCount of 200 covers 128 slots. OR keeps the
    // other option bits, and a zeroed record gets sound level 1, Low.
    for (auto& layer : data_.keys) {
        for (int slot = 0; slot < keySlots; ++slot) layer[slot].record.options |= 1;
    }
    for (int track = 0; track < kMsrTrackCount; ++track) {
        auto& settings = data_.tracks[track];
        settings.prefixBlock[1] |= 0xC0;
        settings.readStart = kDefaultReadStart[track];
        settings.readLength = kDefaultReadLength[track];
    }
    modified = true;
    const int keylockPositions = std::min<int>(data_.keylockCount, kKeylockRecordsPerSet);
    for (auto& set : data_.keylocks) {
        for (int position = 0; position < keylockPositions; ++position) set[position].record.options |= 1;
    }
}

KeyRecord* CDevConfig::GetKeyRecord(int layer, int slot, int* usedLength) {
    // as_const selects the const overload, without which this would call itself. Casting the const
    // away is legal because the object here is not const.
    return const_cast<KeyRecord*>(std::as_const(*this).GetKeyRecord(layer, slot, usedLength));
}

const KeyRecord* CDevConfig::GetKeyRecord(int layer, int slot, int* usedLength) const {
    // A refused index returns before usedLength is written, so the caller's variable keeps its old
    // value.
    if (layer < 0 || layer >= kLayerCount || slot < 0 || slot >= kSlotsPerLayer) return nullptr;
    const KeyRecord& record = data_.keys[layer][slot].record;
    // The length describes the record at this moment; it has to be computed again after the codes
    // are edited.
    if (usedLength) *usedLength = KeyRecordUsedLength(record);
    return &record;
}

KeyRecord* CDevConfig::GetKeylockRecord(int position, int* usedLength, int set) {
    return const_cast<KeyRecord*>(std::as_const(*this).GetKeylockRecord(position, usedLength, set));
}

const KeyRecord* CDevConfig::GetKeylockRecord(int position, int* usedLength, int set) const {
    if (position < 0 || position >= kKeylockRecordsPerSet || set < 0 || set >= kKeylockSetCount) return nullptr;
    const KeyRecord& record = data_.keylocks[set][position].record;
    // The position is passed along because record 7 is measured differently from the others.
    if (usedLength) *usedLength = KeylockRecordUsedLength(record, position);
    return &record;
}

// Copies the record only; the modified flag is neither copied nor cleared.
bool CDevConfig::CopyTo(DevConfigData* target) const {
    if (!target) return false;
    *target = data_;
    return true;
}

}  // namespace korvel
