#pragma once
// A clock for tests: sleeping advances its time at once and is recorded.
#include <mutex>
#include <vector>

#include "Clock.h"

namespace korvel {

class ManualClock final : public Clock {
public:
    TimePoint Now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void SleepFor(Duration duration) override {
        std::lock_guard lock(mutex_);
        now_ += duration;
        sleeps_.push_back(duration);
    }
    std::vector<Duration> Sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

private:
    mutable std::mutex mutex_;
    TimePoint now_{};
    std::vector<Duration> sleeps_;
};

}  // namespace korvel
