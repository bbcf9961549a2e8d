#pragma once
// The key table's erase units as a set. A keyboard write may erase and write
// only the units that hold changed keys, and its verify read back only those:
// a one-key change then costs two dozen packets and one erase cycle instead
// of the whole table's.
#include <cstdint>

#include "DeviceProtocol.h"

namespace korvel {

// Bit layer * KEY_UNITS_PER_LAYER + unit.
using KeyUnitMask = std::uint32_t;
inline constexpr int KEY_UNIT_COUNT = protocol::LAYERS * protocol::KEY_UNITS_PER_LAYER;
inline constexpr KeyUnitMask ALL_KEY_UNITS = (KeyUnitMask{1} << KEY_UNIT_COUNT) - 1;

constexpr KeyUnitMask KeyUnitBit(int layer, int slot) {
    return KeyUnitMask{1} << (layer * protocol::KEY_UNITS_PER_LAYER + slot / protocol::SLOTS_PER_ERASE_UNIT);
}

// True when the key slot lies in one of the units.
constexpr bool HasKeySlot(KeyUnitMask units, int layer, int slot) {
    return slot >= 0 && slot < protocol::KEY_SLOTS && (units & KeyUnitBit(layer, slot)) != 0;
}

}  // namespace korvel
