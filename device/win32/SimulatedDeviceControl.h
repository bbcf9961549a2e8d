#pragma once
// For tools that drive QEMPMan.dll's simulated device (korvelctl's
// "--device sim:<state-file>"): which state file the library keeps, and why it
// refused. Only the stand-in has the export behind the second; Korvel itself
// never calls it, so it still runs with any library that has the seven calls.
#include <filesystem>
#include <string>

namespace korvel {

// Sets QEMPMAN_DEVICE_FILE for the library's next Init.
void UseSimulatedDeviceFile(const std::filesystem::path& stateFile);
std::string SimulatedDeviceLastError();

}  // namespace korvel
