/*
 * Drives the send queue against a fake socket whose buffer fills up until the test reads it. Each
 * call hands the queue a send function, which returns the number of bytes taken, 0 when full and
 * -1 when broken. The tests hold the queue to keeping bytes in order, reporting a client that does
 * not read, and remembering a failure.
 */
#include "SendQueue.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

using Result = CSendQueue::Result;

// A socket with a send buffer of `room` bytes that the client empties only when told.
class FakeSocket {
public:
    explicit FakeSocket(std::size_t room) : room_(room) {}

    // The function keeps a pointer to this socket, so the socket must outlive it. Only as much as
    // fits is taken, which keeps buffered_ within room_ and the subtraction from wrapping.
    CSendQueue::SendFunction Send() {
        return [this](std::string_view bytes) -> long long {
            ++calls;
            if (broken) return -1;
            const std::size_t taken = std::min(bytes.size(), room_ - buffered_.size());
            buffered_.append(bytes.substr(0, taken));
            return static_cast<long long>(taken);
        };
    }
    // The client reads everything that arrived.
    std::string Read() {
        received += buffered_;
        buffered_.clear();
        return received;
    }

    bool broken = false;
    int calls = 0;
    std::string received;

private:
    std::size_t room_;
    std::string buffered_;
};

TEST(SendQueue, BytesTheSocketTakesAtOnceAreNotKept) {
    CSendQueue queue(100);
    FakeSocket socket(1000);
    EXPECT_EQ(queue.Send("hello", socket.Send()), Result::AllSent);
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_EQ(socket.Read(), "hello");
}

TEST(SendQueue, WhatDoesNotFitWaitsAndGoesOutInOrderWhenThereIsRoom) {
    CSendQueue queue(100);
    FakeSocket socket(4);
    // Four bytes fill the socket and "ef" stays in the queue.
    EXPECT_EQ(queue.Send("abcdef", socket.Send()), Result::Waiting);
    EXPECT_EQ(queue.Pending(), 2u);
    // Later bytes queue behind, without a send that could overtake.
    const int calls = socket.calls;
    EXPECT_EQ(queue.Send("gh", socket.Send()), Result::Waiting);
    EXPECT_EQ(socket.calls, calls);
    EXPECT_EQ(queue.Flush(socket.Send()), Result::Waiting);  // the client has not read yet
    socket.Read();
    // The queued "efgh" is exactly the four bytes that fit again.
    EXPECT_EQ(queue.Flush(socket.Send()), Result::AllSent);
    EXPECT_EQ(socket.Read(), "abcdefgh");
    EXPECT_EQ(queue.Flush(socket.Send()), Result::AllSent);
}

TEST(SendQueue, AClientThatNeverReadsPassesTheLimit) {
    CSendQueue queue(1000);
    FakeSocket socket(64);
    const std::string chunk(300, 'x');
    EXPECT_EQ(queue.Send(chunk, socket.Send()), Result::Waiting);
    EXPECT_EQ(queue.Send(chunk, socket.Send()), Result::Waiting);
    EXPECT_EQ(queue.Send(chunk, socket.Send()), Result::Waiting);
    EXPECT_EQ(queue.Pending(), 900u - 64u);
    // The queue holds 836 bytes; 300 more would make 1136, past its limit of 1000.
    EXPECT_EQ(queue.Send(chunk, socket.Send()), Result::OverLimit);
}

TEST(SendQueue, ABrokenConnectionStaysBroken) {
    CSendQueue queue(100);
    FakeSocket socket(2);
    EXPECT_EQ(queue.Send("abcd", socket.Send()), Result::Waiting);
    socket.broken = true;
    // Reading makes room, so once the socket works again only the queue's own memory of the
    // failure can give Broken.
    socket.Read();
    EXPECT_EQ(queue.Flush(socket.Send()), Result::Broken);
    socket.broken = false;
    EXPECT_EQ(queue.Send("e", socket.Send()), Result::Broken);
    EXPECT_EQ(queue.Flush(socket.Send()), Result::Broken);
}

// Many small rounds through a socket with little room: every byte arrives once, in order.
TEST(SendQueue, LongTrafficThroughASmallSocketArrivesWhole) {
    // All messages together come to 10890 bytes, far below this limit, so OverLimit cannot occur.
    CSendQueue queue(1 << 20);
    FakeSocket socket(7);
    std::string sent;
    for (int i = 0; i < 2000; ++i) {
        const std::string message = "[" + std::to_string(i) + "]";
        sent += message;
        ASSERT_NE(queue.Send(message, socket.Send()), Result::Broken);
        if (i % 3 == 0) {
            socket.Read();
            queue.Flush(socket.Send());
        }
    }
    // Each round frees up to seven bytes and refills them, so the backlog drains to zero; the last
    // bytes sit in the socket's buffer until the final Read.
    while (queue.Pending() > 0) {
        socket.Read();
        queue.Flush(socket.Send());
    }
    EXPECT_EQ(socket.Read(), sent);
}

}  // namespace
}  // namespace korvel
