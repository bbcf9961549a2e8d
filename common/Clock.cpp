/*
 * Implements the portable clock interface with the steady clock and thread sleeps, behind one
 * instance built on first use.
 */
#include "Clock.h"

#include <thread>

namespace korvel {
namespace {

class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void SleepFor(Duration duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace korvel
