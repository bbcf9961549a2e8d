#include "KeyEdit.h"

namespace korvel {

namespace {

// The edit on a copy of the record; the caller stores it when it succeeded.
KeyFunctionError EditRecord(KeyRecord& record, RecordKind kind, const KeyEdit& edit) {
    KeyRecord edited = record;
    if (edit.function) {
        if (const KeyFunctionError error = EncodeKeyFunction(*edit.function, kind, edited);
            error != KeyFunctionError::None) {
            return error;
        }
    }
    if (edit.soundLevel) {
        edited.options = static_cast<std::uint8_t>((edited.options & ~OPT_SOUND_MASK) | (*edit.soundLevel & OPT_SOUND_MASK));
    }
    record = edited;
    return KeyFunctionError::None;
}

}  // namespace

KeyFunctionError ApplyKeyEdit(CDevConfig& image, int layer, int slot, const KeyEdit& edit) {
    KeyRecord* record = image.GetKeyRecord(layer, slot);
    if (!record) return KeyFunctionError::LayerOutOfRange;
    if (const KeyFunctionError error = EditRecord(*record, RecordKind::Key, edit); error != KeyFunctionError::None) {
        return error;
    }
    if (edit.function && edit.function->type == KeyFunctionType::LayerShift) {
        // The shift key shifts on every layer: its code and a terminator on all of them.
        for (int other = 0; other < kLayerCount; ++other) {
            KeyRecord& same = *image.GetKeyRecord(other, slot);
            same.codes[0] = record->codes[0];
            same.codes[1] = 0;
        }
    }
    image.modified = true;
    return KeyFunctionError::None;
}

KeyFunctionError ApplyKeylockEdit(CDevConfig& image, int position, const KeyEdit& edit) {
    if (position < 0 || position >= kKeylockPositionCount) return KeyFunctionError::PositionOutOfRange;
    KeyRecord& record = *image.GetKeylockRecord(position, nullptr, 0);
    if (const KeyFunctionError error = EditRecord(record, RecordKind::Keylock, edit); error != KeyFunctionError::None) {
        return error;
    }
    for (int set = 1; set < kKeylockSetCount; ++set) *image.GetKeylockRecord(position, nullptr, set) = record;
    image.modified = true;
    return KeyFunctionError::None;
}

}  // namespace korvel
