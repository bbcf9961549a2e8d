#include "KeyFunction.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "KeyCodes.h"

namespace korvel {

namespace {

constexpr std::uint8_t kFirstDigitCode = 30;  // key code of "1": keylock position 0
constexpr int kOposDigits = 8;
constexpr int kUsKeyNames = 0;  // key-name language id of the US names

// The decoder and the texts rely on the four codes being consecutive: 210 - 208 gives layer 2.
bool IsLayerCode(std::uint8_t code) { return code >= CODE_LAYER0 && code <= CODE_LAYER3; }

// The digits follow the marker directly, in code bytes 1 to 8.
std::span<const std::uint8_t, kOposDigits> OposDigits(const KeyRecord& record) {
    return std::span<const std::uint8_t, kOposDigits>(record.codes + 1, kOposDigits);
}

// Names of the codes up to the first zero, each followed by one blank.
std::u16string SequenceNames(const KeyRecord& record, int language) {
    // The span ends with the code bytes, so a record without a terminator is not read into its
    // other fields.
    return SequenceText(std::span<const std::uint8_t>(record.codes, kKeyCodeBytes), language);
}

// The text holds only ASCII digits, so each char widens to one UTF-16 unit without a conversion.
std::u16string Number(unsigned value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// "%3u": right-aligned in three places.
std::u16string PaddedNumber(unsigned value) {
    std::u16string text = Number(value);
    // The test also keeps the unsigned subtraction from wrapping around: 7 gets two blanks, 1234
    // stays as it is.
    if (text.size() < 3) text.insert(0, 3 - text.size(), u' ');
    return text;
}

// The position a keylock-position record names, as a digit. The byte is the
// key code of the digit, so its key name reads as the position only with
// US names ("&" with French ones); a byte outside the positions keeps its US
// name, which is what these texts always showed for it.
std::u16string KeylockPositionName(std::uint8_t code) {
    if (code >= kFirstDigitCode && code < kFirstDigitCode + kKeylockPositionCount) {
        return Number(code - kFirstDigitCode + 1u);
    }
    return std::u16string(KeyName(code, kUsKeyNames));
}

}  // namespace

// The factories check nothing; a bad value is reported by ValidateKeyFunction. Fields of other
// function types keep their defaults, which matters because the comparison covers every field,
// whatever the type.
KeyFunction KeyFunction::Keys(std::vector<std::uint8_t> codes) {
    KeyFunction function;
    function.type = KeyFunctionType::Sequence;
    function.sequence = std::move(codes);
    return function;
}

KeyFunction KeyFunction::Layer(int layer) {
    KeyFunction function;
    function.type = KeyFunctionType::LayerShift;
    function.layer = layer;
    return function;
}

KeyFunction KeyFunction::Lock() {
    KeyFunction function;
    function.type = KeyFunctionType::KeyboardLock;
    return function;
}

KeyFunction KeyFunction::Opos(std::uint32_t number) {
    KeyFunction function;
    function.type = KeyFunctionType::OposKey;
    function.oposKey = number;
    return function;
}

KeyFunction KeyFunction::Position(int index) {
    KeyFunction function;
    function.type = KeyFunctionType::KeylockPosition;
    function.keylockPosition = index;
    return function;
}

// Covers the markers of both record kinds, because the decoder does not know which kind it reads.
bool IsFunctionMarkerCode(std::uint8_t code) {
    return IsLayerCode(code) || code == CODE_KEYBOARD_LOCK || code == CODE_OPOS_KEY || code == CODE_KEYLOCK_POSITION;
}

// The record kind is unknown here, so a keylock function in a key record decodes normally and is
// refused only by ValidateKeyFunction.
KeyFunction DecodeKeyFunction(const KeyRecord& record) {
    KeyFunction function;
    const std::uint8_t first = record.codes[0];
    if (first == 0) return function;
    if (IsLayerCode(first)) {
        function.type = KeyFunctionType::LayerShift;
        function.layer = first - CODE_LAYER0;
    } else if (first == CODE_KEYBOARD_LOCK) {
        function.type = KeyFunctionType::KeyboardLock;
    } else if (first == CODE_OPOS_KEY) {
        function.type = KeyFunctionType::OposKey;
        function.oposKey = DecodeOposKey(OposDigits(record));
    } else if (first == CODE_KEYLOCK_POSITION) {
        function.type = KeyFunctionType::KeylockPosition;
        // Code 33 gives index 3. Code 39 gives 9, which becomes -1 and later fails validation as
        // PositionOutOfRange.
        const int index = record.codes[1] - kFirstDigitCode;
        function.keylockPosition = index >= 0 && index < kKeylockPositionCount ? index : -1;
    } else {
        function.type = KeyFunctionType::Sequence;
        // Without a zero this is the end of the code bytes, and all 30 codes are taken; that is
        // one more than validation allows.
        const auto end = std::find(record.codes, record.codes + kKeyCodeBytes, std::uint8_t{0});
        function.sequence.assign(record.codes, end);
    }
    return function;
}

const char* KeyFunctionErrorText(KeyFunctionError error) {
    switch (error) {
    case KeyFunctionError::None: return "no error";
    case KeyFunctionError::EmptySequence: return "a key sequence needs at least one key";
    case KeyFunctionError::SequenceTooLong: return "a key sequence holds at most 29 keys";
    case KeyFunctionError::ZeroInSequence: return "a key sequence cannot hold the code 0";
    case KeyFunctionError::MarkerFirst:
        return "a key sequence cannot begin with a code that marks a layer shift, keyboard lock or OPOS function";
    case KeyFunctionError::LayerOutOfRange: return "the layer must be 1 to 4";
    case KeyFunctionError::PositionOutOfRange: return "the keylock position must be 1 to 7";
    case KeyFunctionError::WrongRecordKind: return "this function does not belong on this kind of key";
    }
    return "unknown error";
}

KeyFunctionError ValidateKeyFunction(const KeyFunction& function, RecordKind kind) {
    switch (function.type) {
    case KeyFunctionType::None: return KeyFunctionError::None;
    case KeyFunctionType::Sequence:
        if (function.sequence.empty()) return KeyFunctionError::EmptySequence;
        if (function.sequence.size() > static_cast<std::size_t>(kMaxSequenceLength)) {
            return KeyFunctionError::SequenceTooLong;
        }
        if (std::find(function.sequence.begin(), function.sequence.end(), 0) != function.sequence.end()) {
            return KeyFunctionError::ZeroInSequence;
        }
        if (IsFunctionMarkerCode(function.sequence.front())) return KeyFunctionError::MarkerFirst;
        return KeyFunctionError::None;
    case KeyFunctionType::LayerShift:
        return function.layer >= 0 && function.layer < kLayerCount ? KeyFunctionError::None
                                                                   : KeyFunctionError::LayerOutOfRange;
    case KeyFunctionType::KeyboardLock:
        return kind == RecordKind::Keylock ? KeyFunctionError::None : KeyFunctionError::WrongRecordKind;
    case KeyFunctionType::OposKey:
        return kind == RecordKind::Key ? KeyFunctionError::None : KeyFunctionError::WrongRecordKind;
    case KeyFunctionType::KeylockPosition:
        if (kind != RecordKind::Keylock) return KeyFunctionError::WrongRecordKind;
        return function.keylockPosition >= 0 && function.keylockPosition < kKeylockPositionCount
                   ? KeyFunctionError::None
                   : KeyFunctionError::PositionOutOfRange;
    }
    return KeyFunctionError::None;
}

KeyFunctionError EncodeKeyFunction(const KeyFunction& function, RecordKind kind, KeyRecord& record) {
    if (const KeyFunctionError error = ValidateKeyFunction(function, kind); error != KeyFunctionError::None) {
        return error;
    }
    std::uint8_t codes[kKeyCodeBytes] = {};
    switch (function.type) {
    case KeyFunctionType::None: break;
    case KeyFunctionType::Sequence: std::copy(function.sequence.begin(), function.sequence.end(), codes); break;
    case KeyFunctionType::LayerShift: codes[0] = static_cast<std::uint8_t>(CODE_LAYER0 + function.layer); break;
    case KeyFunctionType::KeyboardLock: codes[0] = CODE_KEYBOARD_LOCK; break;
    case KeyFunctionType::OposKey: {
        codes[0] = CODE_OPOS_KEY;
        const auto digits = EncodeOposKey(function.oposKey);
        std::copy(digits.begin(), digits.end(), codes + 1);
        break;
    }
    case KeyFunctionType::KeylockPosition:
        codes[0] = CODE_KEYLOCK_POSITION;
        codes[1] = static_cast<std::uint8_t>(kFirstDigitCode + function.keylockPosition);
        break;
    }
    std::copy(std::begin(codes), std::end(codes), record.codes);
    return KeyFunctionError::None;
}

std::u16string KeyText(const KeyRecord& record, KeyTextForm form, int language) {
    const bool brief = form == KeyTextForm::Short;
    const std::uint8_t first = record.codes[0];
    if (first == 0) return {};
    if (IsLayerCode(first)) {
        const std::u16string layer = Number(first - CODE_LAYER0 + 1);
        return brief ? u"[L " + layer + u"]" : u"[ Layer #" + layer + u" ]";
    }
    if (first == CODE_OPOS_KEY) {
        const unsigned number = DecodeOposKey(OposDigits(record));
        return brief ? u"OPOS " + Number(number) : u"[ OPOS Key " + PaddedNumber(number) + u" ]";
    }
    if (first == CODE_KEYLOCK_POSITION) {
        const std::u16string name = KeylockPositionName(record.codes[1]);
        return brief ? u"OPOS " + name : u"[ OPOS Keylock #" + name + u" ]";
    }
    return SequenceNames(record, language);
}

std::u16string KeylockText(const KeyRecord& record, KeyTextForm form, int language, const KeyTextWords& words) {
    const bool brief = form == KeyTextForm::Short;
    const std::uint8_t first = record.codes[0];
    if (first == 0) return {};
    if (IsLayerCode(first)) {
        const std::u16string layer = Number(first - CODE_LAYER0 + 1);
        return brief ? u"[L " + layer + u"]" : words.layer + u" " + layer;
    }
    if (first == CODE_KEYBOARD_LOCK) return brief ? u"KBD\r\nLock" : words.keyboardLock;
    if (first == CODE_KEYLOCK_POSITION) return u"OPOS " + KeylockPositionName(record.codes[1]);
    return SequenceNames(record, language);
}

}  // namespace korvel
