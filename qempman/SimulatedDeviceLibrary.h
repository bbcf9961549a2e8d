#pragma once
// The seven QEMPMan calls over the simulated device. QEMPMan.dll forwards its
// exports here, and native tests and korvelctl use it in process. The state is
// loaded from its file by Init and written back when it has changed, at the
// end of every transfer task (property 1 set to 0) and by Unload. From Init
// to Unload the state file is locked (StateFileLock.h): a second program's
// Init waits for it, bounded, and then answers "busy".
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "Clock.h"
#include "DeviceLibrary.h"
#include "SimulatedDevice.h"
#include "SimulatorSettings.h"
#include "StateFileLock.h"

namespace korvel::sim {

class SimulatedDeviceLibrary final : public DeviceLibrary {
public:
    // The settings are taken afresh by every Init, so that a changed
    // environment reaches the next session.
    using SettingsSource = std::function<SimulatorSettings()>;

    // A lossy line loses other packets in every process: with one seed for
    // all, a retried transfer lost the same packet again and never got
    // through. Tests that need the same losses give a seed.
    SimulatedDeviceLibrary(SettingsSource settings, Clock& clock, std::uint32_t faultSeed = std::random_device{}());
    ~SimulatedDeviceLibrary() override;

    int Init(int deviceType, int deviceCode) override;
    int Unload(int deviceType, int deviceCode) override;
    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override;
    int PropertySet(int property, int value) override;
    int GetVersion(std::uint8_t* version) override;
    int HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) override;
    int HandlerRemoveKeyboard() override;
    bool IsSimulated() const override { return true; }

    // Plays key events (KeyEventScript.h) to the installed handler on the
    // calling thread. Returns the number played, -1 for a script that cannot
    // be read.
    int PlayKeyEvents(std::string_view script);
    // Why the last Init, Unload or end of a transfer (PropertySet 1, 0)
    // failed, for a person to read.
    std::string LastError() const;
    // Keeps the lock that the first Init takes until this library ends, so
    // that a command of several sessions (a read, a write, its verify) is one
    // use of the keyboard to other programs.
    void KeepLockAcrossSessions();

private:
    bool SaveIfModified();
    // Locks the settings' state file unless this library holds it already.
    int LockStateFile();

    SettingsSource settingsSource_;
    Clock& clock_;
    mutable std::mutex mutex_;
    SimulatorSettings settings_;
    std::optional<SimulatedDevice> device_;  // present while a session is open
    int openDeviceType_ = DEVICE_TYPE_NONE;
    std::mt19937 faultRandom_;
    KeyEventHandler keyCallback_ = nullptr;
    void* keyWindow_ = nullptr;
    std::string lastError_;
    StateFileLock lock_;
    bool lockAcrossSessions_ = false;
};

}  // namespace korvel::sim
