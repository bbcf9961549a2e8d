#include "DcnClient.h"

#include <ws2tcpip.h>

#include <utility>

#include "DcnCommand.h"

namespace korvel::testing {

DcnClient::DcnClient(DcnClient&& other) noexcept
    : socket_(std::exchange(other.socket_, INVALID_SOCKET)),
      pending_(std::move(other.pending_)),
      closed_(other.closed_) {}

DcnClient& DcnClient::operator=(DcnClient&& other) noexcept {
    if (this == &other) return *this;
    // The old handle must be closed before it is overwritten, or it would leak.
    Close();
    socket_ = std::exchange(other.socket_, INVALID_SOCKET);
    pending_ = std::move(other.pending_);
    closed_ = other.closed_;
    return *this;
}

DcnClient::~DcnClient() { Close(); }

bool DcnClient::Connect(const char* address, int receiveBuffer) {
    Close();
    pending_.clear();
    closed_ = false;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(address, std::to_string(kDcnPort).c_str(), &hints, &found) != 0) return false;
    socket_ = socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ != INVALID_SOCKET && receiveBuffer > 0)
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
    const bool connected =
        socket_ != INVALID_SOCKET && connect(socket_, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    freeaddrinfo(found);
    if (!connected) Close();
    return connected;
}

bool DcnClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const int sent = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent == SOCKET_ERROR) return false;
        // send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool DcnClient::ReceiveMore(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline || closed_) return false;
    const ULONGLONG remaining = deadline - now;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    // The remaining time is split for select: 2500 ms become 2 seconds and 500000 microseconds.
    timeval timeout{static_cast<long>(remaining / 1000), static_cast<long>(remaining % 1000 * 1000)};
    if (select(0, &readable, nullptr, nullptr, &timeout) != 1) return false;
    char buffer[4096];
    const int received = recv(socket_, buffer, sizeof buffer, 0);
    // A reset or another receive error counts as closed too, not just an orderly end.
    if (received <= 0) {
        closed_ = true;
        return false;
    }
    pending_.append(buffer, static_cast<std::size_t>(received));
    return true;
}

std::string DcnClient::ReceiveMessage(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    std::size_t end;
    while ((end = pending_.find(']')) == std::string::npos)
        if (!ReceiveMore(deadline)) return {};
    // In "[DCN_COMMAND::2@0]" the bracket is at index 17, so 18 characters leave pending_.
    std::string message = pending_.substr(0, end + 1);
    pending_.erase(0, end + 1);
    return message;
}

std::string DcnClient::ReceiveBytes(std::size_t count, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (pending_.size() < count && ReceiveMore(deadline)) {
    }
    std::string bytes = pending_.substr(0, count);
    pending_.erase(0, bytes.size());
    return bytes;
}

bool DcnClient::WaitForClose(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (ReceiveMore(deadline)) {
    }
    // Bytes still unread make this false even when the peer has closed.
    return closed_ && pending_.empty();
}

void DcnClient::Abort() {
    if (socket_ == INVALID_SOCKET) return;
    // Linger switched on with zero seconds makes closesocket drop unsent data and send a reset.
    const linger reset{1, 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
    Close();
}

void DcnClient::ShutdownSending() { shutdown(socket_, SD_SEND); }

void DcnClient::Close() {
    if (socket_ == INVALID_SOCKET) return;
    closesocket(socket_);
    socket_ = INVALID_SOCKET;
}

bool Ipv6LoopbackAvailable() {
    const SOCKET probe = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) return false;
    sockaddr_in6 loopback{};
    loopback.sin6_family = AF_INET6;
    loopback.sin6_addr = in6addr_loopback;
    // Port 0 lets the system choose a port, so only the address itself is tested.
    const bool bound = bind(probe, reinterpret_cast<const sockaddr*>(&loopback), sizeof loopback) == 0;
    closesocket(probe);
    return bound;
}

}  // namespace korvel::testing
