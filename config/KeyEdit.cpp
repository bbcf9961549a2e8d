/*
 * Changes one key or keylock record of an image in memory, either by encoding a function and a
 * sound level or by storing a finished record. Both ways check the function against the kind of
 * record before the first write, so a refused edit leaves the image as it was. Afterwards the
 * result is spread to the records that must agree with it: a layer shift to the same slot on every
 * layer, a keylock position from set 0 to the other sets. The store functions compare those
 * records before and after to decide whether the image was modified.
 */
#include "KeyEdit.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace korvel {

namespace {

// PositionInEverySet indexes an array sized by kLayerCount with set numbers, so more sets than
// layers would write past its end.
static_assert(kKeylockSetCount == kLayerCount, "a store looks at four copies of a record either way");

// The copies of one record that a store may change: a key on every layer, or
// a keylock position in every set.
using RecordCopies = std::array<KeyRecord, kLayerCount>;

// The slot must already be checked, because the record pointers are dereferenced without a null
// test.
RecordCopies KeyOnEveryLayer(const CDevConfig& image, int slot) {
    RecordCopies copies{};
    for (int layer = 0; layer < kLayerCount; ++layer) copies[layer] = *image.GetKeyRecord(layer, slot);
    return copies;
}

RecordCopies PositionInEverySet(const CDevConfig& image, int position) {
    RecordCopies copies{};
    for (int set = 0; set < kKeylockSetCount; ++set) copies[set] = *image.GetKeylockRecord(position, nullptr, set);
    return copies;
}

// Whole records are compared, options included, so a store that changes only the sound level still
// counts as a change.
bool SameBytes(const RecordCopies& a, const RecordCopies& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

// The shift key shifts on every layer: its code and a terminator on all of
// them, the rest of their bytes as they were.
void ShareLayerShift(CDevConfig& image, int slot, std::uint8_t shiftCode) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        KeyRecord& same = *image.GetKeyRecord(layer, slot);
        // Just these two bytes are written, so each layer keeps its own options and with them its
        // own sound level.
        same.codes[0] = shiftCode;
        same.codes[1] = 0;
    }
}

// A keylock position is the same in every set; set 0 is the one edited.
void ShareKeylockPosition(CDevConfig& image, int position) {
    const KeyRecord& record = *image.GetKeylockRecord(position, nullptr, 0);
    // Starts at 1 because set 0 is the source. Whole records are assigned, so the options travel
    // with the codes.
    for (int set = 1; set < kKeylockSetCount; ++set) *image.GetKeylockRecord(position, nullptr, set) = record;
}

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
        // Only the bits under the mask are replaced; excess bits of a level are cut off and cannot
        // reach the other options.
        edited.options =
            static_cast<std::uint8_t>((edited.options & ~OPT_SOUND_MASK) | (*edit.soundLevel & OPT_SOUND_MASK));
    }
    // This writes into the image itself, since both callers pass a reference to the record there;
    // they have nothing left to store but the shared copies.
    record = edited;
    return KeyFunctionError::None;
}

// The flag is only raised, never cleared, so a store without effect keeps an earlier change
// marked. The optional result speaks of this store alone.
void NoteStore(CDevConfig& image, bool byteChanged, bool* changed) {
    if (byteChanged) image.modified = true;
    if (changed) *changed = byteChanged;
}

bool IsLayerIndex(int layer) { return layer >= 0 && layer < kLayerCount; }

}  // namespace

KeyFunctionError ApplyKeyEdit(CDevConfig& image, int layer, int slot, const KeyEdit& edit) {
    KeyRecord* record = image.GetKeyRecord(layer, slot);
    if (!record) return KeyFunctionError::LayerOutOfRange;
    if (const KeyFunctionError error = EditRecord(*record, RecordKind::Key, edit); error != KeyFunctionError::None) {
        return error;
    }
    // Sharing needs a function in the edit: changing just the sound level of a layer shift key
    // stays on the one layer.
    if (edit.function && edit.function->type == KeyFunctionType::LayerShift) {
        ShareLayerShift(image, slot, record->codes[0]);
    }
    image.modified = true;
    return KeyFunctionError::None;
}

KeyFunctionError ApplyKeylockEdit(CDevConfig& image, int position, const KeyEdit& edit) {
    if (position < 0 || position >= kKeylockPositionCount) return KeyFunctionError::PositionOutOfRange;
    // The range test has to come first, because this pointer is dereferenced without a null check.
    KeyRecord& record = *image.GetKeylockRecord(position, nullptr, 0);
    if (const KeyFunctionError error = EditRecord(record, RecordKind::Keylock, edit); error != KeyFunctionError::None) {
        return error;
    }
    ShareKeylockPosition(image, position);
    image.modified = true;
    return KeyFunctionError::None;
}

KeyFunctionError StoreKeyRecord(CDevConfig& image, int layer, int slot, const KeyRecord& record, bool* changed) {
    KeyRecord* target = image.GetKeyRecord(layer, slot);
    if (!target) return KeyFunctionError::LayerOutOfRange;
    // The record is decoded only to check it and to spot a layer shift. It is not encoded again,
    // so bytes behind a terminator are stored too.
    const KeyFunction function = DecodeKeyFunction(record);
    if (const KeyFunctionError error = ValidateKeyFunction(function, RecordKind::Key);
        error != KeyFunctionError::None) {
        return error;
    }
    // All layers are captured, because a layer shift can change the others even when the target
    // already holds these bytes.
    const RecordCopies before = KeyOnEveryLayer(image, slot);
    *target = record;
    if (function.type == KeyFunctionType::LayerShift) ShareLayerShift(image, slot, record.codes[0]);
    NoteStore(image, !SameBytes(before, KeyOnEveryLayer(image, slot)), changed);
    return KeyFunctionError::None;
}

KeyFunctionError StoreKeylockRecord(CDevConfig& image, int position, const KeyRecord& record, bool* changed) {
    if (position < 0 || position >= kKeylockPositionCount) return KeyFunctionError::PositionOutOfRange;
    if (const KeyFunctionError error = ValidateKeyFunction(DecodeKeyFunction(record), RecordKind::Keylock);
        error != KeyFunctionError::None) {
        return error;
    }
    const RecordCopies before = PositionInEverySet(image, position);
    *image.GetKeylockRecord(position, nullptr, 0) = record;
    ShareKeylockPosition(image, position);
    NoteStore(image, !SameBytes(before, PositionInEverySet(image, position)), changed);
    return KeyFunctionError::None;
}

bool LayerHasFunctions(const CDevConfig& image, int layer) {
    if (!IsLayerIndex(layer)) return false;
    // Caps a key count larger than the table, so no slot beyond it is looked up.
    const int keys = std::min<int>(image.Data().keyCount, kSlotsPerLayer);
    for (int slot = 0; slot < keys; ++slot) {
        // A function type missing from this list would leave the switch without a result and count
        // as empty.
        switch (DecodeKeyFunction(*image.GetKeyRecord(layer, slot)).type) {
            case KeyFunctionType::None:
            case KeyFunctionType::LayerShift:
            case KeyFunctionType::KeyboardLock: break;
            case KeyFunctionType::Sequence:
            case KeyFunctionType::OposKey:
            case KeyFunctionType::KeylockPosition: return true;
        }
    }
    return false;
}

bool CopyKeyLayer(CDevConfig& image, int from, int to) {
    if (!IsLayerIndex(from) || !IsLayerIndex(to) || from == to) return false;
    bool byteChanged = false;
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
        const KeyRecord& source = *image.GetKeyRecord(from, slot);
        KeyRecord& target = *image.GetKeyRecord(to, slot);
        // After the first difference the comparison is skipped, but the copy below still runs for
        // each slot.
        byteChanged = byteChanged || std::memcmp(&source, &target, sizeof source) != 0;
        target = source;
    }
    NoteStore(image, byteChanged, nullptr);
    return true;
}

}  // namespace korvel
