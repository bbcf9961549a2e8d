#pragma once
// The control-request packet that the keyboard's filter driver understands:
// 0xFF 0xFF (the unit id of a standard indicator request, which marks ours),
// the command, 0, then the data bytes of KBD_CMD_SEND_DATA.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvel {

enum KbdCommand : std::uint8_t {
    KBD_CMD_RESET = 0,
    KBD_CMD_BLOCK_ON = 1,
    KBD_CMD_BLOCK_OFF = 2,
    KBD_CMD_MONITOR_ON = 3,
    KBD_CMD_MONITOR_OFF = 4,
    KBD_CMD_SEND_DATA = 5,
    KBD_CMD_READ_INPUT = 6,
    KBD_CMD_READ_EX = 7,
};

inline constexpr std::size_t kKbdPacketHeaderSize = 4;
// Poll requests and every reply buffer except the extended poll's are this long.
inline constexpr std::size_t kKbdPacketSize = 400;
inline constexpr std::size_t kKbdMaxDataBytes = kKbdPacketSize - kKbdPacketHeaderSize;
inline constexpr std::size_t kKbdExtendedReplySize = 616;

// A control request as the driver reads it, byte for byte on either
// architecture: only bytes, so no alignment can move a field.
struct KbdControlRequest {
    std::uint8_t unitId[2];  // 0xFF 0xFF
    std::uint8_t command;    // a KbdCommand
    std::uint8_t reserved;   // 0
    std::uint8_t data[kKbdMaxDataBytes];
};
static_assert(sizeof(KbdControlRequest) == kKbdPacketSize);
static_assert(offsetof(KbdControlRequest, unitId) == 0);
static_assert(offsetof(KbdControlRequest, command) == 2);
static_assert(offsetof(KbdControlRequest, reserved) == 3);
static_assert(offsetof(KbdControlRequest, data) == kKbdPacketHeaderSize);

// The header followed by `data`; the caller keeps `data` within kKbdMaxDataBytes.
std::vector<std::uint8_t> BuildKbdPacket(KbdCommand command, std::span<const std::uint8_t> data = {});

// A poll request: the header padded with zeros to the full packet size.
std::vector<std::uint8_t> BuildKbdPollPacket(KbdCommand command);

}  // namespace korvel
