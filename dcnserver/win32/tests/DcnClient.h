#pragma once
// A blocking test client of the server over loopback TCP. Every wait is bounded.
#include <winsock2.h>

#include <string>
#include <string_view>

namespace korvel::testing {

class DcnClient {
public:
    DcnClient() = default;
    DcnClient(DcnClient&& other) noexcept;
    DcnClient& operator=(DcnClient&& other) noexcept;
    DcnClient(const DcnClient&) = delete;
    ~DcnClient();

    // `address` is "127.0.0.1" or "::1". A `receiveBuffer` of more than 0
    // bytes makes the socket's receive buffer that small, so that a client
    // that never reads soon stops taking data.
    bool Connect(const char* address = "127.0.0.1", int receiveBuffer = 0);
    bool Send(std::string_view bytes);

    // The next message up to and including its "]"; empty when none came in time.
    std::string ReceiveMessage(DWORD timeoutMs);
    // Exactly `count` bytes; fewer when the time ran out or the peer closed.
    std::string ReceiveBytes(std::size_t count, DWORD timeoutMs);
    // True when the server closed the connection in time (and sent nothing more).
    bool WaitForClose(DWORD timeoutMs);

    // Leaves without a word: a reset, as when a client process dies.
    void Abort();
    // Leaves without a word: an orderly close.
    void Close();
    // Tells the server "no more data" but keeps reading.
    void ShutdownSending();

private:
    // Appends what arrives within the bound to pending_; false on timeout,
    // close or error (closed_ tells the close).
    bool ReceiveMore(ULONGLONG deadline);

    SOCKET socket_ = INVALID_SOCKET;
    std::string pending_;
    bool closed_ = false;
};

// Whether this machine's Winsock can reach ::1.
bool Ipv6LoopbackAvailable();

}  // namespace korvel::testing
