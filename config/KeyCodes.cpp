#include "KeyCodes.h"

#include <algorithm>

namespace korvel {

namespace {

// Entries in the order the lookups rely on: the first entry of a code, scan
// code or picture mark wins ("Brazil |." before "F22" for code 113).
constexpr KeyCodeInfo kKeyCodes[] = {
    {false, 30, 28, 4, 1, u"a"},
    {false, 48, 50, 5, 2, u"b"},
    {false, 46, 33, 6, 3, u"c"},
    {false, 32, 35, 7, 4, u"d"},
    {false, 18, 36, 8, 5, u"e"},
    {false, 33, 43, 9, 6, u"f"},
    {false, 34, 52, 10, 7, u"g"},
    {false, 35, 51, 11, 8, u"h"},
    {false, 23, 67, 12, 9, u"i"},
    {false, 36, 59, 13, 10, u"j"},
    {false, 37, 66, 14, 11, u"k"},
    {false, 38, 75, 15, 12, u"l"},
    {false, 50, 58, 16, 13, u"m"},
    {false, 49, 49, 17, 14, u"n"},
    {false, 24, 68, 18, 15, u"o"},
    {false, 25, 77, 19, 16, u"p"},
    {false, 16, 21, 20, 17, u"q"},
    {false, 19, 45, 21, 18, u"r"},
    {false, 31, 27, 22, 19, u"s"},
    {false, 20, 44, 23, 20, u"t"},
    {false, 22, 60, 24, 21, u"u"},
    {false, 47, 42, 25, 22, u"v"},
    {false, 17, 29, 26, 23, u"w"},
    {false, 45, 34, 27, 24, u"x"},
    {false, 21, 53, 28, 25, u"y"},
    {false, 44, 26, 29, 26, u"z"},
    {false, 2, 22, 30, 27, u"1"},
    {false, 3, 30, 31, 28, u"2"},
    {false, 4, 38, 32, 29, u"3"},
    {false, 5, 37, 33, 30, u"4"},
    {false, 6, 46, 34, 31, u"5"},
    {false, 7, 54, 35, 32, u"6"},
    {false, 8, 61, 36, 33, u"7"},
    {false, 9, 62, 37, 34, u"8"},
    {false, 10, 70, 38, 35, u"9"},
    {false, 11, 69, 39, 36, u"0"},
    {false, 28, 90, 40, 37, u"Enter"},
    {false, 1, 118, 41, 38, u"Esc"},
    {false, 14, 102, 42, 39, u"BackSpace"},
    {false, 15, 13, 43, 40, u"Tab"},
    {false, 57, 41, 44, 41, u"Space"},
    {false, 12, 78, 45, 42, u"-"},
    {false, 13, 85, 46, 43, u"="},
    {false, 26, 84, 47, 44, u"["},
    {false, 27, 91, 48, 45, u"]"},
    {false, 43, 93, 49, 46, u"\\"},
    {false, 43, 93, 50, -1, u"Euro1\\|"},
    {false, 39, 76, 51, 47, u";"},
    {false, 40, 82, 52, 48, u"'"},
    {false, 41, 14, 53, 49, u"`"},
    {false, 51, 65, 54, 50, u","},
    {false, 52, 73, 55, 51, u"."},
    {false, 53, 74, 56, 52, u"/"},
    {false, 58, 88, 57, 53, u"Caps"},
    {false, 59, 5, 58, 54, u"F1"},
    {false, 60, 6, 59, 55, u"F2"},
    {false, 61, 4, 60, 56, u"F3"},
    {false, 62, 12, 61, 57, u"F4"},
    {false, 63, 3, 62, 58, u"F5"},
    {false, 64, 11, 63, 59, u"F6"},
    {false, 65, 131, 64, 60, u"F7"},
    {false, 66, 10, 65, 61, u"F8"},
    {false, 67, 1, 66, 62, u"F9"},
    {false, 68, 9, 67, 63, u"F10"},
    {false, 87, 120, 68, 64, u"F11"},
    {false, 88, 7, 69, 65, u"F12"},
    {true, 55, 124, 70, 66, u"Print"},
    {false, 70, 126, 71, 67, u"Scroll"},
    {false, 69, 119, 72, 68, u"Pause"},
    {true, 82, 112, 73, 69, u"Ins"},
    {true, 71, 108, 74, 70, u"Home"},
    {true, 73, 125, 75, 71, u"PgUp"},
    {true, 83, 113, 76, 72, u"Del"},
    {true, 79, 105, 77, 73, u"End"},
    {true, 81, 122, 78, 74, u"PgDn"},
    {true, 75, 116, 79, 75, u"Right"},
    {true, 77, 107, 80, 76, u"Left"},
    {true, 80, 114, 81, 77, u"Down"},
    {true, 72, 117, 82, 78, u"Up"},
    {true, 69, 119, 83, 79, u"Num"},
    {true, 53, 74, 84, 80, u"k/"},
    {false, 55, 124, 85, 81, u"k*"},
    {false, 74, 123, 86, 82, u"k-"},
    {false, 78, 121, 87, 83, u"k+"},
    {true, 28, 90, 88, 84, u"kEnter"},
    {false, 79, 105, 89, 85, u"k1"},
    {false, 80, 114, 90, 86, u"k2"},
    {false, 81, 122, 91, 87, u"k3"},
    {false, 75, 107, 92, 88, u"k4"},
    {false, 76, 115, 93, 89, u"k5"},
    {false, 77, 116, 94, 90, u"k6"},
    {false, 71, 108, 95, 91, u"k7"},
    {false, 72, 117, 96, 92, u"k8"},
    {false, 73, 125, 97, 93, u"k9"},
    {false, 82, 112, 98, 94, u"k0"},
    {false, 83, 113, 99, 95, u"k."},
    {false, 86, 97, 100, 96, u"Euro2 < >"},
    {false, 93, 47, 101, 97, u"App"},
    {false, 126, 55, 113, -1, u"Brazil |."},
    {false, 0, 0, 116, -1, u"00"},
    {false, 0, 0, 117, -1, u"000"},
    {false, 115, 81, 135, -1, u"Ro"},
    {false, 112, 19, 136, -1, u"Katahira"},
    {false, 125, 106, 137, -1, u"Yen"},
    {false, 121, 100, 138, -1, u"Henkan"},
    {false, 123, 103, 139, -1, u"Muhenkan"},
    {false, 242, 242, 144, -1, u"He"},
    {false, 241, 241, 145, -1, u"Hj"},
    {true, 25, 77, 176, -1, u"Next"},
    {true, 16, 21, 177, -1, u"Prev"},
    {true, 36, 59, 178, -1, u"Stop"},
    {true, 34, 52, 179, -1, u"Play"},
    {true, 32, 35, 180, -1, u"Mute"},
    {true, 48, 50, 181, -1, u"VolUp"},
    {true, 46, 33, 182, -1, u"VolDown"},
    {true, 109, 80, 183, -1, u"MediaSel"},
    {true, 108, 72, 184, -1, u"Mail"},
    {true, 33, 43, 185, -1, u"Calc"},
    {true, 107, 64, 186, -1, u"Computer"},
    {true, 101, 16, 187, -1, u"WWWSearch"},
    {true, 50, 58, 188, -1, u"WWWhome"},
    {true, 106, 56, 189, -1, u"WWWback"},
    {true, 105, 48, 190, -1, u"WWWforward"},
    {true, 104, 40, 191, -1, u"WWWstop"},
    {true, 103, 32, 192, -1, u"WWWrefresh"},
    {true, 102, 24, 193, -1, u"WWWfavorites"},
    {false, 29, 20, 224, 98, u"Ctrl"},
    {false, 42, 18, 225, 99, u"Shift"},
    {false, 56, 17, 226, 100, u"Alt"},
    {true, 91, 31, 227, 101, u"Win"},
    {true, 29, 20, 228, 102, u"RCtrl"},
    {true, 54, 89, 229, 103, u"RShift"},
    {true, 56, 17, 230, 104, u"RAlt"},
    {true, 92, 39, 231, 105, u"RWin"},
    {false, 42, 18, 232, -1, u"ShiftDn"},
    {false, 42, 18, 233, -1, u"ShiftUp"},
    {false, 29, 20, 234, -1, u"CtrlDn"},
    {false, 29, 20, 235, -1, u"CtrlUp"},
    {false, 56, 17, 236, -1, u"AltDn"},
    {false, 56, 17, 237, -1, u"AltUp"},
    {true, 91, 31, 238, -1, u"WinDn"},
    {true, 91, 31, 239, -1, u"WinUp"},
    {true, 54, 89, 240, -1, u"RShiftDn"},
    {true, 54, 89, 241, -1, u"RShiftUp"},
    {true, 29, 20, 242, -1, u"RCtrlDn"},
    {true, 29, 20, 243, -1, u"RCtrlUp"},
    {true, 56, 17, 244, -1, u"RAltDn"},
    {true, 56, 17, 245, -1, u"RAltUp"},
    {true, 92, 39, 246, -1, u"RWinDn"},
    {true, 92, 39, 247, -1, u"RWinUp"},
    {false, 0, 0, 208, -1, u"Layer0"},
    {false, 0, 0, 209, -1, u"Layer1"},
    {false, 0, 0, 210, -1, u"Layer2"},
    {false, 0, 0, 211, -1, u"Layer3"},
    {false, 100, 8, 104, -1, u"F13"},
    {false, 101, 16, 105, -1, u"F14"},
    {false, 102, 24, 106, -1, u"F15"},
    {false, 103, 32, 107, -1, u"F16"},
    {false, 104, 40, 108, -1, u"F17"},
    {false, 105, 48, 109, -1, u"F18"},
    {false, 106, 56, 110, -1, u"F19"},
    {false, 107, 64, 111, -1, u"F20"},
    {false, 108, 72, 112, -1, u"F21"},
    {false, 109, 80, 113, -1, u"F22"},
    {false, 110, 87, 114, -1, u"F23"},
    {false, 118, 95, 115, -1, u"F24"},
};

// clang-format off
constexpr KeyboardLanguage kKeyboardLanguages[] = {
    {0, 0, u" USA"},    {1, 1, u" Germany"}, {2, 1, u" Denmark"}, {3, 1, u" Spain"},
    {4, 1, u" Norway"}, {5, 1, u" UK"},      {6, 0, u" Hebrew"},  {7, 1, u" French"},
    {8, 1, u" Sweden"}, {9, 1, u" Turkey"},  {10, 0, u" Russia"},
};
// clang-format on

// Names that differ between keyboard layouts, by language id.
// clang-format off
constexpr LocalizedKeyName kLocalizedKeyNames[] = {
    {53, {u"`", u"^", u"½", u"º", u"|", u"`", u"`", u"²", u"§", u"\"", u"`"}},
    {30, {u"1", u"1", u"1", u"1", u"1", u"1", u"1", u"&", u"1", u"1", u"1"}},
    {31, {u"2", u"2", u"2", u"2", u"2", u"2", u"2", u"é", u"2", u"2", u"2"}},
    {32, {u"3", u"3", u"3", u"3", u"3", u"3", u"3", u"\"", u"3", u"3", u"3"}},
    {33, {u"4", u"4", u"4", u"4", u"4", u"4", u"4", u"'", u"4", u"4", u"4"}},
    {34, {u"5", u"5", u"5", u"5", u"5", u"5", u"5", u"(", u"5", u"5", u"5"}},
    {35, {u"6", u"6", u"6", u"6", u"6", u"6", u"6", u"-", u"6", u"6", u"6"}},
    {36, {u"7", u"7", u"7", u"7", u"7", u"7", u"7", u"è", u"7", u"7", u"7"}},
    {37, {u"8", u"8", u"8", u"8", u"8", u"8", u"8", u"_", u"8", u"8", u"8"}},
    {38, {u"9", u"9", u"9", u"9", u"9", u"9", u"9", u"ç", u"9", u"9", u"9"}},
    {39, {u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"à", u"0", u"0", u"0"}},
    {45, {u"-", u"ß", u"+", u"'", u"+", u"-", u"-", u")", u"+", u"*", u"-"}},
    {46, {u"=", u"´", u"´", u"¡", u"\\", u"=", u"=", u"=", u"´", u"-", u"="}},
    {42, {u"BS", u"BS", u"BS", u"BS", u"BS", u"BS", u"BS", u"BS", u"BS", u"BS", u"BS"}},
    {43, {u"TAB", u"TAB", u"TAB", u"TAB", u"TAB", u"TAB", u"TAB", u"TAB", u"TAB", u"TAB", u"TAB"}},
    {20, {u"q", u"q", u"q", u"q", u"q", u"q", u"q", u"a", u"q", u"q", u"q"}},
    {26, {u"w", u"w", u"w", u"w", u"w", u"w", u"w", u"z", u"w", u"w", u"w"}},
    {8, {u"e", u"e", u"e", u"e", u"e", u"e", u"e", u"e", u"e", u"e", u"e"}},
    {21, {u"r", u"r", u"r", u"r", u"r", u"r", u"r", u"r", u"r", u"r", u"r"}},
    {23, {u"t", u"t", u"t", u"t", u"t", u"t", u"t", u"t", u"t", u"t", u"t"}},
    {28, {u"y", u"z", u"y", u"y", u"y", u"y", u"y", u"y", u"y", u"y", u"y"}},
    {24, {u"u", u"u", u"u", u"u", u"u", u"u", u"u", u"u", u"u", u"u", u"u"}},
    {12, {u"i", u"i", u"i", u"i", u"i", u"i", u"i", u"i", u"i", u"i", u"i"}},
    {18, {u"o", u"o", u"o", u"o", u"o", u"o", u"o", u"o", u"o", u"o", u"o"}},
    {19, {u"p", u"p", u"p", u"p", u"p", u"p", u"p", u"p", u"p", u"p", u"p"}},
    {47, {u"[", u"ü", u"å", u"`", u"å", u"[", u"[", u"^", u"å", u"ğ", u"["}},
    {48, {u"]", u"+", u"¨", u"+", u"¨", u"]", u"]", u"$", u"¨", u"ü", u"]"}},
    {49, {u"\\", u"#", u"'", u"ç", u"'", u"#", u"\\", u"*", u"'", u",", u"\\"}},
    {57, {u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS", u"CAPS"}},
    {4, {u"a", u"a", u"a", u"a", u"a", u"a", u"a", u"q", u"a", u"a", u"a"}},
    {22, {u"s", u"s", u"s", u"s", u"s", u"s", u"s", u"s", u"s", u"s", u"s"}},
    {7, {u"d", u"d", u"d", u"d", u"d", u"d", u"d", u"d", u"d", u"d", u"d"}},
    {9, {u"f", u"f", u"f", u"f", u"f", u"f", u"f", u"f", u"f", u"f", u"f"}},
    {10, {u"g", u"g", u"g", u"g", u"g", u"g", u"g", u"g", u"g", u"g", u"g"}},
    {11, {u"h", u"h", u"h", u"h", u"h", u"h", u"h", u"h", u"h", u"h", u"h"}},
    {13, {u"j", u"j", u"j", u"j", u"j", u"j", u"j", u"j", u"j", u"j", u"j"}},
    {14, {u"k", u"k", u"k", u"k", u"k", u"k", u"k", u"k", u"k", u"k", u"k"}},
    {15, {u"l", u"l", u"l", u"l", u"l", u"l", u"l", u"l", u"l", u"l", u"l"}},
    {51, {u";", u"ö", u"æ", u"ñ", u"ø", u";", u";", u"m", u"ö", u"ş", u";"}},
    {52, {u"'", u"ä", u"ø", u"´", u"æ", u"'", u"'", u"ù", u"ä", u"¡", u"'"}},
    {40, {u"Enter", u"Enter", u"Enter", u"Enter", u"Enter", u"Enter", u"Enter", u"Enter", u"Enter", u"Enter", u"Enter"}},
    {225, {u"LShift", u"LShift", u"LShift", u"LShift", u"LShift", u"LShift", u"LShift", u"LShift", u"LShift", u"LShift", u"LShift"}},
    {100, {u"euro<>", u"<", u"<", u"<", u"<", u"\\", u"euro<>", u"<", u"<", u"<", u"euro<>"}},
    {29, {u"z", u"y", u"z", u"z", u"z", u"z", u"z", u"w", u"z", u"z", u"z"}},
    {27, {u"x", u"x", u"x", u"x", u"x", u"x", u"x", u"x", u"x", u"x", u"x"}},
    {6, {u"c", u"c", u"c", u"c", u"c", u"c", u"c", u"c", u"c", u"c", u"c"}},
    {25, {u"v", u"v", u"v", u"v", u"v", u"v", u"v", u"v", u"v", u"v", u"v"}},
    {5, {u"b", u"b", u"b", u"b", u"b", u"b", u"b", u"b", u"b", u"b", u"b"}},
    {17, {u"n", u"n", u"n", u"n", u"n", u"n", u"n", u"n", u"n", u"n", u"n"}},
    {16, {u"m", u"m", u"m", u"m", u"m", u"m", u"m", u",", u"m", u"m", u"m"}},
    {54, {u",", u",", u",", u",", u",", u",", u",", u";", u",", u"ö", u","}},
    {55, {u".", u".", u".", u".", u".", u".", u".", u":", u".", u"ç", u"."}},
    {56, {u"/", u"/", u"-", u"-", u"-", u"/", u"/", u"!", u"-", u".", u"/"}},
    {229, {u"RShift", u"RShift", u"RShift", u"RShift", u"RShift", u"RShift", u"RShift", u"RShift", u"RShift", u"RShift", u"RShift"}},
    {224, {u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl", u"LCtrl"}},
    {227, {u"LWin", u"LWin", u"LWin", u"LWin", u"LWin", u"LWin", u"LWin", u"LWin", u"LWin", u"LWin", u"LWin"}},
    {226, {u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt", u"LAlt"}},
    {44, {u"Space", u"Space", u"Space", u"Space", u"Space", u"Space", u"Space", u"Space", u"Space", u"Space", u"Space"}},
    {230, {u"RAlt", u"AltGr", u"AltGr", u"AltGr", u"AltGr", u"AltGr", u"RAlt", u"AltGr", u"AltGr", u"AltGr", u"RAlt"}},
    {231, {u"RWin", u"RWin", u"RWin", u"RWin", u"RWin", u"RWin", u"RWin", u"RWin", u"RWin", u"RWin", u"RWin"}},
    {101, {u"App", u"App", u"App", u"App", u"App", u"App", u"App", u"App", u"App", u"App", u"App"}},
    {228, {u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl", u"RCtrl"}},
};
// clang-format on

// Modifier keys with their down and up codes; code 100 maps to nothing so that
// the old-file import drops it together with a pending up code.
constexpr ModifierCodes kModifiers[] = {
    {224, {234, 235}}, {228, {242, 243}}, {225, {232, 233}}, {229, {240, 241}}, {226, {236, 237}},
    {230, {244, 245}}, {227, {238, 239}}, {231, {246, 247}}, {100, {0, 0}},
};

// OPOS digits as key codes: "0" is 39, "1".."9" are 30..38, "a".."f" are 4..9.
constexpr std::uint8_t kDigitZeroCode = 39;
// Codes 30..38 and 4..9 are unbroken runs, so digits convert by an offset from the start of their
// run; zero sits behind the nine and needs its own case.
constexpr std::uint8_t kDigitOneCode = 30;
constexpr std::uint8_t kLetterACode = 4;

// Takes 0..15 only; EncodeOposKey masks to four bits before the call. 7 gives 30 + 7 - 1 = 36, and
// 12 gives 4 + 12 - 10 = 6, the key "c".
std::uint8_t KeyCodeOfHexDigit(unsigned digit) {
    // Tested first, because the digit formula would turn 0 into 29, the key "z".
    if (digit == 0) return kDigitZeroCode;
    if (digit < 10) return static_cast<std::uint8_t>(kDigitOneCode + digit - 1);
    return static_cast<std::uint8_t>(kLetterACode + digit - 10);
}

// Reverses KeyCodeOfHexDigit: 36 gives 36 - 30 + 1 = 7, and 6 gives 6 - 4 + 10 = 12.
unsigned HexDigitValue(std::uint8_t code) {
    if (code >= kDigitOneCode && code < kDigitOneCode + 9) return code - kDigitOneCode + 1u;
    if (code >= kLetterACode && code < kLetterACode + 6) return code - kLetterACode + 10u;
    // Code 39, the real zero, ends here together with the codes that are no hex digit, so a result
    // of 0 does not tell them apart.
    return 0;
}

// Scans from the front and stops at the first match, which is what gives the table's order its
// meaning. Index 0 is a real hit (the key "a"), so a miss has to be tested as negative, not as
// zero.
template <typename Predicate>
int FindKeyIndex(Predicate matches) {
    const auto table = KeyCodeTable();
    const auto found = std::find_if(table.begin(), table.end(), matches);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

}  // namespace

// The spans refer to constant arrays that live as long as the program, so callers may keep them.
// The Find functions return positions in this table, so an index kept elsewhere goes stale when
// entries are reordered.
std::span<const KeyCodeInfo> KeyCodeTable() { return kKeyCodes; }
std::span<const KeyboardLanguage> KeyboardLanguages() { return kKeyboardLanguages; }
std::span<const LocalizedKeyName> LocalizedKeyNames() { return kLocalizedKeyNames; }
std::span<const ModifierCodes> ModifierTable() { return kModifiers; }

// Counted from the array itself, so an added entry also widens the range KeyNameByIndex accepts.
int KeyCodeCount() { return static_cast<int>(std::size(kKeyCodes)); }
int KeyboardLanguageCount() { return static_cast<int>(std::size(kKeyboardLanguages)); }

// Takes a position in the table, not a key code: index 0 is "a", whose key code is 4. The empty
// view for -1 lets KeyName pass on a failed search as it is.
std::u16string_view KeyNameByIndex(int index) {
    if (index < 0 || index >= KeyCodeCount()) return {};
    return kKeyCodes[index].name;
}

// The table is not sorted by key code (224 stands before 104), so the position has to be searched
// for. Code 0 belongs to no entry and gives -1.
int FindKeyByCode(int keyCode) {
    return FindKeyIndex([keyCode](const KeyCodeInfo& key) { return key.keyCode == keyCode; });
}

int FindKeyByScanSet1(bool extended, int makeCode) {
    return FindKeyIndex([=](const KeyCodeInfo& key) { return key.scanSet1 == makeCode && key.extended == extended; });
}

// Only entries without the extended flag can match: 124 finds "k*", although "Print" has the same
// code and stands earlier, and 31, which only the Win entries have, gives -1.
int FindKeyByScanSet2(int makeCode) {
    return FindKeyIndex([makeCode](const KeyCodeInfo& key) { return key.scanSet2 == makeCode && !key.extended; });
}

int KeyCodeByPictureId(int pictureKeyId) {
    const int index = FindKeyIndex([pictureKeyId](const KeyCodeInfo& key) { return key.pictureKeyId == pictureKeyId; });
    return index < 0 ? -1 : kKeyCodes[index].keyCode;
}

std::u16string_view KeyName(int keyCode, int languageId) {
    if (languageId >= 0 && languageId < kKeyNameLanguageCount) {
        const auto localized =
            std::find_if(std::begin(kLocalizedKeyNames), std::end(kLocalizedKeyNames),
                         [keyCode](const LocalizedKeyName& entry) { return entry.keyCode == keyCode; });
        if (localized != std::end(kLocalizedKeyNames) && !localized->names[languageId].empty()) {
            return localized->names[languageId];
        }
    }
    return KeyNameByIndex(FindKeyByCode(keyCode));
}

// Joins the names up to the first zero code or the end of the span: codes 4, 5, 0, 6 in language 0
// give "a b ". The last name is followed by a space too, and an unknown code adds just its space.
std::u16string SequenceText(std::span<const std::uint8_t> codes, int languageId) {
    std::u16string text;
    // A leading zero means an empty sequence. It needs its own test because the loop only looks
    // for a zero after the current code.
    if (codes.empty() || codes[0] == 0) return text;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        text += KeyName(codes[i], languageId);
        text += u' ';
        // A sequence that fills the span has no closing zero, so the size is tested before looking
        // ahead.
        if (i + 1 < codes.size() && codes[i + 1] == 0) break;
    }
    return text;
}

std::optional<ModifierPair> FindModifierPair(int keyCode) {
    if (keyCode == 0) return std::nullopt;
    const auto table = ModifierTable();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [keyCode](const ModifierCodes& row) { return row.keyCode == keyCode; });
    if (found == table.end()) return std::nullopt;
    return found->pair;
}

// Writes the number as eight hex digits, highest first, one key code each. Leading zeros are kept
// as code 39, so the length never varies: 0x12AB gives 39, 39, 39, 39, 30, 31, 4, 5.
std::array<std::uint8_t, 8> EncodeOposKey(std::uint32_t number) {
    std::array<std::uint8_t, 8> codes{};
    for (int digit = 0; digit < 8; ++digit) {
        // The shift falls from 28 for the first digit to 0 for the last.
        codes[digit] = KeyCodeOfHexDigit((number >> (28 - 4 * digit)) & 0xF);
    }
    return codes;
}

// Joins two digits into one byte: codes 31 and 4 give 2 * 16 + 10 = 42. The largest result is 15 *
// 16 + 15 = 255, so the cast cuts nothing off.
std::uint8_t HexDigitOfKeyCode(std::uint8_t highCode, std::uint8_t lowCode) {
    return static_cast<std::uint8_t>(HexDigitValue(highCode) * 16 + HexDigitValue(lowCode));
}

// Undoes EncodeOposKey: 39, 39, 39, 39, 30, 31, 4, 5 come back as 0x12AB. Codes that are no hex
// digit count as 0, so eight zero bytes and eight codes of 39 both give 0.
std::uint32_t DecodeOposKey(std::span<const std::uint8_t, 8> codes) {
    std::uint32_t number = 0;
    for (int byte = 0; byte < 4; ++byte) {
        // The first pair ends in the highest byte after the three later shifts; the fixed span
        // size keeps 2 * byte + 1, at most 7, in range.
        number = (number << 8) | HexDigitOfKeyCode(codes[2 * byte], codes[2 * byte + 1]);
    }
    return number;
}

}  // namespace korvel
