#include "KbdDeviceChannel.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

namespace korvel {
namespace {

// ERROR_SEM_TIMEOUT: the keyboard stack reports it for requests that the
// filter driver has taken, so it counts as success.
constexpr std::uint32_t kSemaphoreTimeoutError = 121;

// How often the unload wait looks whether the poll threads have ended.
constexpr Clock::Duration kUnloadWaitSlice{1};

bool Succeeded(const KbdControlResult& result) {
    return result.succeeded || result.systemError == kSemaphoreTimeoutError;
}

// Bytes the driver says it returned, never more than the buffer holds.
std::size_t ReturnedBytes(const KbdControlResult& result, std::size_t bufferSize) {
    return std::min<std::size_t>(result.bytesReturned, bufferSize);
}

}  // namespace

struct KbdDeviceChannel::PollThread {
    std::atomic<bool> ended{false};  // set by the thread as its last act
    std::thread thread;
};

KbdDeviceChannel::KbdDeviceChannel(KbdDeviceIo& io, Clock& clock, std::function<void()> onUnloadTimeout)
    : io_(io), clock_(clock), onUnloadTimeout_(std::move(onUnloadTimeout)) {}

KbdDeviceChannel::~KbdDeviceChannel() {
    UnloadDriver();
    for (auto& poll : abandoned_) poll->thread.join();
}

int KbdDeviceChannel::LoadDriver(KbdInputCallback inputCallback) {
    if (session_.load() != 0) return 0;
    JoinEndedAbandonedThreads();
    inputCallback_.store(inputCallback);
    if (!OpenFirstInterface()) return 0;

    Send(KBD_CMD_RESET);  // the driver starts each client from a clean state; its answer does not matter

    if (++lastSession_ == 0) ++lastSession_;
    session_.store(lastSession_);
    if (!StartPollThread(PollKind::Input, inputPoll_)) {
        UnloadDriver();
        return 0;
    }
    return 1;
}

int KbdDeviceChannel::LoadDriverEx(KbdInputCallback inputCallback, KbdExCallback exCallback) {
    if (LoadDriver(inputCallback) == 0) {
        // Also when already loaded: the running extended poll then delivers nothing.
        exCallback_.store(nullptr);
        return 0;
    }
    exCallback_.store(exCallback);
    if (!StartPollThread(PollKind::Extended, extendedPoll_)) {
        UnloadDriver();
        return 0;
    }
    return 1;
}

int KbdDeviceChannel::UnloadDriver() {
    if (session_.load() == 0) return 0;
    inputCallback_.store(nullptr);
    exCallback_.store(nullptr);
    session_.store(0);

    if (!WaitForPollThreads() && onUnloadTimeout_) {
        onUnloadTimeout_();
    }
    for (auto* slot : {&inputPoll_, &extendedPoll_}) {
        if (!*slot) continue;
        if ((*slot)->ended.load()) {
            (*slot)->thread.join();
        } else {
            abandoned_.push_back(std::move(*slot));
        }
        slot->reset();
    }

    io_.ReleaseInterfaces();
    const KbdDeviceHandle device = device_.exchange(kNoKbdDevice);
    return device == kNoKbdDevice ? 0 : io_.Close(device);
}

int KbdDeviceChannel::ResetDevice() { return Send(KBD_CMD_RESET); }

int KbdDeviceChannel::SendDataBytes(const std::uint8_t* data, std::int32_t length) {
    // The header and the data must fit one packet; a short packet is never sent instead.
    if (length < 0 || static_cast<std::size_t>(length) > kKbdMaxDataBytes) return 0;
    if (data == nullptr && length > 0) return 0;
    return Send(KBD_CMD_SEND_DATA, {data, static_cast<std::size_t>(length)});
}

int KbdDeviceChannel::BlockKBDInput(std::int32_t flag) {
    return Send(flag != 0 ? KBD_CMD_BLOCK_ON : KBD_CMD_BLOCK_OFF);
}

int KbdDeviceChannel::MonitorKBDInput(std::int32_t flag) {
    return Send(flag != 0 ? KBD_CMD_MONITOR_ON : KBD_CMD_MONITOR_OFF);
}

int KbdDeviceChannel::Send(KbdCommand command, std::span<const std::uint8_t> data) {
    const KbdDeviceHandle device = device_.load();
    if (device == kNoKbdDevice) return 0;
    const std::vector<std::uint8_t> packet = BuildKbdPacket(command, data);
    std::array<std::uint8_t, kKbdPacketSize> reply{};
    return Succeeded(io_.Control(device, packet, reply)) ? 1 : 0;
}

bool KbdDeviceChannel::OpenFirstInterface() {
    if (io_.EnumerateInterfaces() <= 0) {
        io_.ReleaseInterfaces();
        return false;
    }
    // With several keyboards present the first interface of the list is the one.
    const KbdDeviceHandle device = io_.OpenInterface(0);
    if (device == kNoKbdDevice) {
        io_.ReleaseInterfaces();
        return false;
    }
    device_.store(device);
    return true;
}

bool KbdDeviceChannel::StartPollThread(PollKind kind, std::unique_ptr<PollThread>& slot) {
    auto poll = std::make_unique<PollThread>();
    try {
        poll->thread = std::thread(&KbdDeviceChannel::PollLoop, this, kind, session_.load(), std::ref(poll->ended));
    } catch (const std::system_error&) {
        return false;  // no thread could be made; the caller unloads
    }
    slot = std::move(poll);
    return true;
}

void KbdDeviceChannel::PollLoop(PollKind kind, std::uint32_t session, std::atomic<bool>& ended) {
    while (IsCurrent(session)) {
        if (kind == PollKind::Input) {
            PollInput(session);
        } else {
            PollExtended(session);
        }
        clock_.SleepFor(kPollPeriod);
    }
    ended.store(true);
}

std::size_t KbdDeviceChannel::RequestPoll(KbdCommand command, std::span<std::uint8_t> reply) {
    const KbdControlResult result = io_.Control(device_.load(), BuildKbdPollPacket(command), reply);
    return Succeeded(result) ? ReturnedBytes(result, reply.size()) : 0;
}

void KbdDeviceChannel::PollInput(std::uint32_t session) {
    std::array<std::uint8_t, kKbdPacketSize> reply{};
    const std::size_t count = RequestPoll(KBD_CMD_READ_INPUT, reply);
    const KbdInputCallback callback = inputCallback_.load();
    if (callback == nullptr) return;
    for (std::size_t i = 0; i < count; ++i) {
        // Checked before every call: once UnloadDriver has begun, no byte goes out.
        if (!IsCurrent(session)) return;
        callback(reply[i], 0);
    }
}

void KbdDeviceChannel::PollExtended(std::uint32_t session) {
    std::array<std::uint8_t, kKbdExtendedReplySize> reply{};
    const std::size_t count = RequestPoll(KBD_CMD_READ_EX, reply);
    if (count == 0) return;
    std::fill(reply.begin() + static_cast<std::ptrdiff_t>(count), reply.end(), std::uint8_t{0});
    const KbdExCallback callback = exCallback_.load();
    if (callback == nullptr || !IsCurrent(session)) return;
    callback(reply.data(), 0);
}

bool KbdDeviceChannel::WaitForPollThreads() {
    const auto allEnded = [this] {
        return (!inputPoll_ || inputPoll_->ended.load()) && (!extendedPoll_ || extendedPoll_->ended.load());
    };
    const Clock::TimePoint deadline = clock_.Now() + kUnloadWait;
    while (!allEnded()) {
        if (clock_.Now() >= deadline) return false;
        clock_.SleepFor(kUnloadWaitSlice);
    }
    return true;
}

void KbdDeviceChannel::JoinEndedAbandonedThreads() {
    std::erase_if(abandoned_, [](const std::unique_ptr<PollThread>& poll) {
        if (!poll->ended.load()) return false;
        poll->thread.join();
        return true;
    });
}

}  // namespace korvel
