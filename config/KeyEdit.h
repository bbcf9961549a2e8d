#pragma once
// One key or keylock position changed as the key pages change it, for tools
// without the pages (korvelctl set): the function goes through the shared
// encoder, a layer shift is given to the same key on all four layers, and a
// keylock position is the same in all four sets.
#include <optional>
#include <span>
#include <vector>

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
KeyFunctionError StoreKeylockRecord(CDevConfig& image, int position, const KeyRecord& record, bool* changed = nullptr);

// Whether layer `layer` has a key, among the model's keys, whose function is
// other than none, a layer shift or the keyboard lock (those stand on every
// layer alike, so a layer holding only them counts as empty).
bool LayerHasFunctions(const CDevConfig& image, int layer);
// Copies every key record of layer `from` over layer `to`, all 128 slots,
// byte for byte. False (and nothing changed) for a layer outside 0..3 or
// `from` == `to`; `modified` is set when a byte changed.
bool CopyKeyLayer(CDevConfig& image, int from, int to);

// Clear Current Layer: the records of the model's keys (buttons
// 0..keyCount-1 through KeyTableIndex) on layer `layer` become 32 zero
// bytes, except layer shifts and keyboard locks, which stand on every layer
// alike and are kept. `cleared` (when given) receives the slots emptied,
// whether or not they held a byte, so that their labels can follow. True
// when a byte changed (`modified` is then set); a layer outside 0..3 clears
// nothing.
bool ClearKeyLayer(CDevConfig& image, int layer, std::vector<int>* cleared = nullptr);

// The sound level (0 Mute .. 3 High, bits 1-0 of the options byte) of the
// keys `slots` on layer `layer`, or of the keylock positions `positions` of
// set `set` alone: the volume button sets the keys the page shows. The other
// option bits stay. True when a byte changed (`modified` is then set); a
// level, layer, set, slot or position out of range changes nothing.
bool SetKeySoundLevel(CDevConfig& image, int layer, std::span<const int> slots, int level);
bool SetKeylockSoundLevel(CDevConfig& image, int set, std::span<const int> positions, int level);

// "Notify keylock position on keyboard reset." lives in byte 3 of the keylock
// settings record (set 0, position 7). Storing it makes the record 32 zero
// bytes but that byte (1 when set) and the options byte, which a write marks.
// True when a byte changed (`modified` is then set).
bool StoreNotifyKeylockOnReset(CDevConfig& image, bool notify);
bool NotifiesKeylockOnReset(const CDevConfig& image);

}  // namespace korvel
