#pragma once
// What the channel handed to the client callbacks. The callbacks are plain
// function pointers, as the library's clients give them, so they write to
// these shared logs.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "KbdDeviceChannel.h"

namespace korvel {

class CallbackLog {
public:
    void Clear(std::thread::id loaderThread);
    void Record(std::vector<std::uint8_t> delivery, std::int32_t reserved);
    std::vector<std::vector<std::uint8_t>> Deliveries() const;
    std::vector<std::uint8_t> Bytes() const;  // all deliveries joined
    std::size_t Count() const;
    // Calls with a nonzero second argument or on the thread that loaded the channel.
    int Misplaced() const;

private:
    mutable std::mutex mutex_;
    std::thread::id loaderThread_;
    std::vector<std::vector<std::uint8_t>> deliveries_;
    int misplaced_ = 0;
};

inline CallbackLog gInputLogs[2];
inline CallbackLog gExLog;
// Where RecordStuckInput waits until the test lets it go. A mutex and a
// condition variable, not std::atomic<bool>::wait: MinGW's libstdc++ 12 has
// no futex for that wait and notifies without the waiter's lock, so a waiter
// preempted between its look at the value and its wait misses the wake-up
// for good (the test hung under Wine on a loaded machine).
class CallbackGate {
public:
    void Close();
    void Open();
    void WaitUntilOpen();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

inline CallbackGate gStuckCallbackGate;

template <int Log>
std::int32_t KELVANE_CALL RecordInput(std::int32_t byte, std::int32_t reserved) {
    gInputLogs[Log].Record({static_cast<std::uint8_t>(byte)}, reserved);
    return 0;
}

std::int32_t KELVANE_CALL RecordStuckInput(std::int32_t byte, std::int32_t reserved);
std::int32_t KELVANE_CALL RecordEx(std::uint8_t* buffer, std::int32_t reserved);

}  // namespace korvel
