#include "ServerProcess.h"

#include <dbt.h>

#include <regex>

#include "QEMPCNResource.h"

namespace korvel::testing {
namespace {

std::wstring ServerPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Cuts the running program's path after its last separator: "C:\out\tests.exe" becomes
    // "C:\out\".
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + L"QEMPCN.exe";
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The process is checked first, so a window of another copy is not taken and no text is
    // requested from foreign processes. TRUE continues the enumeration, FALSE ends it.
    if (owner != search.processId || WindowText(window) != search.caption) return TRUE;
    search.found = window;
    return FALSE;
}

std::wstring EscapeForRegex(std::wstring_view text) {
    static const std::wstring special = L"\\^$.|?*+()[]{}";
    std::wstring escaped;
    for (const wchar_t c : text) {
        // "error(10048)." becomes "error\(10048\)\.", so the message matches only itself.
        if (special.find(c) != std::wstring::npos) escaped += L'\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::wstring WindowText(HWND window) {
    // WM_GETTEXT rather than GetWindowText: only the message reaches a control of another process.
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXT counts the terminating null in the buffer size but not in its result, hence one
    // more here and the resize below.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

ServerProcess::~ServerProcess() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
        // TerminateProcess returns before the process is gone; the wait lets it release the port
        // for the next test.
        WaitForSingleObject(process_.hProcess, 10000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

namespace {

// The job of every server the tests start: it ends them when the test
// program ends, however it ends (a crash, a kill), as a server left running
// keeps the machine's port and serves the next run's clients. The test
// program is in the job itself, so that a server is in it from its first
// instruction: one assigned after its start was left behind, suspended, by
// a test program killed while it started the server.
HANDLE ServerJob() {
    static const HANDLE job = [] {
        const HANDLE created = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created && (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
                        !AssignProcessToJobObject(created, GetCurrentProcess()))) {
            CloseHandle(created);
            return HANDLE{};
        }
        return created;
    }();
    return job;
}

}  // namespace

bool ServerProcess::Start() {
    std::wstring path = ServerPath();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // No standard handles: the server writes nothing to them, and under Wine
    // it would otherwise hold the test's own output (ctest's pipe) open for as
    // long as it lives.
    startup.dwFlags = STARTF_USESTDHANDLES;
    const HANDLE job = ServerJob();
    if (!job) return false;
    if (!CreateProcessW(path.c_str(), path.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        return false;
    // A server outside the job would outlive a killed test program.
    BOOL inJob = FALSE;
    if (!IsProcessInJob(process_.hProcess, job, &inJob) || !inJob) {
        TerminateProcess(process_.hProcess, 1);
        return false;
    }
    return true;
}

HWND ServerProcess::FindTopLevelWindow(const wchar_t* caption) const {
    WindowSearch search{process_.dwProcessId, caption, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ServerProcess::WaitForWindow(DWORD timeoutMs) {
    return PollUntil(timeoutMs, [&] { return (window_ = FindTopLevelWindow(L"QEMPCN")) != nullptr; });
}

bool ServerProcess::WaitUntilServing(DWORD timeoutMs) {
    // Each of the two waits gets the full timeout, so together they can take twice as long.
    return WaitForWindow(timeoutMs) &&
           WaitForLogLine(L"Listening socket is now listening to the port: 54680.", timeoutMs);
}

bool ServerProcess::WaitForExit(DWORD timeoutMs) {
    return WaitForSingleObject(process_.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

DWORD ServerProcess::ExitCode() const {
    // This value is also what the system reports while the process still runs.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

void ServerProcess::SendDeviceChange(WPARAM event) const {
    // The system copies the event's record across processes, so a real one goes along.
    DEV_BROADCAST_DEVICEINTERFACE_W record{};
    record.dbcc_size = sizeof record;
    record.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    SendMessageW(window_, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&record));
}

std::wstring ServerProcess::LogText() const { return WindowText(GetDlgItem(window_, IDC_LOG)); }

bool ServerProcess::WaitForLogLine(std::wstring_view message, DWORD timeoutMs) const {
    return WaitForLogPattern(EscapeForRegex(message), timeoutMs);
}

bool ServerProcess::WaitForLogPattern(const std::wstring& messagePattern, DWORD timeoutMs) const {
    // The stamp and the line break enclose the pattern, so "Command: 1" does not match "Command:
    // 15". A pattern with alternatives must bring its own group.
    const std::wregex line(L"(^|\\n)\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\] " + messagePattern + L"\\r\\n");
    // Lines logged before the call count too, so a wait can succeed at once.
    return PollUntil(timeoutMs, [&] { return std::regex_search(LogText(), line); });
}

}  // namespace korvel::testing
