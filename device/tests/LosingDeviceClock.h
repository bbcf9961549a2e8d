#pragma once
// A clock whose wait after the post-write command changes one byte of the
// simulated device's memory in its state file, as a device that lost it after
// confirming the write: what the verify after a write must catch. Needs the
// simulated device's state file code (korvel_qempman_sim).
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Clock.h"
#include "DeviceProtocol.h"
#include "DeviceStateFile.h"

namespace korvel::test {

class LosingDeviceClock final : public Clock {
public:
    explicit LosingDeviceClock(std::filesystem::path stateFile) : stateFile_(std::move(stateFile)) {}
    TimePoint Now() const override { return {}; }
    void SleepFor(Duration duration) override {
        if (duration != std::chrono::milliseconds(1500) || changed) return;
        sim::DeviceState state;
        changed = sim::LoadDeviceState(stateFile_, state).status == sim::StateFileStatus::Loaded;
        state.memory[protocol::SlotAddress(0, 0) + 2] ^= 0x01;
        std::error_code error;
        changed = changed && sim::SaveDeviceState(stateFile_, state, error);
    }
    bool changed = false;

private:
    std::filesystem::path stateFile_;
};

}  // namespace korvel::test
