#include "DeviceLibraryCheck.h"

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "Localize.h"
#include "Prompts.h"
#include "QEMPManLibrary.h"
#include "resource.h"

namespace korvel::editor {

namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    if (const auto slash = folder.find_last_of(L"\\/"); slash != std::wstring::npos) folder.erase(slash);
    return folder;
}

// Puts the arguments in place of the "%s" and "%d" of a text, in order (a
// language library may give any text; it never reaches a printf).
std::wstring FillPlaceholders(std::wstring text, std::initializer_list<std::wstring> arguments) {
    size_t from = 0;
    for (const std::wstring& argument : arguments) {
        const size_t at = std::min(text.find(L"%s", from), text.find(L"%d", from));
        if (at == std::wstring::npos) break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

// The maker's library must be built for the same kind of program as Korvel.
constexpr const wchar_t* kProgramKind = sizeof(void*) == 8 ? L"64-bit" : L"32-bit";

}  // namespace

bool CheckDeviceLibrary(const LibraryBinding& binding) {
    if (binding.bound) return true;
    const std::wstring text = binding.missingCall.empty()
                                  ? FillPlaceholders(MessageTextOrNotFound(IDS_DEVICE_LIBRARY_MISSING),
                                                     {binding.fileName, std::to_wstring(binding.systemError),
                                                      binding.fileName, ProgramFolder(), kProgramKind})
                                  : FillPlaceholders(MessageTextOrNotFound(IDS_DEVICE_LIBRARY_INCOMPLETE),
                                                     {binding.fileName, binding.missingCall});
    win::ShowMessageBox(nullptr, text, ApplicationTitle(), MB_ICONERROR | MB_OK);
    return false;
}

}  // namespace korvel::editor
