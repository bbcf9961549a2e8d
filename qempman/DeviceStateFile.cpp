#include "DeviceStateFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "Crc32.h"
#include "FileIO.h"

namespace korvel::sim {

namespace {

constexpr std::array<std::uint8_t, 8> FILE_MARK = {'Q', 'E', 'M', 'P', 'D', 'E', 'V', '1'};
constexpr std::size_t DIRECTORY_SIZE = protocol::SLOTS_PER_LAYER * protocol::LAYERS;
// The final 1 is the language byte. This sum must match what VisitFields walks, because loading
// copies field by field with no bounds check of its own; a new field has to be added in both
// places.
constexpr std::size_t BODY_SIZE = FILE_MARK.size() + protocol::MEMORY_SIZE + DIRECTORY_SIZE +
                                  sizeof(DeviceState::msrDataLimits) + sizeof(DeviceState::readerSettings) + 1;
constexpr std::size_t FILE_SIZE = BODY_SIZE + 4;

// Reads and writes the fields in file order, so that the two directions
// cannot drift apart.
template <typename State, typename Move>
void VisitFields(State& state, Move move) {
    // State is deduced as const when saving and as non-const when loading, so the same calls hand
    // out read-only or writable pointers.
    move(state.memory.data(), state.memory.size());
    for (auto& slot : state.writtenLengths) move(slot.data(), slot.size());
    move(state.msrDataLimits.data(), state.msrDataLimits.size());
    move(state.readerSettings.data(), state.readerSettings.size());
    move(&state.language, 1);
}

StateFileLoad Damaged(std::string why) { return {StateFileStatus::Damaged, std::move(why)}; }

}  // namespace

StateFileLoad LoadDeviceState(const std::filesystem::path& path, DeviceState& state) {
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
        return {StateFileStatus::Missing, {}};
    }
    const ReadResult read = ReadWholeFile(path, FILE_SIZE);
    if (read.status == ReadStatus::TooLarge) {
        return Damaged("device state file " + path.string() + " is larger than " + std::to_string(FILE_SIZE) +
                       " bytes");
    }
    if (read.status != ReadStatus::Ok) {
        return {StateFileStatus::Unreadable,
                "cannot read device state file " + path.string() + ": " + read.error.message()};
    }
    const auto& bytes = read.bytes;
    if (bytes.size() != FILE_SIZE) {
        return Damaged("device state file " + path.string() + " has " + std::to_string(bytes.size()) +
                       " bytes instead of " + std::to_string(FILE_SIZE));
    }
    if (!std::equal(FILE_MARK.begin(), FILE_MARK.end(), bytes.begin())) {
        return Damaged("file " + path.string() + " is no device state file");
    }
    std::uint32_t stored = 0;
    for (int i = 3; i >= 0; --i) stored = stored << 8 | bytes[BODY_SIZE + i];
    if (stored != Crc32(bytes.data(), BODY_SIZE)) {
        return Damaged("device state file " + path.string() + " fails its checksum");
    }
    DeviceState loaded;
    std::size_t offset = FILE_MARK.size();
    VisitFields(loaded, [&](std::uint8_t* field, std::size_t size) {
        std::memcpy(field, bytes.data() + offset, size);
        offset += size;
    });
    const bool lengthsValid =
        std::all_of(loaded.writtenLengths.begin(), loaded.writtenLengths.end(), [](const auto& slot) {
            return std::all_of(slot.begin(), slot.end(), [](std::uint8_t n) { return n <= protocol::MAX_WRITE_DATA; });
        });
    if (!lengthsValid || loaded.language > protocol::MAX_LANGUAGE) {
        return Damaged("device state file " + path.string() + " holds values the device cannot have");
    }
    state = loaded;
    return {StateFileStatus::Loaded, {}};
}

bool CanSaveDeviceState(const std::filesystem::path& path, std::error_code& error) {
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return false;
    }
    PendingFile save;  // not committed: the state file stays as it is
    return save.Open(path, error);
}

bool SaveDeviceState(const std::filesystem::path& path, const DeviceState& state, std::error_code& error) {
    std::vector<std::uint8_t> bytes(FILE_MARK.begin(), FILE_MARK.end());
    bytes.reserve(FILE_SIZE);
    VisitFields(state,
                [&](const std::uint8_t* field, std::size_t size) { bytes.insert(bytes.end(), field, field + size); });
    const std::uint32_t crc = Crc32(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

}  // namespace korvel::sim
