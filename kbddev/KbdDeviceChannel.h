#pragma once
// The one channel per process between Kelvane's clients and the keyboard's
// filter driver: load/unload, the command requests, and the two poll threads
// that hand what the driver returns to the client's callbacks.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Clock.h"
#include "KbdDeviceIo.h"
#include "KbdPacket.h"
#include "Kelvane.h"

namespace korvel {

// The clients' callbacks, as the public header gives them.
using KbdInputCallback = KelvaneInputCallback;
using KbdExCallback = KelvaneExCallback;
static_assert(kKbdMaxDataBytes == KELVANE_MAX_DATA_BYTES);
static_assert(kKbdExtendedReplySize == KELVANE_EX_BUFFER_BYTES);

class KbdDeviceChannel {
public:
    static constexpr Clock::Duration kPollPeriod{20};
    static constexpr Clock::Duration kUnloadWait{3000};

    // `onUnloadTimeout` runs on the unloading thread when the poll threads have
    // not ended within kUnloadWait.
    KbdDeviceChannel(KbdDeviceIo& io, Clock& clock, std::function<void()> onUnloadTimeout);
    KbdDeviceChannel(const KbdDeviceChannel&) = delete;
    KbdDeviceChannel& operator=(const KbdDeviceChannel&) = delete;
    // Unloads, then waits for poll threads that an unload gave up on.
    virtual ~KbdDeviceChannel();

    // The exported calls; 1 for success, 0 for failure.
    int LoadDriver(KbdInputCallback inputCallback);
    int LoadDriverEx(KbdInputCallback inputCallback, KbdExCallback exCallback);
    int UnloadDriver();
    int ResetDevice();
    int SendDataBytes(const std::uint8_t* data, std::int32_t length);
    int BlockKBDInput(std::int32_t flag);
    int MonitorKBDInput(std::int32_t flag);

private:
    struct PollThread;
    enum class PollKind { Input, Extended };

    int Send(KbdCommand command, std::span<const std::uint8_t> data = {});
    bool OpenFirstInterface();
    bool StartPollThread(PollKind kind, std::unique_ptr<PollThread>& slot);
    void PollLoop(PollKind kind, std::uint32_t session, std::atomic<bool>& ended);
    // The bytes a successful poll returned; 0 when it failed.
    std::size_t RequestPoll(KbdCommand command, std::span<std::uint8_t> reply);
    void PollInput(std::uint32_t session);
    void PollExtended(std::uint32_t session);
    bool IsCurrent(std::uint32_t session) const { return session_.load() == session; }
    bool WaitForPollThreads();
    void JoinEndedAbandonedThreads();

    KbdDeviceIo& io_;
    Clock& clock_;
    std::function<void()> onUnloadTimeout_;

    // Nonzero while loaded: the number of the current load. It is at once the
    // loaded flag and the flag the poll threads run on; a poll thread of an
    // earlier load sees a different number, so it neither polls nor calls back.
    std::atomic<std::uint32_t> session_{0};
    std::uint32_t lastSession_ = 0;
    std::atomic<KbdDeviceHandle> device_{kNoKbdDevice};
    std::atomic<KbdInputCallback> inputCallback_{nullptr};
    std::atomic<KbdExCallback> exCallback_{nullptr};

    std::unique_ptr<PollThread> inputPoll_;
    std::unique_ptr<PollThread> extendedPoll_;
    // Poll threads that did not end within the unload wait; joined once they end.
    std::vector<std::unique_ptr<PollThread>> abandoned_;
};

}  // namespace korvel
