#include "QEMPCNApp.h"

#include <winsock2.h>

#include <commctrl.h>

#include "Prompts.h"
#include "QEMPCNDlg.h"
#include "QEMPCNResource.h"
#include "ResourceModule.h"
#include "SocketEx.h"

namespace korvel {
namespace {

constexpr wchar_t kInstanceMutexName[] = L"QEMP_DCN_{A70F6725-1B6A-49b6-99F4-A296F4F6FF8A}";
constexpr wchar_t kProgramName[] = L"QEMPCN";

// Owns the single-instance mutex until the program exits.
class InstanceMutex {
public:
    InstanceMutex()
        : handle_(CreateMutexW(nullptr, TRUE, kInstanceMutexName)), existed_(GetLastError() == ERROR_ALREADY_EXISTS) {}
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

}  // namespace

int CQEMPCNApp::Run() {
    const InstanceMutex instance;
    if (!instance.First()) return 0;

    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    const SocketSupport sockets;
    if (!sockets.Started()) {
        win::ShowMessageBox(nullptr, win::LoadStringOrEmpty(IDP_SOCKETS_INIT_FAILED), kProgramName,
                            MB_OK | MB_ICONSTOP);
        return 1;
    }
    CQEMPCNDlg dialog;
    // -1: the window could not be created (no desktop, missing resources).
    return dialog.DoModal(nullptr) == -1 ? 1 : 0;
}

}  // namespace korvel
