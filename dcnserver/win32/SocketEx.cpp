#include "SocketEx.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace korvel {
namespace {

// A client that takes no data for this long makes a send give up: it would
// otherwise hold the whole server, which runs on one thread.
constexpr ULONGLONG kSendTimeoutMs = 2000;

constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// Which object owns a socket handle, for routing its window messages.
std::unordered_map<SOCKET, CSocketEx*>& Registry() {
    static std::unordered_map<SOCKET, CSocketEx*> sockets;
    return sockets;
}

SocketCallback CallbackFor(const SocketCallbacks& callbacks, long event) {
    switch (event) {
    case FD_ACCEPT: return callbacks.accept;
    case FD_CLOSE: return callbacks.close;
    case FD_CONNECT: return callbacks.connect;
    case FD_OOB: return callbacks.outOfBand;
    case FD_READ: return callbacks.receive;
    case FD_WRITE: return callbacks.send;
    default: return nullptr;
    }
}

}  // namespace

CSocketEx::~CSocketEx() { Close(); }

void CSocketEx::Close() {
    if (socket_ == INVALID_SOCKET) return;
    Registry().erase(socket_);
    shutdown(socket_, SD_BOTH);
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
    broken_ = false;
}

int CSocketEx::Attach(SOCKET socket, HWND window) {
    socket_ = socket;
    window_ = window;
    Registry()[socket_] = this;
    if (WSAAsyncSelect(socket_, window_, UM_SOCKET_EVENT, kAllEvents) == 0) return 0;
    const int error = WSAGetLastError();
    Close();
    return error;
}

int CSocketEx::Create(HWND window, const sockaddr* address, int addressLength) {
    const SOCKET created = socket(address->sa_family, SOCK_STREAM, IPPROTO_TCP);
    if (created == INVALID_SOCKET) return WSAGetLastError();
    if (bind(created, address, addressLength) != 0) {
        const int error = WSAGetLastError();
        closesocket(created);
        return error;
    }
    return Attach(created, window);
}

int CSocketEx::Listen(int backlog) { return listen(socket_, backlog) == 0 ? 0 : WSAGetLastError(); }

int CSocketEx::Accept(CSocketEx& connection) {
    const SOCKET accepted = accept(socket_, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return WSAGetLastError();
    return connection.Attach(accepted, window_);
}

int CSocketEx::Receive(char* buffer, int length) {
    const int received = recv(socket_, buffer, length, 0);
    if (received == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) broken_ = true;
    return received;
}

bool CSocketEx::WaitUntilWritable(ULONGLONG deadline) const {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    const ULONGLONG remaining = deadline - now;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket_, &writable);
    timeval timeout{static_cast<long>(remaining / 1000), static_cast<long>(remaining % 1000 * 1000)};
    return select(0, nullptr, &writable, nullptr, &timeout) == 1;
}

// The socket is non-blocking (WSAAsyncSelect makes it so); this waits for
// room in the send buffer, bounded, instead of dropping bytes.
bool CSocketEx::Send(std::string_view bytes) {
    const ULONGLONG deadline = GetTickCount64() + kSendTimeoutMs;
    while (!bytes.empty() && IsOpen()) {
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
        const int sent = send(socket_, bytes.data(), chunk, 0);
        if (sent != SOCKET_ERROR) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitUntilWritable(deadline)) {
            broken_ = true;
        }
    }
    return bytes.empty();
}

void CSocketEx::DispatchEvent(WPARAM wParam, LPARAM lParam) {
    const auto found = Registry().find(static_cast<SOCKET>(wParam));
    if (found == Registry().end()) return;
    CSocketEx* socket = found->second;
    // The callback may delete the socket; nothing here touches it afterwards.
    if (const SocketCallback callback = CallbackFor(socket->callbacks_, WSAGETSELECTEVENT(lParam)))
        callback(socket, WSAGETSELECTERROR(lParam));
}

}  // namespace korvel
