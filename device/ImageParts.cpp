#include "ImageParts.h"

#include <cstring>

#include "DevConfig.h"
#include "DeviceTransfer.h"

namespace korvel {

namespace {

// The parts are arrays of byte records, nested for the key tables.
template <typename Field>
void CopyField(Field& target, const Field& source) {
    std::memcpy(&target, &source, sizeof(Field));
}

}  // namespace

void CopyImagePart(CDevConfig& target, const CDevConfig& source, int part) {
    DevConfigData& to = target.Data();
    const DevConfigData& from = source.Data();
    switch (part) {
    case PART_KEYBOARD: CopyField(to.keys, from.keys); break;
    case PART_MSR: CopyField(to.tracks, from.tracks); break;
    case PART_KEYLOCK: CopyField(to.keylocks, from.keylocks); break;
    default: return;
    }
    if (source.modified) target.modified = true;
}

}  // namespace korvel
