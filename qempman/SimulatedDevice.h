#pragma once
// The simulated keyboard: takes one command packet, changes its state and
// gives the answer bytes. Every packet is checked (start byte, lengths,
// checksum, address range); a bad one gets a failure code and changes nothing.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "DeviceResult.h"
#include "DeviceState.h"

namespace korvel::sim {

class SimulatedDevice {
public:
    explicit SimulatedDevice(std::string firmwareVersion);

    // On success `answer` holds the plain answer bytes (before any PS/2 encoding).
    DeviceResult Exchange(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer);

    DeviceState& State() { return state_; }
    const DeviceState& State() const { return state_; }
    // True once a packet has changed the state since the last ClearModified.
    bool Modified() const { return modified_; }
    void ClearModified() { modified_ = false; }

private:
    DeviceResult SystemCommand(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer);
    DeviceResult MsrCommand(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer);
    DeviceResult MemoryCommand(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer);
    DeviceResult WriteBlock(std::span<const std::uint8_t> packet);
    DeviceResult StoreMsrItem(std::span<const std::uint8_t> packet);
    void Erase(int address, int length);

    std::string firmwareVersion_;
    DeviceState state_;
    int selectedMsrItem_ = 0;  // 1..6 while the next packet carries an MSR item
    bool modified_ = false;
};

}  // namespace korvel::sim
