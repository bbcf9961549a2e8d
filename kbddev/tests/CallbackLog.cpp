#include "CallbackLog.h"

namespace korvel {

void CallbackLog::Clear(std::thread::id loaderThread) {
    std::lock_guard lock(mutex_);
    loaderThread_ = loaderThread;
    deliveries_.clear();
    misplaced_ = 0;
}

void CallbackLog::Record(std::vector<std::uint8_t> delivery, std::int32_t reserved) {
    std::lock_guard lock(mutex_);
    if (reserved != 0 || std::this_thread::get_id() == loaderThread_) ++misplaced_;
    deliveries_.push_back(std::move(delivery));
}

std::vector<std::vector<std::uint8_t>> CallbackLog::Deliveries() const {
    std::lock_guard lock(mutex_);
    return deliveries_;
}

std::vector<std::uint8_t> CallbackLog::Bytes() const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> bytes;
    for (const auto& delivery : deliveries_) bytes.insert(bytes.end(), delivery.begin(), delivery.end());
    return bytes;
}

std::size_t CallbackLog::Count() const {
    std::lock_guard lock(mutex_);
    return deliveries_.size();
}

int CallbackLog::Misplaced() const {
    std::lock_guard lock(mutex_);
    return misplaced_;
}

void CallbackGate::Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
}

void CallbackGate::Open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

void CallbackGate::WaitUntilOpen() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
}

std::int32_t KELVANE_CALL RecordStuckInput(std::int32_t byte, std::int32_t reserved) {
    gInputLogs[0].Record({static_cast<std::uint8_t>(byte)}, reserved);
    gStuckCallbackGate.WaitUntilOpen();
    return 0;
}

std::int32_t KELVANE_CALL RecordEx(std::uint8_t* buffer, std::int32_t reserved) {
    gExLog.Record({buffer, buffer + kKbdExtendedReplySize}, reserved);
    return 0;
}

}  // namespace korvel
