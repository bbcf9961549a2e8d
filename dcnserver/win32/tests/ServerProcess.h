#pragma once
// Starts the real QEMPCN.exe beside the running program and reads its hidden
// window. A server still running when the object goes is terminated.
#include <windows.h>

#include <string>
#include <string_view>

namespace korvel::testing {

class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    bool Start();
    // Waits for the server window to appear.
    bool WaitForWindow(DWORD timeoutMs);
    // Waits for the server window to appear and to log that it listens.
    bool WaitUntilServing(DWORD timeoutMs);
    bool WaitForExit(DWORD timeoutMs);
    DWORD ExitCode() const;

    HWND Window() const { return window_; }
    HANDLE Process() const { return process_.hProcess; }
    DWORD Id() const { return process_.dwProcessId; }

    // The text of the log box (edit control 1000).
    std::wstring LogText() const;
    // Polls the log for a line "[YYYY-MM-DD HH:MM:SS] <message>".
    bool WaitForLogLine(std::wstring_view message, DWORD timeoutMs) const;
    // The same with the message given as a regular expression.
    bool WaitForLogPattern(const std::wstring& messagePattern, DWORD timeoutMs) const;
    // Sends the window the device-change message with this event code.
    void SendDeviceChange(WPARAM event) const;
    // A visible or hidden top-level window of the server with this caption.
    HWND FindTopLevelWindow(const wchar_t* caption) const;

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// Polls `condition` every 10 ms until it holds or `timeoutMs` has passed.
template <typename Condition>
bool PollUntil(DWORD timeoutMs, Condition condition) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
}

std::wstring WindowText(HWND window);

}  // namespace korvel::testing
