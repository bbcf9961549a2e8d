#include "QEMPCNApp.h"

#include <winsock2.h>

#include <commctrl.h>

#include <string>

#include "QEMPCNDlg.h"
#include "SocketEx.h"
#include "resource.h"

namespace korvel {
namespace {

constexpr wchar_t kInstanceMutexName[] = L"QEMP_DCN_{A70F6725-1B6A-49b6-99F4-A296F4F6FF8A}";
constexpr wchar_t kProgramName[] = L"QEMPCN";

// Owns the single-instance mutex until the program exits.
class InstanceMutex {
public:
    InstanceMutex() : handle_(CreateMutexW(nullptr, TRUE, kInstanceMutexName)), existed_(GetLastError() == ERROR_ALREADY_EXISTS) {}
    ~InstanceMutex() {
        if (handle_) CloseHandle(handle_);
    }
    InstanceMutex(const InstanceMutex&) = delete;
    InstanceMutex& operator=(const InstanceMutex&) = delete;
    bool First() const { return handle_ && !existed_; }

private:
    HANDLE handle_;
    bool existed_;
};

void ShowStringMessage(UINT id) {
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    MessageBoxW(nullptr, std::wstring(text, length > 0 ? length : 0).c_str(), kProgramName, MB_OK | MB_ICONSTOP);
}

}  // namespace

int CQEMPCNApp::Run() {
    const InstanceMutex instance;
    if (!instance.First()) return 0;

    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    const SocketSupport sockets;
    if (!sockets.Started()) {
        ShowStringMessage(IDP_SOCKETS_INIT_FAILED);
        return 1;
    }
    CQEMPCNDlg dialog;
    dialog.DoModal();
    return 0;
}

}  // namespace korvel
