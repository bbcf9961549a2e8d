/*
 * Wraps non-blocking Winsock sockets whose events arrive as window messages. Create or Accept
 * hands a handle to Attach, which records its owner in Registry() and asks for events;
 * DispatchEvent looks the owner up again and calls its callback. Sends go through outgoing_, and
 * what does not fit waits for FD_WRITE. A lasting failure or a queue over its limit sets broken_,
 * which stays set until Close.
 */
#include "SocketEx.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace korvel {
namespace {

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
    // Erased before the handle is closed, because Windows may give the same number to a new
    // socket; late messages for the old one then find no owner.
    Registry().erase(socket_);
    shutdown(socket_, SD_BOTH);
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
    // Reset so the object can be used for a new Create, as a listener retry does.
    broken_ = false;
    outgoing_ = CSendQueue();
}

int CSocketEx::Attach(SOCKET socket, HWND window) {
    socket_ = socket;
    window_ = window;
    Registry()[socket_] = this;
    if (WSAAsyncSelect(socket_, window_, UM_SOCKET_EVENT, kAllEvents) == 0) return 0;
    // Saved before Close, whose own socket calls could replace the last error.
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
    // Only a real error marks the socket; a return of 0, the peer's close, is left to the caller.
    if (received == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) broken_ = true;
    return received;
}

long long CSocketEx::SendNow(std::string_view bytes) const {
    // send takes an int length, so one call offers at most INT_MAX bytes and returns how many were
    // taken.
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int sent = send(socket_, bytes.data(), chunk, 0);
    if (sent != SOCKET_ERROR) return sent;
    // 0 tells the queue that there is no room now, -1 that the connection is lost.
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

void CSocketEx::Settle(CSendQueue::Result result) {
    if (result == CSendQueue::Result::Broken || result == CSendQueue::Result::OverLimit) broken_ = true;
}

// The socket is non-blocking (WSAAsyncSelect makes it so). A send that finds
// no room makes Winsock post FD_WRITE once there is room again.
bool CSocketEx::Send(std::string_view bytes) {
    if (!IsOpen()) return false;
    Settle(outgoing_.Send(bytes, [this](std::string_view some) { return SendNow(some); }));
    return IsOpen();
}

void CSocketEx::SendWaiting() {
    if (IsOpen()) Settle(outgoing_.Flush([this](std::string_view some) { return SendNow(some); }));
}

void CSocketEx::DispatchEvent(WPARAM wParam, LPARAM lParam) {
    const auto found = Registry().find(static_cast<SOCKET>(wParam));
    // A message may still be queued for a socket closed meanwhile; it is dropped.
    if (found == Registry().end()) return;
    CSocketEx* socket = found->second;
    // Waiting bytes go out before the callback, which may delete the socket.
    if (WSAGETSELECTEVENT(lParam) == FD_WRITE) socket->SendWaiting();
    // The callback may delete the socket; nothing here touches it afterwards.
    if (const SocketCallback callback = CallbackFor(socket->callbacks_, WSAGETSELECTEVENT(lParam)))
        callback(socket, WSAGETSELECTERROR(lParam));
}

}  // namespace korvel
