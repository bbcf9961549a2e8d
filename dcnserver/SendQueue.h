#pragma once
// The bytes still to go to one client. The server runs on one thread, so it
// never waits for a client to take data: what the socket does not take at
// once waits here until the socket reports room again. A client that lets
// more than the limit pile up reads nothing and is to be dropped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvel {

// The default limit of a client's queue.
inline constexpr std::size_t kSendQueueLimit = 1024 * 1024;

class CSendQueue {
public:
    // The socket's non-waiting send: the number of bytes it took (0 when it
    // has no room now), or a negative number when the connection is broken.
    using SendFunction = std::function<long long(std::string_view bytes)>;

    enum class Result {
        AllSent,    // nothing waits
        Waiting,    // bytes wait for room
        OverLimit,  // more than the limit waits: drop the client
        Broken,     // the connection failed
    };

    explicit CSendQueue(std::size_t limit = kSendQueueLimit) : limit_(limit) {}

    // Sends `bytes` behind those already waiting, as far as the socket takes them.
    Result Send(std::string_view bytes, const SendFunction& send);
    // Sends what waits, as far as the socket takes it (the socket has room again).
    Result Flush(const SendFunction& send);

    std::size_t Pending() const { return buffer_.size() - head_; }

private:
    // Sends from the front of `bytes`, removing what the socket took, until it
    // takes no more; false when the connection broke.
    static bool SendWhatFits(std::string_view& bytes, const SendFunction& send);
    Result Verdict() const;

    std::size_t limit_;
    std::string buffer_;  // waiting bytes start at head_
    std::size_t head_ = 0;
    bool broken_ = false;
};

}  // namespace korvel
