#pragma once
// Waits for something another thread does, with a bound instead of a guess.
#include <chrono>
#include <thread>

namespace korvel {

template <class Condition>
bool Eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace korvel
