#pragma once
// How the simulated device behaves, taken from the environment so that
// QEMPMan.dll and the in-process simulator honour the same settings:
//   QEMPMAN_DEVICE_FILE  state file (default: <local application data>/QEMPMan/device.bin)
//   QEMPMAN_CONNECTED    0 = no device is connected (Init answers "device not found")
//   QEMPMAN_LATENCY_MS   time every packet takes
//   QEMPMAN_FAULT_RATE   share of packets (0..1) answered with a time-out
//   QEMPMAN_FIRMWARE     the firmware version text
//   QEMPMAN_KEY_EVENTS   key events played when a key handler is installed
//   QEMPMAN_LOCK_WAIT_MS how long a session waits for another program's
//                        session on the same state file to end
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korvel::sim {

inline constexpr char DEFAULT_FIRMWARE_VERSION[] = "QEMP=KBD V2.14 2026-03-11 USB/PS2 112K MSR3 KL7";

struct SimulatorSettings {
    std::filesystem::path deviceFile;  // empty: no place to keep the state
    bool connected = true;
    std::chrono::milliseconds latency{0};
    double faultRate = 0.0;
    std::string firmwareVersion = DEFAULT_FIRMWARE_VERSION;
    std::string keyEvents;
    std::chrono::milliseconds lockWait{10000};
    std::string problem;  // a setting that could not be understood
};

// Looks up one environment variable; empty when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

EnvironmentReader ProcessEnvironment();
SimulatorSettings SettingsFromEnvironment(const EnvironmentReader& environment);

}  // namespace korvel::sim
