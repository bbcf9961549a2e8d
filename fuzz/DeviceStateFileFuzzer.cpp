// The simulated device's state file, as a user's disk may hold it. The first
// input byte picks the form of the rest: even, the raw file; odd, the values
// of a device state (language, reader settings, MSR limits, the used-length
// directory, then memory) saved with a valid checksum, so that the checks
// behind the checksum are reached too.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "DeviceStateFile.h"
#include "FileIO.h"
#include "FuzzCheck.h"

namespace {

using korvel::fuzz::Require;
using namespace korvel::sim;

constexpr std::uintmax_t kReadBound = 1 << 20;

// Every save syncs its file to disk; on a disk that is a few milliseconds per
// run, which held the fuzzer to a few hundred runs a second. Memory-backed
// /dev/shm syncs for nothing and runs the same code.
std::filesystem::path ScratchFolder() {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    return std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path();
}

std::filesystem::path ScratchFile(const char* role) {
    return ScratchFolder() / ("korvel-state-fuzz-" + std::to_string(getpid()) + "-" + role + ".bin");
}

const std::filesystem::path& InputFile() {
    static const std::filesystem::path path = ScratchFile("input");
    return path;
}
const std::filesystem::path& SavedFile() {
    static const std::filesystem::path path = ScratchFile("saved");
    return path;
}

void RemoveScratchFiles() {
    std::error_code ignored;
    std::filesystem::remove(InputFile(), ignored);
    std::filesystem::remove(SavedFile(), ignored);
}

void WriteRaw(std::span<const std::uint8_t> bytes) {
    std::ofstream(InputFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Fills the fields in the order named above from `bytes`, as far as they reach.
DeviceState StateFrom(std::span<const std::uint8_t> bytes) {
    DeviceState state;
    auto take = [&](std::uint8_t* field, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size());
        std::copy_n(bytes.begin(), n, field);
        bytes = bytes.subspan(n);
    };
    take(&state.language, 1);
    take(state.readerSettings.data(), state.readerSettings.size());
    take(state.msrDataLimits.data(), state.msrDataLimits.size());
    for (auto& slot : state.writtenLengths) take(slot.data(), slot.size());
    take(state.memory.data(), state.memory.size());
    return state;
}

bool PlausibleState(const DeviceState& state) {
    const bool lengthsFit = std::all_of(state.writtenLengths.begin(), state.writtenLengths.end(), [](const auto& slot) {
        return std::all_of(slot.begin(), slot.end(),
                           [](std::uint8_t n) { return n <= korvel::protocol::MAX_WRITE_DATA; });
    });
    return lengthsFit && state.language <= korvel::protocol::MAX_LANGUAGE;
}

// A state no file below produces: a refused file must leave it as it was.
DeviceState Sentinel() {
    DeviceState state;
    state.memory.fill(0xA5);
    state.language = 0xEE;
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(RemoveScratchFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool structured = data[0] & 1;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    std::error_code error;
    if (structured) {
        Require(SaveDeviceState(InputFile(), StateFrom(rest), error), "a state file can be written");
    } else {
        WriteRaw(rest);
    }

    static const DeviceState sentinel = Sentinel();
    DeviceState state = sentinel;
    const StateFileLoad load = LoadDeviceState(InputFile(), state);
    Require(load.status == StateFileStatus::Loaded || load.status == StateFileStatus::Damaged,
            "an existing readable file is loaded or refused as damaged");
    if (load.status != StateFileStatus::Loaded) {
        Require(state == sentinel, "a refused file leaves the state as it was");
        Require(!load.message.empty(), "a refused file says why");
        Require(!structured || !PlausibleState(StateFrom(rest)), "a saved plausible state loads back");
        return 0;
    }
    Require(PlausibleState(state), "a loaded state holds only values the device can have");
    if (structured) Require(state == StateFrom(rest), "a saved state loads back unchanged");

    // What was loaded saves back to the very same file.
    Require(SaveDeviceState(SavedFile(), state, error), "a loaded state can be saved");
    const auto input = korvel::ReadWholeFile(InputFile(), kReadBound);
    const auto saved = korvel::ReadWholeFile(SavedFile(), kReadBound);
    Require(input.bytes == saved.bytes, "a loaded state file saves back to the same bytes");
    return 0;
}
