#pragma once
// The hidden server window: it listens on the loopback addresses, keeps the
// client connections, turns device changes into notifications after a quiet
// delay, serves the client commands and keeps the tail of a log in its edit box.
#include <winsock2.h>

#include <array>
#include <memory>
#include <string_view>

#include "ConnectionPool.h"
#include "DcnDispatch.h"
#include "Dialog.h"
#include "LogTail.h"
#include "SocketEx.h"

namespace korvel {

inline constexpr UINT UM_START_SERVER = 2024;
// lParam: the wide text to log verbatim (ignored when null); wParam: non-zero for a quiet line.
inline constexpr UINT UM_ADD_LOG = 2025;

class CQEMPCNDlg : public win::CDialogBase {
public:
    CQEMPCNDlg();
    ~CQEMPCNDlg() override;

    // Socket callbacks reach the server window through this; null until it serves.
    static CQEMPCNDlg* Serving();

    void AcceptClient(CSocketEx& listener, int errorCode);
    void ReceiveFrom(CSocketEx& client);
    void Log(bool quiet, std::wstring_view message);
    void LogFormat(bool quiet, const wchar_t* format, ...);

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDestroy() override;

private:
    void StartServer();
    void StartListening();
    void RegisterForDeviceChanges();
    void OnDeviceChange(WPARAM event, LPARAM data);
    void OnTimer(UINT_PTR timer);
    void StopServer();
    void LogDispatch(const DcnCommand& command, DcnOutcome outcome);
    void DropClient(CSocketEx& client);

    const UINT deviceChangeDelayMs_;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::unique_ptr<SocketSupport> listenSupport_;
    // 127.0.0.1 and ::1: the clients are local, and one of them may stop the server.
    std::array<CSocketEx, 2> listeners_;
    std::array<bool, 2> listening_{};
    CConnectionPool pool_;
    CLogTail log_;
    HDEVNOTIFY deviceNotification_ = nullptr;
};

}  // namespace korvel
