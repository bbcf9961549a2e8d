/*
 * Picks the simulated device's state file through the process environment and fetches the
 * simulator's error text.
 */
#include "SimulatedDeviceControl.h"

#include <windows.h>

#include <vector>

#include "QEMPManApi.h"

namespace korvel {

void UseSimulatedDeviceFile(const std::filesystem::path& stateFile) {
    SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", stateFile.wstring().c_str());
}

std::string SimulatedDeviceLastError() {
    const int length = QEMPMan_Sim_LastError(nullptr, 0);
    // The first call only asks for the length; one more char holds the terminator.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    QEMPMan_Sim_LastError(text.data(), static_cast<int>(text.size()));
    return std::string(text.data());
}

}  // namespace korvel
