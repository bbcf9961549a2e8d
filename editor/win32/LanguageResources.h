// The language resource library: chosen from a fixed table, loaded by file
// name from the usual library search path, and made the source of dialogs,
// strings and bitmaps. Its absence is silent.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

namespace korvel::editor {

struct LanguageEntry {
    std::wstring_view displayName;  // not shown anywhere
    std::wstring_view libraryFile;  // empty: the program's own resources
};

inline constexpr std::array<LanguageEntry, 3> LanguageTable = {{
    {L"(Default)", L""},
    {L"Spain_SPA", L"KorvelDUV.dll"},
    {L"Spain", L"KorvelSpa.dll"},
}};

// The index into LanguageTable that the program uses.
int SelectLanguage();

// The loaded language library, or nullptr.
HMODULE LanguageLibrary();

// Loads the library of LanguageTable[index] and makes it the resource source,
// freeing a library loaded before. Returns false (and changes nothing) when
// the index has no library or it does not load.
bool LoadLanguageLibrary(int index);

// Returns to the program's own resources and frees the library.
void UnloadLanguageLibrary();

// String 105 of the active resources; the default edition's marker when the
// string is missing.
std::u16string ReadEditionMarker();

// Start-up: the selected language library, then the model catalogue of the
// edition its resources name.
void LoadLanguageResources();

}  // namespace korvel::editor
