#pragma once
// Configuration images for the device tests.
#include <memory>

#include "DevConfig.h"

namespace korvel::test {

// Catalogue model ids used by the tests.
inline constexpr int MODEL_ROWAN_PS2 = 17;  // 112 keys, MSR, keylock
inline constexpr int MODEL_ROWAN_USB = 18;
inline constexpr int MODEL_MAPLE_USB = 14;  // "Maple/Willow" family
inline constexpr int MODEL_ALDER_USB = 2;   // MSR only

// A new image of a catalogue model (the default catalogue is loaded on first use).
std::unique_ptr<CDevConfig> NewImage(int modelId);

// Every key of every layer with a full 29-code sequence, every keylock
// position with a short one, MSR prefixes and suffixes filled.
void FillCompletely(CDevConfig& image);

// Sets the code bytes of a record to `count` codes starting at `first`.
void SetCodes(KeyRecord& record, int count, std::uint8_t first);

// The image a read of every part gives back after `written` was written:
// keylock records carry their mark (options bit 7), key slots 112..119 show
// them as the device keeps them, and the keylock settings records keep the
// four bytes the write sent.
DevConfigData ExpectedReadBack(const CDevConfig& written);

}  // namespace korvel::test
