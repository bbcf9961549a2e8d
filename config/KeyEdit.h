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

}  // namespace korvel
