#pragma once
// The simulated device's state on disk, so that a write in one process and a
// read in another meet the same device. The file is a fixed-size record with a
// mark and a CRC-32; anything else is refused as damaged.
#include <filesystem>
#include <string>
#include <system_error>

#include "DeviceState.h"

namespace korvel::sim {

enum class StateFileStatus {
    Loaded,
    Missing,     // no file yet: the device starts erased
    Damaged,     // wrong size, mark, checksum or field values
    Unreadable,  // exists but cannot be read
};

struct StateFileLoad {
    StateFileStatus status = StateFileStatus::Missing;
    std::string message;  // why a file was refused
};

StateFileLoad LoadDeviceState(const std::filesystem::path& path, DeviceState& state);

// Writes atomically, creating the folder when needed; false with the reason.
bool SaveDeviceState(const std::filesystem::path& path, const DeviceState& state, std::error_code& error);

// Whether a save could replace the state file now (a read-only file, a link
// to a missing folder cannot be), so that a write can be refused before it
// sends anything; false with the reason. Creates the folder as a save would.
bool CanSaveDeviceState(const std::filesystem::path& path, std::error_code& error);

}  // namespace korvel::sim
