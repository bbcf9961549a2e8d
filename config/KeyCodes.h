#pragma once
// The vocabulary of key records: one-byte key codes (USB HID keyboard usages
// extended by device codes), their names in eleven key-name languages, their
// scan codes, and the conversions between codes, text and OPOS key numbers.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

struct KeyCodeInfo {
    bool extended = false;           // the scan codes carry the E0 prefix
    std::int32_t scanSet1 = 0;       // make code in scan code set 1 (0 = none)
    std::int32_t scanSet2 = 0;       // make code in scan code set 2 (0 = none)
    std::int32_t keyCode = 0;        // the code stored in key records
    std::int32_t pictureKeyId = -1;  // mark in the on-screen keyboard's hit-test picture; -1 = absent
    std::u16string_view name;        // base name
};

struct KeyboardLanguage {
    std::int32_t languageId = -1;   // also stored as DevConfigData::keyNameLanguage
    std::int32_t pictureKind = -1;  // which of the two hit-test pictures
    std::u16string_view name;
};

inline constexpr int kKeyNameLanguageCount = 11;

struct LocalizedKeyName {
    std::int32_t keyCode = 0;
    std::array<std::u16string_view, kKeyNameLanguageCount> names;  // by language id
};

struct ModifierPair {
    std::uint8_t downCode = 0;
    std::uint8_t upCode = 0;
};

struct ModifierCodes {
    std::uint8_t keyCode = 0;
    ModifierPair pair;
};

// The tables, without end markers.
std::span<const KeyCodeInfo> KeyCodeTable();
std::span<const KeyboardLanguage> KeyboardLanguages();
std::span<const LocalizedKeyName> LocalizedKeyNames();
std::span<const ModifierCodes> ModifierTable();

int KeyCodeCount();
int KeyboardLanguageCount();
// Empty for an index outside 0 .. count - 1.
std::u16string_view KeyNameByIndex(int index);

// Table indexes, or -1.
int FindKeyByCode(int keyCode);
int FindKeyByScanSet1(bool extended, int makeCode);
int FindKeyByScanSet2(int makeCode);  // non-extended entries only
// The key code, or -1.
int KeyCodeByPictureId(int pictureKeyId);

// The localized name when the language has one, else the base name, else empty.
std::u16string_view KeyName(int keyCode, int languageId);
// Names of the codes, each followed by one space, up to the first zero code; the
// span's size is the maximum count and nothing beyond it is read.
std::u16string SequenceText(std::span<const std::uint8_t> codes, int languageId);

// Down and up codes of a modifier key; code 0 is never found.
std::optional<ModifierPair> FindModifierPair(int keyCode);

// OPOS key numbers as eight hexadecimal digits, most significant first, each
// digit as a key code: 0 -> 39, 1..9 -> 30..38, a..f -> 4..9.
std::array<std::uint8_t, 8> EncodeOposKey(std::uint32_t number);
std::uint32_t DecodeOposKey(std::span<const std::uint8_t, 8> codes);
std::uint8_t HexDigitOfKeyCode(std::uint8_t highCode, std::uint8_t lowCode);

}  // namespace korvel
