#pragma once
// One key or keylock position changed as the key pages change it, for tools
// without the pages (korvelctl set): the function goes through the shared
// encoder, a layer shift is given to the same key on all four layers, and a
// keylock position is the same in all four sets.
#include <optional>

#include "DevConfig.h"
#include "KeyFunction.h"

namespace korvel {

struct KeyEdit {
    std::optional<KeyFunction> function;  // none: the function stays
    std::optional<int> soundLevel;        // 0 Mute .. 3 High; none: it stays
};

// On an error nothing changes; a layer outside 0..3 or a slot outside 0..127
// is LayerOutOfRange.
KeyFunctionError ApplyKeyEdit(CDevConfig& image, int layer, int slot, const KeyEdit& edit);
KeyFunctionError ApplyKeylockEdit(CDevConfig& image, int position, const KeyEdit& edit);

// A whole record stored as it stands (a pasted or cleared key), exact to the
// byte, under the same rules: a layer shift goes to the same key on all four
// layers (its code and a terminator, their other bytes stay), a keylock
// position is the same in all four sets. A function the target cannot hold
// (an OPOS key on a keylock position, a keylock function on a key) is
// WrongRecordKind, a slot or position out of range LayerOutOfRange or
// PositionOutOfRange; then nothing changes. `modified` is set only when a byte
// changed; `changed` (when given) says whether one did.
KeyFunctionError StoreKeyRecord(CDevConfig& image, int layer, int slot, const KeyRecord& record,
                                bool* changed = nullptr);
KeyFunctionError StoreKeylockRecord(CDevConfig& image, int position, const KeyRecord& record,
                                    bool* changed = nullptr);

// Whether layer `layer` has a key, among the model's keys, whose function is
// other than none, a layer shift or the keyboard lock (those stand on every
// layer alike, so a layer holding only them counts as empty).
bool LayerHasFunctions(const CDevConfig& image, int layer);
// Copies every key record of layer `from` over layer `to`, all 128 slots,
// byte for byte. False (and nothing changed) for a layer outside 0..3 or
// `from` == `to`; `modified` is set when a byte changed.
bool CopyKeyLayer(CDevConfig& image, int from, int to);

}  // namespace korvel
