#pragma once
// Time as the portable code sees it. Fixed waits and poll periods go through a
// Clock so that tests can run them at full speed with a ManualClock.
#include <chrono>

namespace korvel {

class Clock {
public:
    using Duration = std::chrono::milliseconds;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepFor(Duration duration) = 0;
};

// The real clock: steady time and real sleeps.
Clock& SystemClock();

}  // namespace korvel
