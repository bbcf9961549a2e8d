#pragma once
// The verify after a write: the written parts, read back into a scratch
// image, compared with what the write left on the device.
#include <string>
#include <vector>

#include "KeyUnits.h"

namespace korvel {

class CDevConfig;

// How many differences are named before the rest is only counted.
inline constexpr int MAX_NAMED_DIFFERENCES = 8;

// The differences of the parts in `partMask` between the image that was
// written and the image read back, both as the device holds them
// (DeviceHeldImage.h), in words, in the order keys, MSR, keylock: keys by
// layer, row and column as the editor shows them, MSR blocks by track,
// keylock entries and settings records by layer and position. At most
// MAX_NAMED_DIFFERENCES are named, then one line counts the rest. Empty
// when everything matches. Keys are compared in `keyUnits` only.
std::vector<std::string> CompareTransferredParts(const CDevConfig& written, const CDevConfig& readBack, int partMask,
                                                 KeyUnitMask keyUnits = ALL_KEY_UNITS);

}  // namespace korvel
