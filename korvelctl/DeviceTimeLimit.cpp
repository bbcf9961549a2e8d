#include "DeviceTimeLimit.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace korvel::ctl {

namespace {

// A day: longer than any transfer, short enough for the clock's arithmetic.
constexpr long long MAX_LIMIT_SECONDS = 86400;

}  // namespace

std::optional<std::chrono::seconds> DeviceTimeLimitOption(const CommandContext& context) {
    const auto text = context.args.Value(kTimeLimitOption.name);
    if (!text) return kDefaultDeviceTimeLimit;
    long long seconds = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    if (error != std::errc() || end != text->data() + text->size() || seconds < 1 || seconds > MAX_LIMIT_SECONDS) {
        Fail(context, "--time-limit " + std::string(*text) + " is not a number of seconds from 1 to " +
                          std::to_string(MAX_LIMIT_SECONDS));
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

std::string DeviceTimeLimitText(std::chrono::seconds limit) {
    return "the device did not answer within " + std::to_string(limit.count()) + " s (--time-limit)";
}

DeviceTimeLimit::DeviceTimeLimit(std::chrono::seconds limit, std::function<int()> expired)
    : expired_(std::move(expired)) {
    watch_ = std::thread(&DeviceTimeLimit::Watch, this, std::chrono::steady_clock::now() + limit);
}

DeviceTimeLimit::~DeviceTimeLimit() {
    {
        // Once the limit has passed, the watch holds the lock until the
        // process ends: the command cannot go on past it.
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    ended_.notify_one();
    watch_.join();
}

void DeviceTimeLimit::Watch(std::chrono::steady_clock::time_point until) {
    std::unique_lock lock(mutex_);
    if (ended_.wait_until(lock, until, [this] { return done_; })) return;
    const int code = expired_();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // The command's thread is still inside the library; ending the process
    // is the only way out, and no destructor may wait for that thread.
    std::_Exit(code);
}

}  // namespace korvel::ctl
