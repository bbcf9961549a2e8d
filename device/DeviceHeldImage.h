#pragma once
// An image's parts as a device holds them: what a read of the parts gives
// back after a write of them. A write does not store every byte of the
// image, and the device adds things of its own:
//  - key and keylock records travel with their used length only; the bytes
//    after it read back as zeros, and a key without options or function is
//    not written at all;
//  - every keylock record carries the keylock mark (options bit 7);
//  - the MSR blocks go as MsrBlocks.h sends them (erased bytes as defaults,
//    layout 1 only six codes per item);
//  - a keyboard read shows in key slots 112..127 what the device keeps there
//    (the keylock records), which no keyboard write sets;
//  - the entries' reserved bytes, the MSR reader settings (layout 1 cannot
//    read them back), the MSR reserved bytes and, for layout 1, the data
//    limits (its write does not send them) are never compared.
// The verify after a write, `korvelctl apply` and `diff --as-device` compare
// images in this form, so that a write and its read-back count as equal.
#include "DevConfig.h"
#include "KeyUnits.h"

namespace korvel {

// The parts in `partMask` of `image` as a device holds them after a write of
// them; the other parts and the header are kept as they are.
DevConfigData AsWrittenToDevice(const DevConfigData& image, int partMask);

// The parts in `partMask` of an image read from a device, without the places
// a write does not set (see above), for a comparison with AsWrittenToDevice
// of an image of MSR layout `msrLayout`.
DevConfigData AsReadFromDevice(const DevConfigData& readBack, int partMask, std::uint8_t msrLayout);

// True when the part of the two images, each in one of the forms above, is
// the same.
bool SamePart(const DevConfigData& a, const DevConfigData& b, int part);

// The key units in which the two images, each in one of the forms above,
// hold different key records.
KeyUnitMask DifferingKeyUnits(const DevConfigData& a, const DevConfigData& b);

}  // namespace korvel
