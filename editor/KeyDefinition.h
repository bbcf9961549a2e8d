// The key definition dialog's decisions, without a window: which function a
// buffer holds, which radio buttons and list a kind offers, and what OK writes.
// Every write goes through the shared key function encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DevConfig.h"

namespace korvel::editor {

// Who opens the dialog, and so what the 32-byte buffer is.
enum class KeyDefineKind : int {
    Key = 0,
    KeyWithoutRepeat = 1,
    MsrLayout1 = 2,  // an MSR prefix or suffix block
    MsrLayout2 = 3,
    KeylockPs2 = 4,
    KeylockUsb = 5,
};

enum class FunctionType : int {
    VirtualInput = 0,
    Layer = 1,        // layer shift, or the keyboard lock on a keylock position
    OposKeylock = 2,  // OPOS keylock position
    OposKey = 3,
};

// What the list selection dialog offers.
enum class ListMode : int {
    LayersAndLock = 0,  // layers 1-4 and "Keyboard Lock" (keylock positions)
    Layers = 1,         // layers 1-4 (keys)
    Positions = 2,      // OPOS keylock positions 1-7
    OposKeys = 3,       // OPOS keys 1-112
};

inline constexpr int kOposKeyItemCount = 112;
inline constexpr int kKeyboardLockChoice = 4;  // layer choice of the keyboard lock
// Bits of the enabled-types mask.
inline constexpr int kTypeMaskVirtualInput = 0x01;
inline constexpr int kTypeMaskLayer = 0x02;
inline constexpr int kTypeMaskOpos = 0x04;

bool IsMsrKind(KeyDefineKind kind);
bool IsKeylockKind(KeyDefineKind kind);
// Kinds outside 0..5 count as a key.
KeyDefineKind KeyDefineKindFromInt(int value);

// The function a buffer holds, as the dialog shows it. A choice that no list
// item stands for (an OPOS key above 112, a keylock byte outside 30-36, the
// keyboard lock on a key) is kept as decoded and then preselects nothing.
struct KeyDefinitionChoices {
    FunctionType type = FunctionType::VirtualInput;
    int layerChoice = 0;  // 0-3 layers, 4 keyboard lock
    int keylockPositionChoice = 0;
    std::uint32_t oposKey = 0;
};

// Null buffer and MSR kinds: a sequence.
KeyDefinitionChoices DecodeDefinition(KeyDefineKind kind, const std::uint8_t* buffer, int bufferSize);

int RadioForType(FunctionType type);
// The type of radio button 0-2 for the kind (the OPOS button means an OPOS key
// on keys and an OPOS keylock position on keylock positions).
FunctionType TypeForRadio(KeyDefineKind kind, int radio);
// Which radio buttons the kind shows, as type mask bits.
int VisibleTypeMask(KeyDefineKind kind);

ListMode ListModeFor(KeyDefineKind kind, FunctionType type);
// The value handed to the list to preselect, and the list index it selects
// (-1 when no item stands for it).
int ListValueFor(const KeyDefinitionChoices& choices, FunctionType type);
int ListIndexFor(ListMode mode, int value);

// Words of the list items a language library may translate.
struct ListWords {
    std::u16string layer = u"Layer";                 // string 1201
    std::u16string keyboardLock = u"Keyboard Lock";  // string 1200
    std::u16string position = u"Position";           // string 1199
};

struct ListItem {
    std::u16string text;
    int data = 0;
};

std::vector<ListItem> ListItems(ListMode mode, const ListWords& words = {});

// Writes a list choice (item data) of type 1-3 into the record with the shared
// encoder; the options byte, the reserved byte and nothing else stays, the code
// bytes after the function are cleared. False, and the record unchanged, when
// the choice does not fit the type or the kind.
bool WriteListChoice(KeyDefineKind kind, FunctionType type, int itemData, KeyRecord& record);

// Updates the choice of `type` from a list selection (item data, -1 when none
// is selected): a missing selection keeps the decoded choice.
void RememberListChoice(FunctionType type, int itemData, KeyDefinitionChoices& choices);

}  // namespace korvel::editor
