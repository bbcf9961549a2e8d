#include "QEMPManLibrary.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <string_view>
#include <vector>

#include "DeviceResult.h"

namespace korvel {

namespace {

// Only our simulator has calls of its own; the maker's library never does.
constexpr char SIMULATOR_LAST_ERROR_CALL[] = "QEMPMan_Sim_LastError";

std::wstring ModulePath(HMODULE module) {
    std::vector<wchar_t> path(MAX_PATH);
    while (true) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return std::wstring(path.data(), length);
        path.resize(path.size() * 2);
    }
}

// Looks up one call; the first one missing is remembered.
template <typename Call>
void BindCall(HMODULE module, const char* name, Call& call, LibraryBinding& binding) {
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    if (call == nullptr && binding.missingCall.empty()) {
        binding.missingCall.assign(name, name + std::char_traits<char>::length(name));
        binding.systemError = ::GetLastError();
    }
}

// The folders of the system's search order for a library given by name, less
// the current folder: the program's folder, the system folders, then the
// PATH. The current folder may be our simulator's, which must never stand in
// for the maker's library (and Wine searches it even after SetDllDirectory("")).
std::vector<std::filesystem::path> SearchFolders() {
    std::vector<std::filesystem::path> folders{std::filesystem::path(ModulePath(nullptr)).parent_path()};
    wchar_t system[MAX_PATH] = {};
    if (::GetSystemDirectoryW(system, MAX_PATH) != 0) folders.emplace_back(system);
    if (::GetWindowsDirectoryW(system, MAX_PATH) != 0) folders.emplace_back(system);
    std::vector<wchar_t> path(::GetEnvironmentVariableW(L"PATH", nullptr, 0) + 1);
    ::GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
    std::wstring_view rest(path.data());
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(L';'), rest.size());
        std::wstring_view entry = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
            entry = entry.substr(1, entry.size() - 2);
        // A relative entry would be found from the current folder.
        if (std::filesystem::path folder(entry); folder.is_absolute()) folders.push_back(std::move(folder));
    }
    return folders;
}

HMODULE LoadByName(const wchar_t* name) {
    for (const std::filesystem::path& folder : SearchFolders()) {
        const std::filesystem::path candidate = folder / name;
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        // The first one found is the one: when it cannot be loaded, that is the answer.
        return ::LoadLibraryExW(candidate.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

}  // namespace

QEMPManLibrary::QEMPManLibrary(const wchar_t* fileName) {
    binding_.fileName = fileName;
    const bool isPath = std::wcspbrk(fileName, L"\\/") != nullptr;
    // A library given by path finds the files it needs beside it.
    module_ = isPath ? ::LoadLibraryExW(fileName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : LoadByName(fileName);
    if (module_ == nullptr) {
        binding_.systemError = ::GetLastError();
        return;
    }
    if (std::wstring path = ModulePath(module_); !path.empty()) binding_.fileName = std::move(path);
    BindCall(module_, "QEMPMan_Init", init_, binding_);
    BindCall(module_, "QEMPMan_Unload", unload_, binding_);
    BindCall(module_, "QEMPMan_WriteEx", writeEx_, binding_);
    BindCall(module_, "QEMPMan_Property_Set", propertySet_, binding_);
    BindCall(module_, "QEMPMan_GetVersion", getVersion_, binding_);
    BindCall(module_, "QEMPMan_Handler_Set_Keyboard", handlerSet_, binding_);
    BindCall(module_, "QEMPMan_Handler_Remove_Keyboard", handlerRemove_, binding_);
    binding_.bound = binding_.missingCall.empty();
    lastError_ =
        reinterpret_cast<LastErrorCall>(reinterpret_cast<void*>(::GetProcAddress(module_, SIMULATOR_LAST_ERROR_CALL)));
    binding_.simulated = lastError_ != nullptr;
}

QEMPManLibrary::~QEMPManLibrary() {
    // The process-wide binding stays until the process ends: the library's
    // own clean-up (saving an open session) runs at its unload then.
    if (module_ != nullptr && !binding_.bound) ::FreeLibrary(module_);
}

std::string QEMPManLibrary::SimulatorLastError() const {
    if (lastError_ == nullptr) return {};
    const int length = lastError_(nullptr, 0);
    if (length <= 0) return {};
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    lastError_(text.data(), static_cast<int>(text.size()));
    return std::string(text.data());
}

int QEMPManLibrary::Init(int deviceType, int deviceCode) {
    return binding_.bound ? init_(deviceType, deviceCode) : DR_FAILED;
}

int QEMPManLibrary::Unload(int deviceType, int deviceCode) {
    return binding_.bound ? unload_(deviceType, deviceCode) : DR_FAILED;
}

int QEMPManLibrary::WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                            int* answerLength, int timeoutMs) {
    return binding_.bound ? writeEx_(deviceType, command, commandLength, answer, answerLength, timeoutMs) : DR_FAILED;
}

int QEMPManLibrary::PropertySet(int property, int value) {
    return binding_.bound ? propertySet_(property, value) : DR_FAILED;
}

int QEMPManLibrary::GetVersion(std::uint8_t* version) { return binding_.bound ? getVersion_(version) : DR_FAILED; }

int QEMPManLibrary::HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) {
    return binding_.bound ? handlerSet_(callback, mode, window) : DR_FAILED;
}

int QEMPManLibrary::HandlerRemoveKeyboard() { return binding_.bound ? handlerRemove_() : DR_FAILED; }

QEMPManLibrary& TheQEMPManLibrary() {
    static QEMPManLibrary library;
    return library;
}

}  // namespace korvel
