#pragma once
// Key names back to key codes: what a person types or a text file holds for a
// key sequence. A name is read in the key-name language of the image, as the
// editor shows it; a name no code shows in that language may still be a base
// name of the key code table. A code without any name is written "#<code>".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The name of a code as the editor shows it, or "#<code>" when it has none.
std::u16string KeyNameToken(std::uint8_t code, int languageId);

// The code of a name or "#<code>" token (1..255), or -1.
int FindKeyByName(std::u16string_view name, int languageId);

struct KeyNameParse {
    std::vector<std::uint8_t> codes;
    std::u16string unknownName;  // the first text that is no name; empty on success
};

// Names separated by blanks. Some names hold blanks themselves ("Euro2 < >"):
// at each place the longest run of words that is a name wins.
KeyNameParse ParseKeyNames(std::u16string_view text, int languageId);

}  // namespace korvel
