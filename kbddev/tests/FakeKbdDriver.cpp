#include "FakeKbdDriver.h"

#include <algorithm>

namespace korvel {

void FakeKbdDriver::SetInterfaceCount(int count) {
    std::lock_guard lock(mutex_);
    interfaceCount_ = count;
}

void FakeKbdDriver::SetOpenFails(bool fails) {
    std::lock_guard lock(mutex_);
    openFails_ = fails;
}

void FakeKbdDriver::QueueReply(KbdCommand command, FakeKbdReply reply) {
    std::lock_guard lock(mutex_);
    replies_[command].push_back(std::move(reply));
}

std::vector<FakeKbdRequest> FakeKbdDriver::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<FakeKbdRequest> FakeKbdDriver::RequestsFor(KbdCommand command) const {
    std::lock_guard lock(mutex_);
    std::vector<FakeKbdRequest> matching;
    std::copy_if(
        requests_.begin(), requests_.end(), std::back_inserter(matching),
        [command](const FakeKbdRequest& request) { return request.input.size() > 2 && request.input[2] == command; });
    return matching;
}

std::size_t FakeKbdDriver::CountOf(KbdCommand command) const { return RequestsFor(command).size(); }

std::size_t FakeKbdDriver::PendingReplies(KbdCommand command) const {
    std::lock_guard lock(mutex_);
    const auto found = replies_.find(command);
    return found == replies_.end() ? 0 : found->second.size();
}

std::vector<int> FakeKbdDriver::OpenedInterfaces() const {
    std::lock_guard lock(mutex_);
    return opened_;
}

int FakeKbdDriver::Enumerations() const {
    std::lock_guard lock(mutex_);
    return enumerations_;
}

bool FakeKbdDriver::HoldsInterfaceList() const {
    std::lock_guard lock(mutex_);
    return holdsList_;
}

bool FakeKbdDriver::IsOpen(KbdDeviceHandle device) const {
    std::lock_guard lock(mutex_);
    return std::find(open_.begin(), open_.end(), device) != open_.end();
}

int FakeKbdDriver::RequestsOnClosedDevice() const {
    std::lock_guard lock(mutex_);
    return requestsOnClosedDevice_;
}

int FakeKbdDriver::EnumerateInterfaces() {
    std::lock_guard lock(mutex_);
    ++enumerations_;
    holdsList_ = true;
    return interfaceCount_;
}

void FakeKbdDriver::ReleaseInterfaces() {
    std::lock_guard lock(mutex_);
    holdsList_ = false;
}

KbdDeviceHandle FakeKbdDriver::OpenInterface(int index) {
    std::lock_guard lock(mutex_);
    if (!holdsList_ || index < 0 || index >= interfaceCount_ || openFails_) return kNoKbdDevice;
    opened_.push_back(index);
    open_.push_back(++lastHandle_);
    return lastHandle_;
}

KbdControlResult FakeKbdDriver::Control(KbdDeviceHandle device, std::span<const std::uint8_t> input,
                                        std::span<std::uint8_t> output) {
    std::lock_guard lock(mutex_);
    requests_.push_back({device, {input.begin(), input.end()}, output.size()});
    if (std::find(open_.begin(), open_.end(), device) == open_.end()) {
        ++requestsOnClosedDevice_;
        return {false, kInvalidHandleError, 0};
    }
    auto& queue = replies_[input.size() > 2 ? input[2] : 0xFF];
    if (queue.empty()) return {true, 0, 0};
    FakeKbdReply reply = std::move(queue.front());
    queue.pop_front();
    const std::size_t count = std::min(reply.bytes.size(), output.size());
    std::copy_n(reply.bytes.begin(), count, output.begin());
    return {reply.succeeded, reply.systemError, static_cast<std::uint32_t>(count)};
}

int FakeKbdDriver::Close(KbdDeviceHandle device) {
    std::lock_guard lock(mutex_);
    const auto found = std::find(open_.begin(), open_.end(), device);
    if (found == open_.end()) return 0;
    open_.erase(found);
    return 1;
}

}  // namespace korvel
