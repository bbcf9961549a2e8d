#pragma once
// A scripted keyboard filter driver behind KbdDeviceIo: a number of present
// interfaces, replies queued per command (an idle success with no bytes when
// none is queued), and a record of everything the channel asked of it.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "KbdDeviceIo.h"
#include "KbdPacket.h"

namespace korvel {

struct FakeKbdReply {
    bool succeeded = true;
    std::uint32_t systemError = 0;
    std::vector<std::uint8_t> bytes;
};

struct FakeKbdRequest {
    KbdDeviceHandle device = kNoKbdDevice;
    std::vector<std::uint8_t> input;
    std::size_t outputSize = 0;
};

class FakeKbdDriver final : public KbdDeviceIo {
public:
    void SetInterfaceCount(int count);
    void SetOpenFails(bool fails);
    void QueueReply(KbdCommand command, FakeKbdReply reply);

    std::vector<FakeKbdRequest> Requests() const;
    std::vector<FakeKbdRequest> RequestsFor(KbdCommand command) const;
    std::size_t CountOf(KbdCommand command) const;
    std::size_t PendingReplies(KbdCommand command) const;
    std::vector<int> OpenedInterfaces() const;
    int Enumerations() const;
    bool HoldsInterfaceList() const;
    bool IsOpen(KbdDeviceHandle device) const;
    // Requests on a handle that was never opened or already closed.
    int RequestsOnClosedDevice() const;

    int EnumerateInterfaces() override;
    void ReleaseInterfaces() override;
    KbdDeviceHandle OpenInterface(int index) override;
    KbdControlResult Control(KbdDeviceHandle device, std::span<const std::uint8_t> input,
                             std::span<std::uint8_t> output) override;
    int Close(KbdDeviceHandle device) override;

private:
    static constexpr std::uint32_t kInvalidHandleError = 6;

    mutable std::mutex mutex_;
    int interfaceCount_ = 1;
    bool openFails_ = false;
    bool holdsList_ = false;
    int enumerations_ = 0;
    KbdDeviceHandle lastHandle_ = 0x100;
    std::vector<KbdDeviceHandle> open_;
    std::vector<int> opened_;
    std::map<std::uint8_t, std::deque<FakeKbdReply>> replies_;
    std::vector<FakeKbdRequest> requests_;
    int requestsOnClosedDevice_ = 0;
};

}  // namespace korvel
