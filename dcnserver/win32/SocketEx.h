#pragma once
// Sockets whose network events arrive as window messages (WSAAsyncSelect), so
// the whole server runs on its window's thread without locks. Each event is
// handed to a callback its owner installs. Sends never wait: what the socket
// cannot take at once is queued and goes out when it reports room (FD_WRITE).
#include <winsock2.h>

#include <string_view>

#include "DcnConnection.h"
#include "SendQueue.h"

namespace korvel {

// The message that carries every socket event: wParam is the socket,
// lParam the event and error code (WSAGETSELECTEVENT, WSAGETSELECTERROR).
inline constexpr UINT UM_SOCKET_EVENT = 2026;

class CSocketEx;
using SocketCallback = void (*)(CSocketEx* socket, int errorCode);

struct SocketCallbacks {
    SocketCallback accept = nullptr;
    SocketCallback close = nullptr;
    SocketCallback connect = nullptr;
    SocketCallback outOfBand = nullptr;
    SocketCallback receive = nullptr;
    SocketCallback send = nullptr;
};

// Winsock started for the lifetime of the object.
class SocketSupport {
public:
    SocketSupport() : started_(WSAStartup(MAKEWORD(2, 2), &data_) == 0) {}
    ~SocketSupport() {
        if (started_) WSACleanup();
    }
    SocketSupport(const SocketSupport&) = delete;
    SocketSupport& operator=(const SocketSupport&) = delete;
    bool Started() const { return started_; }

private:
    WSADATA data_{};
    bool started_;
};

class CSocketEx : public DcnConnection {
public:
    CSocketEx() = default;
    CSocketEx(const CSocketEx&) = delete;
    CSocketEx& operator=(const CSocketEx&) = delete;
    // Shuts the connection down in both directions, then closes the socket.
    ~CSocketEx() override;

    // Creates a stream socket bound to `address` whose events go to `window`.
    // Returns 0 or the Winsock error code.
    int Create(HWND window, const sockaddr* address, int addressLength);
    int Listen(int backlog);
    // Accepts a pending connection into `connection`; its events go to the same window.
    int Accept(CSocketEx& connection);

    // Bytes received, 0 when the peer has closed, SOCKET_ERROR on failure
    // (WSAGetLastError tells; WSAEWOULDBLOCK means there was nothing to read).
    int Receive(char* buffer, int length);
    bool Send(std::string_view bytes) override;
    bool IsOpen() const override { return socket_ != INVALID_SOCKET && !broken_; }
    // Bytes queued for a client that has not taken them yet.
    std::size_t WaitingBytes() const { return outgoing_.Pending(); }
    // Shuts down and closes; the object can be created again.
    void Close();

    // The handle, as the identifier of this connection in the log.
    unsigned Id() const { return static_cast<unsigned>(socket_); }

    void SetCallbacks(const SocketCallbacks& callbacks) { callbacks_ = callbacks; }

    // Routes one UM_SOCKET_EVENT to its socket. Events of sockets already
    // closed are dropped.
    static void DispatchEvent(WPARAM wParam, LPARAM lParam);

private:
    int Attach(SOCKET socket, HWND window);
    // One send that does not wait: the bytes taken, 0 when there is no room, -1 when broken.
    long long SendNow(std::string_view bytes) const;
    void Settle(CSendQueue::Result result);
    // The socket reports room again: the queued bytes go on.
    void SendWaiting();

    SOCKET socket_ = INVALID_SOCKET;
    HWND window_ = nullptr;
    bool broken_ = false;
    CSendQueue outgoing_;
    SocketCallbacks callbacks_;
};

// One accepted client connection.
class CSocketService final : public CSocketEx {};

}  // namespace korvel
