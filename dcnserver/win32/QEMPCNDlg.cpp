#include "QEMPCNDlg.h"

#include <dbt.h>
#include <ws2tcpip.h>

#include <cstdarg>
#include <cwchar>
#include <string>

#include "Prompts.h"
#include "QEMPCNResource.h"
#include "ReceivedText.h"
#include "ResourceModule.h"

namespace korvel {
namespace {

constexpr UINT_PTR kSweepTimer = 1000;
constexpr UINT kSweepPeriodMs = 5000;
constexpr UINT_PTR kListenRetryTimer = 1001;
constexpr UINT kListenRetryMs = 1000;
constexpr UINT_PTR kDevNodesChangedTimer = 10000;
constexpr UINT_PTR kDeviceArrivalTimer = 10001;
constexpr UINT_PTR kDeviceRemovalTimer = 10002;
constexpr int kListenBacklog = 5;
constexpr std::size_t kLogMessageChars = 2048;
// The log keeps about this many characters (64 KiB of text), the last few hundred lines.
constexpr std::size_t kLogTailChars = 32 * 1024;

// The keyboard device interface class.
constexpr GUID kKeyboardInterfaceClass = {0x884B96C3, 0x56EF, 0x11D1, {0xBC, 0x8C, 0x00, 0xA0, 0xC9, 0x14, 0x05, 0xDD}};

// The value is handed out at run time, so it cannot be a case label; OnMessage compares it before
// its switch. Programs that register the same string get the same value.
const UINT UM_TERMINATE_SERVER = RegisterWindowMessageW(L"UM_TERMINATE_SERVER");

// Set by StartServer and cleared by OnDestroy or the destructor; callbacks that find it null do
// nothing.
CQEMPCNDlg* g_serving = nullptr;

// One debounced kind of device change.
struct DeviceChangeKind {
    WPARAM event;
    const wchar_t* quietLine;
    // One timer for each kind, so a burst of one kind does not put off the notification of
    // another.
    UINT_PTR timer;
    DcnNotification notification;
};

constexpr DeviceChangeKind kDeviceChangeKinds[] = {
    {DBT_DEVNODES_CHANGED, L"[OnDeviceChange] DBT_DEVNODES_CHANGED (0x%X)", kDevNodesChangedTimer,
     DCN_DEVNODES_CHANGED},
    {DBT_DEVICEARRIVAL, L"[OnDeviceChange] DBT_DEVICEARRIVAL (0x%X)", kDeviceArrivalTimer, DCN_DEVICE_ARRIVED},
    {DBT_DEVICEREMOVECOMPLETE, L"[OnDeviceChange] DBT_DEVICEREMOVECOMPLETE (0x%X)", kDeviceRemovalTimer,
     DCN_DEVICE_REMOVED},
};

struct LoopbackAddress {
    sockaddr_storage address{};
    int length = 0;
};

LoopbackAddress Loopback(std::size_t index) {
    LoopbackAddress loopback;
    if (index == 0) {
        auto& v4 = reinterpret_cast<sockaddr_in&>(loopback.address);
        v4.sin_family = AF_INET;
        v4.sin_port = htons(kDcnPort);
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        loopback.length = sizeof v4;
    } else {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(loopback.address);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(kDcnPort);
        v6.sin6_addr = in6addr_loopback;
        loopback.length = sizeof v6;
    }
    return loopback;
}

// Errors that mean the family or its loopback address does not exist here, as opposed to a port in
// use, which is worth a retry.
bool IsAddressFamilyMissing(int error) {
    return error == WSAEAFNOSUPPORT || error == WSAEPROTONOSUPPORT || error == WSAEADDRNOTAVAIL;
}

// The log line of data that is no command: escaped, so only printable ASCII reaches the window.
std::wstring ReceivedLine(std::string_view bytes) {
    const std::string text = DescribeReceived(bytes);
    // Widening char by char is right only because DescribeReceived yields plain ASCII.
    return std::wstring(text.begin(), text.end());
}

// Passes quiet as true, so LogFormat returns before it formats anything.
void QuietSocketLine(const wchar_t* format, CSocketEx* socket, int errorCode) {
    if (CQEMPCNDlg* server = CQEMPCNDlg::Serving()) server->LogFormat(true, format, socket->Id(), errorCode);
}

void OnListenerAccept(CSocketEx* socket, int errorCode) {
    if (CQEMPCNDlg* server = CQEMPCNDlg::Serving()) server->AcceptClient(*socket, errorCode);
}
void OnListenerClose(CSocketEx* socket, int errorCode) {
    QuietSocketLine(L"[OnClose] Socket: 0x%08X, nErrorCode: %d", socket, errorCode);
}
void OnListenerConnect(CSocketEx* socket, int errorCode) {
    QuietSocketLine(L"[OnConnect] Socket: 0x%08X, nErrorCode: %d", socket, errorCode);
}
void OnListenerOutOfBand(CSocketEx* socket, int errorCode) {
    QuietSocketLine(L"[OnOutOfBandData] Socket: 0x%08X, nErrorCode: %d", socket, errorCode);
}
void OnListenerSend(CSocketEx* socket, int errorCode) {
    QuietSocketLine(L"[OnSend] Socket: 0x%08X, nErrorCode: %d", socket, errorCode);
}
// Data and the peer's close are both read: a read of 0 bytes or an error
// drops the client at once.
void OnReceive(CSocketEx* socket, int) {
    if (CQEMPCNDlg* server = CQEMPCNDlg::Serving()) server->ReceiveFrom(*socket);
}

constexpr SocketCallbacks kListenerCallbacks{OnListenerAccept,    OnListenerClose, OnListenerConnect,
                                             OnListenerOutOfBand, OnReceive,       OnListenerSend};
// The events not named here get no callback; waiting bytes still go out on FD_WRITE, since
// DispatchEvent sees to that itself.
constexpr SocketCallbacks kClientCallbacks{.close = OnReceive, .receive = OnReceive};

}  // namespace

CQEMPCNDlg::CQEMPCNDlg() : CDialogBase(IDD_QEMPCN_DIALOG), deviceChangeDelayMs_(2000), log_(kLogTailChars) {}

CQEMPCNDlg::~CQEMPCNDlg() {
    if (g_serving == this) g_serving = nullptr;
}

CQEMPCNDlg* CQEMPCNDlg::Serving() { return g_serving; }

bool CQEMPCNDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == UM_TERMINATE_SERVER) {
        StopServer();
        return true;
    }
    switch (message) {
    case UM_START_SERVER: StartServer(); return true;
    case UM_ADD_LOG:
        if (lParam) Log(wParam != 0, reinterpret_cast<const wchar_t*>(lParam));
        return true;
    case UM_SOCKET_EVENT: CSocketEx::DispatchEvent(wParam, lParam); return true;
    case WM_DEVICECHANGE:
        OnDeviceChange(wParam, lParam);
        result = TRUE;
        return true;
    case WM_TIMER: OnTimer(wParam); return true;
    case WM_WINDOWPOSCHANGING:
        // The modal run shows the dialog; the server is never to be seen.
        reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
        return false;
    case WM_SYSCOMMAND: {
        if ((wParam & 0xFFF0) != IDM_ABOUTBOX) return false;
        win::CDialogBase about(IDD_ABOUTBOX);
        about.DoModal(hwnd_);
        return true;
    }
    default: return false;
    }
}

BOOL CQEMPCNDlg::OnInitDialog() {
    if (const auto aboutText = win::LoadResString(IDS_ABOUTBOX); aboutText && !aboutText->empty()) {
        const HMENU systemMenu = GetSystemMenu(hwnd_, FALSE);
        AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText->c_str());
    }
    const HINSTANCE instance = win::ProgramModule();
    icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    smallIcon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    // The log bounds itself (log_); the box's own limit would cut lines without a word.
    SendDlgItemMessageW(hwnd_, IDC_LOG, EM_SETLIMITTEXT, 0, 0);
    // Posted rather than called, so the server starts only after the dialog has finished
    // initialising.
    Post(UM_START_SERVER);
    return TRUE;
}

void CQEMPCNDlg::StartServer() {
    Show(false);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    Enable(false);

    g_serving = this;
    for (CSocketEx& listener : listeners_) listener.SetCallbacks(kListenerCallbacks);
    RegisterForDeviceChanges();
    SetTimer(hwnd_, kSweepTimer, kSweepPeriodMs, nullptr);

    listenSupport_ = std::make_unique<SocketSupport>();
    if (!listenSupport_->Started()) {
        win::ShowMessageBox(hwnd_, L"FATAL ERROR: Socket initialization failed!!", L"FATAL ERROR",
                            MB_OK | MB_ICONERROR);
        return;
    }
    StartListening();
}

// Brings up every loopback listener not yet listening; on a failure tries
// again after a second, as the log line promises.
void CQEMPCNDlg::StartListening() {
    bool retry = false;
    for (std::size_t index = 0; index < listeners_.size(); ++index) {
        // A retry takes up only the missing listeners: if IPv4 failed and IPv6 came up, the next
        // round creates index 0 alone.
        if (listening_[index]) continue;
        const LoopbackAddress loopback = Loopback(index);
        const int createError =
            listeners_[index].Create(hwnd_, reinterpret_cast<const sockaddr*>(&loopback.address), loopback.length);
        if (createError != 0) {
            // A machine without IPv6 serves IPv4 alone.
            if (index > 0 && IsAddressFamilyMissing(createError)) continue;
            LogFormat(false, L"Listening socket creation error(%d). Now retrying...", createError);
            retry = true;
            continue;
        }
        Log(false, L"Listening socket successfully created.");
        if (const int listenError = listeners_[index].Listen(kListenBacklog); listenError != 0) {
            LogFormat(false, L"Listening socket listening error(%d). Now retrying...", listenError);
            // Closing gives the port back, so that the next round can bind it again.
            listeners_[index].Close();
            retry = true;
            continue;
        }
        listening_[index] = true;
        LogFormat(false, L"Listening socket is now listening to the port: %d.", static_cast<int>(kDcnPort));
    }
    // One timer serves both listeners, and OnTimer kills it before trying again, so it is set anew
    // only while something still fails.
    if (retry) SetTimer(hwnd_, kListenRetryTimer, kListenRetryMs, nullptr);
}

void CQEMPCNDlg::RegisterForDeviceChanges() {
    if (deviceNotification_) UnregisterDeviceNotification(deviceNotification_);
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    // Limits the events of this registration to keyboards; DBT_DEVNODES_CHANGED reaches top-level
    // windows without one.
    filter.dbcc_classguid = kKeyboardInterfaceClass;
    deviceNotification_ = RegisterDeviceNotificationW(hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

// A burst of events of one kind restarts its timer each time, so the clients
// hear of the burst once, after it has settled. The event's data is not read.
void CQEMPCNDlg::OnDeviceChange(WPARAM event, LPARAM data) {
    LogFormat(true, L"[OnDeviceChange] wParam: %d, lParam: %d ", static_cast<int>(event), static_cast<int>(data));
    for (const DeviceChangeKind& kind : kDeviceChangeKinds) {
        if (kind.event != event) continue;
        LogFormat(true, kind.quietLine, static_cast<unsigned>(event));
        // Setting a running timer again restarts it: with the 2000 ms delay, events at 0, 500 and
        // 1500 ms give one notification at about 3500 ms.
        SetTimer(hwnd_, kind.timer, deviceChangeDelayMs_, nullptr);
        return;
    }
    LogFormat(true, L"[OnDeviceChange] Other Status (0x%X)", static_cast<unsigned>(event));
}

void CQEMPCNDlg::OnTimer(UINT_PTR timer) {
    // This timer is left running; the others are killed when they fire, since a window timer
    // repeats until then.
    if (timer == kSweepTimer) {
        pool_.Sweep();
        return;
    }
    if (timer == kListenRetryTimer) {
        KillTimer(hwnd_, kListenRetryTimer);
        StartListening();
        return;
    }
    for (const DeviceChangeKind& kind : kDeviceChangeKinds) {
        if (kind.timer != timer) continue;
        KillTimer(hwnd_, timer);
        pool_.Broadcast(kind.notification);
    }
}

// Clearing g_serving here matters because the listeners and clients live on until the destructor
// runs; a callback in between then does nothing.
void CQEMPCNDlg::OnDestroy() {
    KillTimer(hwnd_, kSweepTimer);
    KillTimer(hwnd_, kListenRetryTimer);
    if (deviceNotification_) UnregisterDeviceNotification(deviceNotification_);
    deviceNotification_ = nullptr;
    g_serving = nullptr;
}

// The clients are told first, while their connections are still there; OnOK then ends the modal
// run.
void CQEMPCNDlg::StopServer() {
    pool_.Broadcast(DCN_SERVER_STOPPING);
    OnOK();
}

void CQEMPCNDlg::AcceptClient(CSocketEx& listener, int errorCode) {
    if (errorCode == 0) {
        auto client = std::make_unique<CSocketService>();
        if (listener.Accept(*client) == 0) {
            // Events come as window messages, so none can be dispatched between Accept and this
            // call.
            client->SetCallbacks(kClientCallbacks);
            // Read before the move, which leaves client null.
            const unsigned id = client->Id();
            pool_.Add(std::move(client));
            LogFormat(false, L"Connection request accepted and assigned to the [Socket:0x%08X].", id);
        }
    }
    LogFormat(true, L"[OnAccept] Socket: 0x%08X, nErrorCode: %d", listener.Id(), errorCode);
}

void CQEMPCNDlg::ReceiveFrom(CSocketEx& client) {
    char buffer[kDcnMaxReceive + 1] = {};
    // Reads one portion; if more is waiting, Winsock posts FD_READ again after the recv.
    const int received = client.Receive(buffer, kDcnMaxReceive);
    if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return;
    if (received <= 0) {
        pool_.Remove(&client);
        return;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(received));
    if (const auto command = ParseDcnCommand(bytes)) {
        // The dispatch runs first and may delete the client, so from here on only the parsed
        // command and the outcome are used.
        LogDispatch(*command, DispatchDcnCommand(*command, client, pool_));
        LogFormat(false, L"Command: %d", command->id);
        return;
    }
    client.Send(bytes);
    // Log rather than LogFormat, since the client's text may hold % signs that must not be read as
    // format directives.
    Log(false, ReceivedLine(bytes));
    if (!client.IsOpen()) DropClient(client);
}

// A client that reads nothing while it sends would make its queue grow without end.
void CQEMPCNDlg::DropClient(CSocketEx& client) {
    if (client.WaitingBytes() > kSendQueueLimit)
        LogFormat(false, L"The client of the [Socket:0x%08X] reads nothing; %u bytes wait for it. Dropped.",
                  client.Id(), static_cast<unsigned>(client.WaitingBytes()));
    else
        LogFormat(false, L"The connection of the [Socket:0x%08X] broke. Dropped.", client.Id());
    // Comes last, because the messages above still read the id and the waiting bytes from the
    // client.
    pool_.Remove(&client);
}

// `client` may be gone here (a leave deletes it).
void CQEMPCNDlg::LogDispatch(const DcnCommand& command, DcnOutcome outcome) {
    switch (outcome) {
    case DcnOutcome::StopServer: OnOK(); break;
    case DcnOutcome::Unsupported:
        LogFormat(false, L"Unsupported by the server command received. (Command ID: %d, Param: %d)", command.id,
                  command.parameter);
        break;
    case DcnOutcome::Unknown:
        LogFormat(false, L"Unknown DCN command has been received. (Command ID: %d, Param: %d)", command.id,
                  command.parameter);
        break;
    case DcnOutcome::Answered:
    case DcnOutcome::Left: break;
    }
}

void CQEMPCNDlg::Log(bool quiet, std::wstring_view message) {
    if (quiet) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // A stamp such as [2026-12-15 11:00:00] takes 21 characters and a terminator, so 32 are
    // enough.
    wchar_t stamp[32];
    std::swprintf(stamp, std::size(stamp), L"[%04u-%02u-%02u %02u:%02u:%02u]", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    const HWND log = GetDlgItem(hwnd_, IDC_LOG);
    // log_ holds the text and the edit box follows it: a trim rewrites the whole box, otherwise
    // only the new line is added at its end.
    const bool trimmed = log_.Append(stamp, message);
    if (trimmed) SetWindowTextW(log, log_.Text().c_str());
    const LRESULT end = GetWindowTextLengthW(log);
    // An empty selection at the end makes EM_REPLACESEL insert there instead of overwriting text.
    SendMessageW(log, EM_SETSEL, end, end);
    if (!trimmed) SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(log_.LastLine().c_str()));
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
}

void CQEMPCNDlg::LogFormat(bool quiet, const wchar_t* format, ...) {
    if (quiet) return;
    wchar_t message[kLogMessageChars];
    va_list arguments;
    va_start(arguments, format);
    std::vswprintf(message, std::size(message), format, arguments);
    va_end(arguments);
    Log(false, message);
}

}  // namespace korvel
