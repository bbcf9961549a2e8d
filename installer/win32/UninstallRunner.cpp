// Uninstall.exe: runs the suite's remover (Korvel-Remove.exe, beside it) from
// a copy in %TEMP%, waits for it and returns its exit code, so that a
// deployment tool sees the uninstall done when this program returns. The
// remover cannot delete a file it runs from, and this program cannot delete
// itself either; a running program's file can be moved, though, so it moves
// itself to %TEMP% (deleted at the next start of Windows) and the program
// folder goes before it returns.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

constexpr DWORD kExitCannotStart = 15;

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, length) + L"Korvel-" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
}

// The arguments of this program's command line, past its own path.
std::wstring Arguments() {
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
        if (*line == L'"') quoted = !quoted;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

// Runs the program and waits; elevation, when it asks for it, as Windows does.
bool RunAndWait(const std::wstring& program, const std::wstring& arguments, DWORD& exitCode) {
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.lpFile = program.c_str();
    run.lpParameters = arguments.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&run) || !run.hProcess) return false;
    WaitForSingleObject(run.hProcess, INFINITE);
    bool known = GetExitCodeProcess(run.hProcess, &exitCode);
    CloseHandle(run.hProcess);
    return known;
}

// A program's file is free a moment after it ended.
void DeleteSoon(const std::wstring& path) {
    for (int attempt = 0; attempt < 40 && !DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND;
         ++attempt) {
        Sleep(50);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring self = ModulePath();
    const std::wstring folder = FolderOf(self);
    const std::wstring remover = TempPath(L"Remove");
    if (!CopyFileW((folder + L"\\Korvel-Remove.exe").c_str(), remover.c_str(), FALSE)) return kExitCannotStart;
    DWORD exitCode = kExitCannotStart;
    // /D= last, as the remover reads it: the folder to remove from.
    if (!RunAndWait(remover, Arguments() + L" /D=" + folder, exitCode)) exitCode = kExitCannotStart;
    DeleteSoon(remover);
    if (exitCode == 0) {
        const std::wstring moved = TempPath(L"Uninstall");
        if (MoveFileExW(self.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            MoveFileExW(moved.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        } else {
            MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        }
        // Only an empty folder goes: anything the user put there stays.
        RemoveDirectoryW(folder.c_str());
    }
    return static_cast<int>(exitCode);
}
