#pragma once
// The firmware family of each model: its label and the device id that a
// firmware image carries.
#include <cstdint>
#include <string_view>

namespace korvel {

struct FirmwareFamily {
    int modelId;
    std::u16string_view label;
    std::uint8_t familyDeviceId;
};

// The family of a model; a model without one gets an empty label and id 0.
FirmwareFamily FindFirmwareFamily(int modelId);

}  // namespace korvel
