#pragma once
// What a key or keylock record does, decoded from its code bytes, and the one
// encoder that writes a function back. The key definition dialog, the command
// line and the text form all go through here, so a function is stored the same
// way whichever tool wrote it.
#include <cstdint>
#include <string>
#include <vector>

#include "DevConfig.h"

namespace korvel {

enum class KeyFunctionType : std::uint8_t {
    None,             // first code 0
    Sequence,         // virtual keyboard input: codes up to the first zero
    LayerShift,       // first code 208..211
    KeyboardLock,     // first code 223
    OposKey,          // first code 106, then eight hexadecimal digit codes
    KeylockPosition,  // first code 105, then 30 + position index
};

struct KeyFunction {
    KeyFunctionType type = KeyFunctionType::None;
    int layer = 0;                       // LayerShift: 0..3
    std::uint32_t oposKey = 0;           // OposKey
    int keylockPosition = 0;             // KeylockPosition: 0..6, -1 when the digit code is outside 30..36
    std::vector<std::uint8_t> sequence;  // Sequence: the codes, without the terminator

    static KeyFunction Keys(std::vector<std::uint8_t> codes);
    static KeyFunction Layer(int layer);
    static KeyFunction Lock();
    static KeyFunction Opos(std::uint32_t number);
    static KeyFunction Position(int index);

    bool operator==(const KeyFunction&) const = default;
};

// Which kind of record a function is meant for: keys take OPOS key numbers,
// keylock positions take the keyboard lock and OPOS keylock positions.
enum class RecordKind { Key, Keylock };

// Reads the function from the first code byte on. A sequence stops at the first
// zero or after the 30 code bytes.
KeyFunction DecodeKeyFunction(const KeyRecord& record);

enum class KeyFunctionError {
    None,
    EmptySequence,       // a sequence needs at least one code
    SequenceTooLong,     // more than kMaxSequenceLength codes
    ZeroInSequence,      // a code 0 would end the sequence early
    MarkerFirst,         // the first code would read back as another function
    LayerOutOfRange,     // not 0..3
    PositionOutOfRange,  // not 0..6
    WrongRecordKind,     // an OPOS key on a keylock record, a keylock function on a key
};

// English text of an error, for messages of the command line and tests.
const char* KeyFunctionErrorText(KeyFunctionError error);

// Checks a function for a record kind without writing anything.
KeyFunctionError ValidateKeyFunction(const KeyFunction& function, RecordKind kind);

// Writes the function into the 30 code bytes and clears every code byte after
// what it writes, so nothing of an earlier function stays behind. The options
// and reserved bytes are left alone. On an error the record is unchanged.
KeyFunctionError EncodeKeyFunction(const KeyFunction& function, RecordKind kind, KeyRecord& record);

// Whether a code may not open a virtual input sequence, because the record
// would then read back as a layer shift, keyboard lock or OPOS function.
bool IsFunctionMarkerCode(std::uint8_t code);

// Words of the key texts that a language library may translate.
struct KeyTextWords {
    std::u16string layer = u"Layer";                 // string 1201
    std::u16string keyboardLock = u"Keyboard Lock";  // string 1200
};

enum class KeyTextForm { Short, Long };

// The label (short) and tooltip (long) texts of a key record, in the key-name
// language of the image.
std::u16string KeyText(const KeyRecord& record, KeyTextForm form, int language);
// The same for a keylock record.
std::u16string KeylockText(const KeyRecord& record, KeyTextForm form, int language, const KeyTextWords& words = {});

}  // namespace korvel
