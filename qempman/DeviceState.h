#pragma once
// Everything the simulated device keeps across power cycles: its memory, the
// used-length directory, the MSR data limits and reader settings, and the
// keyboard language.
#include <array>
#include <cstdint>

#include "DeviceProtocol.h"

namespace korvel::sim {

inline constexpr std::uint8_t ERASED_BYTE = 0xFF;

struct DeviceState {
    DeviceState() { memory.fill(ERASED_BYTE); }

    std::array<std::uint8_t, protocol::MEMORY_SIZE> memory;
    // Bytes last written to the start of slot k of layer L; 0 when erased.
    std::array<std::array<std::uint8_t, protocol::LAYERS>, protocol::SLOTS_PER_LAYER> writtenLengths{};
    std::array<std::uint8_t, 6> msrDataLimits{};
    std::array<std::uint8_t, 2> readerSettings{};
    std::uint8_t language = 0;

    bool operator==(const DeviceState&) const = default;
};

}  // namespace korvel::sim
