/*
 * Turns a key-name language id into trimmed UTF-8 text, bounds-checking it against the keyboard
 * language table first.
 */
#include "ConfigWords.h"

#include "KeyCodes.h"
#include "TextUtf16.h"

namespace korvel {

std::string KeyNameLanguageName(int languageId) {
    const auto languages = KeyboardLanguages();
    if (languageId < 0 || languageId >= static_cast<int>(languages.size())) return {};
    return ToUtf8(TrimWhiteSpace(languages[languageId].name));
}

}  // namespace korvel
