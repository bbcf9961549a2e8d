#include "LanguageResources.h"

#include "ModelCatalogue.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {
HMODULE languageLibrary = nullptr;
}

int SelectLanguage() { return 1; }

HMODULE LanguageLibrary() { return languageLibrary; }

bool LoadLanguageLibrary(int index) {
    if (index <= 0 || index >= static_cast<int>(LanguageTable.size())) return false;
    const std::wstring file(LanguageTable[static_cast<size_t>(index)].libraryFile);
    // Looked for beside the program only, and mapped as data: a library of the
    // same name elsewhere on the search path, or code in it, never runs.
    HMODULE library = ::LoadLibraryExW(
        file.c_str(), nullptr,
        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
    if (library == nullptr) return false;
    if (languageLibrary != nullptr) ::FreeLibrary(languageLibrary);
    languageLibrary = library;
    win::SetResourceModule(library);
    return true;
}

void UnloadLanguageLibrary() {
    win::SetResourceModule(nullptr);
    if (languageLibrary != nullptr) ::FreeLibrary(languageLibrary);
    languageLibrary = nullptr;
}

std::u16string ReadEditionMarker() {
    if (const auto marker = win::LoadResString(IDS_EDITION)) return ToU16(*marker);
    return std::u16string(kDefaultEditionName);
}

void LoadLanguageResources() {
    LoadLanguageLibrary(SelectLanguage());
    LoadModelCatalogue(ReadEditionMarker());
}

}  // namespace korvel::editor
