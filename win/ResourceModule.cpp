#include "ResourceModule.h"

namespace korvel::win {

namespace {
HMODULE activeModule = nullptr;
}

HMODULE ProgramModule() { return ::GetModuleHandleW(nullptr); }

HMODULE ResourceModule() { return activeModule ? activeModule : ProgramModule(); }

void SetResourceModule(HMODULE module) { activeModule = module; }

HMODULE FindResourceModule(LPCWSTR name, LPCWSTR type) {
    HMODULE module = ResourceModule();
    // The program itself is returned without a search, so a resource missing from both modules
    // shows up only when the caller loads it.
    if (module != ProgramModule() && ::FindResourceW(module, name, type) == nullptr) {
        return ProgramModule();
    }
    return module;
}

std::optional<std::wstring> LoadResString(UINT id, HMODULE module) {
    // Strings live in bundles of 16, each entry a length word and its units.
    const UINT bundle = id / 16 + 1;
    // String 35 is entry 3 of bundle 3: 35 / 16 + 1 = 3 and 35 % 16 = 3.
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(bundle), RT_STRING);
    if (info == nullptr) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(module, info);
    const auto* data = static_cast<const WORD*>(::LockResource(loaded));
    const DWORD sizeInWords = ::SizeofResource(module, info) / sizeof(WORD);
    if (data == nullptr) return std::nullopt;
    DWORD pos = 0;
    for (UINT entry = 0; entry < id % 16; ++entry) {
        if (pos >= sizeInWords) return std::nullopt;
        // Skips one entry: its length word plus that many characters. An unused entry has length 0
        // and takes one word.
        pos += 1 + data[pos];
    }
    if (pos >= sizeInWords || data[pos] == 0) return std::nullopt;
    const DWORD length = data[pos];
    if (pos + 1 + length > sizeInWords) return std::nullopt;
    std::wstring text(reinterpret_cast<const wchar_t*>(data + pos + 1), length);
    // An entry of one or more NULs is a deliberately empty string.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

HICON LoadProgramIcon(int id, int size) {
    return static_cast<HICON>(
        ::LoadImageW(ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

std::optional<std::wstring> LoadResString(UINT id) { return LoadResString(id, ResourceModule()); }

std::wstring LoadStringOrEmpty(UINT id) { return LoadResString(id).value_or(std::wstring()); }

std::wstring LoadStringOrProgramText(UINT id) {
    if (auto text = LoadResString(id)) return *text;
    return LoadResString(id, ProgramModule()).value_or(std::wstring());
}

}  // namespace korvel::win
