#pragma once
// The limit on the device work of one command (--time-limit): a device or
// library that stops answering must not hold korvelctl, and the engine that
// waits for it, for ever. A call into the library cannot be called off, so at
// the limit the command says so and korvelctl ends at once, leaving the
// device as a kill would (the next apply repairs a partial write).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "Command.h"

namespace korvel::ctl {

inline constexpr OptionRule kTimeLimitOption{"--time-limit"};
inline constexpr std::chrono::seconds kDefaultDeviceTimeLimit{300};

// The limit of --time-limit (whole seconds, at least 1), or the default;
// nullopt after printing why it cannot be read.
std::optional<std::chrono::seconds> DeviceTimeLimitOption(const CommandContext& context);

// "the device did not answer within 300 s (--time-limit)".
std::string DeviceTimeLimitText(std::chrono::seconds limit);

class DeviceTimeLimit {
public:
    // Watches the scope: when it has not ended within `limit`, `expired` runs
    // on the watch's thread (it prints the command's failure and gives its
    // exit code), the output is flushed and the process ends with that code.
    DeviceTimeLimit(std::chrono::seconds limit, std::function<int()> expired);
    ~DeviceTimeLimit();
    DeviceTimeLimit(const DeviceTimeLimit&) = delete;
    DeviceTimeLimit& operator=(const DeviceTimeLimit&) = delete;

private:
    void Watch(std::chrono::steady_clock::time_point until);

    std::function<int()> expired_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watch_;
};

}  // namespace korvel::ctl
