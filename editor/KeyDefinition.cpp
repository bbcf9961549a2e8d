#include "KeyDefinition.h"

#include <cstring>
#include <string>

#include "KeyFunction.h"

namespace korvel::editor {

namespace {

// Held as an int so that a negative bufferSize compares as too small; against an unsigned sizeof
// it would count as huge.
constexpr int kRecordSize = static_cast<int>(sizeof(KeyRecord));

std::u16string Number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Only the two keylock kinds give Keylock; the MSR kinds come out as Key.
RecordKind RecordKindOf(KeyDefineKind kind) { return IsKeylockKind(kind) ? RecordKind::Keylock : RecordKind::Key; }

}  // namespace

bool IsMsrKind(KeyDefineKind kind) { return kind == KeyDefineKind::MsrLayout1 || kind == KeyDefineKind::MsrLayout2; }

bool IsKeylockKind(KeyDefineKind kind) {
    return kind == KeyDefineKind::KeylockPs2 || kind == KeyDefineKind::KeylockUsb;
}

KeyDefineKind KeyDefineKindFromInt(int value) {
    return value >= 0 && value <= static_cast<int>(KeyDefineKind::KeylockUsb) ? static_cast<KeyDefineKind>(value)
                                                                              : KeyDefineKind::Key;
}

KeyDefinitionChoices DecodeDefinition(KeyDefineKind kind, const std::uint8_t* buffer, int bufferSize) {
    KeyDefinitionChoices choices;
    if (buffer == nullptr || IsMsrKind(kind) || bufferSize < kRecordSize) return choices;
    KeyRecord record;
    std::memcpy(&record, buffer, sizeof(record));
    const KeyFunction function = DecodeKeyFunction(record);
    switch (function.type) {
    case KeyFunctionType::None:
    case KeyFunctionType::Sequence: break;
    case KeyFunctionType::LayerShift:
        choices.type = FunctionType::Layer;
        choices.layerChoice = function.layer;
        break;
    case KeyFunctionType::KeyboardLock:
        choices.type = FunctionType::Layer;
        choices.layerChoice = kKeyboardLockChoice;
        break;
    case KeyFunctionType::KeylockPosition:
        choices.type = FunctionType::OposKeylock;
        choices.keylockPositionChoice = function.keylockPosition;
        break;
    case KeyFunctionType::OposKey:
        choices.type = FunctionType::OposKey;
        choices.oposKey = function.oposKey;
        break;
    }
    return choices;
}

// OposKey is 3 but shares radio button 2 with OposKeylock, so TypeForRadio needs the kind to find
// the way back.
int RadioForType(FunctionType type) {
    return type == FunctionType::OposKey ? static_cast<int>(FunctionType::OposKeylock) : static_cast<int>(type);
}

FunctionType TypeForRadio(KeyDefineKind kind, int radio) {
    switch (radio) {
    case 1: return FunctionType::Layer;
    case 2: return IsKeylockKind(kind) || IsMsrKind(kind) ? FunctionType::OposKeylock : FunctionType::OposKey;
    default: return FunctionType::VirtualInput;
    }
}

int VisibleTypeMask(KeyDefineKind kind) {
    return IsMsrKind(kind) ? kTypeMaskVirtualInput : kTypeMaskVirtualInput | kTypeMaskLayer | kTypeMaskOpos;
}

ListMode ListModeFor(KeyDefineKind kind, FunctionType type) {
    switch (type) {
    case FunctionType::OposKeylock: return ListMode::Positions;
    case FunctionType::OposKey: return ListMode::OposKeys;
    default:
        return kind == KeyDefineKind::Key || kind == KeyDefineKind::KeyWithoutRepeat ? ListMode::Layers
                                                                                     : ListMode::LayersAndLock;
    }
}

int ListValueFor(const KeyDefinitionChoices& choices, FunctionType type) {
    switch (type) {
    case FunctionType::Layer: return choices.layerChoice;
    case FunctionType::OposKeylock: return choices.keylockPositionChoice;
    case FunctionType::OposKey:
        // Numbers beyond the list have no item; they must not wrap into one.
        return choices.oposKey > static_cast<std::uint32_t>(kOposKeyItemCount) ? kOposKeyItemCount + 1
                                                                               : static_cast<int>(choices.oposKey);
    default: return 0;
    }
}

int ListIndexFor(ListMode mode, int value) {
    const int count = static_cast<int>(ListItems(mode).size());
    // For OPOS keys, key 5 is row 4, and 0 (no key decoded) preselects the first row. In the other
    // modes the value is the row itself, so a negative one ends as -1.
    const int index = mode == ListMode::OposKeys ? (value < 1 ? 0 : value - 1) : value;
    return index >= 0 && index < count ? index : -1;
}

std::vector<ListItem> ListItems(ListMode mode, const ListWords& words) {
    std::vector<ListItem> items;
    switch (mode) {
    case ListMode::LayersAndLock:
    case ListMode::Layers:
        for (int layer = 0; layer < kLayerCount; ++layer) {
            items.push_back({u"   " + words.layer + u"  #" + Number(layer + 1), layer});
        }
        if (mode == ListMode::LayersAndLock) items.push_back({u"   " + words.keyboardLock, kKeyboardLockChoice});
        break;
    case ListMode::Positions:
        for (int position = 0; position < kKeylockPositionCount; ++position) {
            items.push_back({u"  " + words.position + u"  #" + Number(position + 1), position});
        }
        break;
    case ListMode::OposKeys:
        for (int key = 1; key <= kOposKeyItemCount; ++key) items.push_back({u"  OPOS Key #" + Number(key), key});
        break;
    }
    return items;
}

bool WriteListChoice(KeyDefineKind kind, FunctionType type, int itemData, KeyRecord& record) {
    KeyFunction function;
    switch (type) {
    case FunctionType::Layer:
        function = itemData == kKeyboardLockChoice ? KeyFunction::Lock() : KeyFunction::Layer(itemData);
        break;
    case FunctionType::OposKeylock: function = KeyFunction::Position(itemData); break;
    case FunctionType::OposKey:
        if (itemData < 1) return false;
        function = KeyFunction::Opos(static_cast<std::uint32_t>(itemData));
        break;
    default: return false;
    }
    return EncodeKeyFunction(function, RecordKindOf(kind), record) == KeyFunctionError::None;
}

void RememberListChoice(FunctionType type, int itemData, KeyDefinitionChoices& choices) {
    if (itemData < 0) return;
    switch (type) {
    case FunctionType::Layer: choices.layerChoice = itemData; break;
    case FunctionType::OposKeylock: choices.keylockPositionChoice = itemData; break;
    case FunctionType::OposKey: choices.oposKey = static_cast<std::uint32_t>(itemData); break;
    default: break;
    }
}

}  // namespace korvel::editor
