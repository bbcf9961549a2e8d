#include "KbdPacket.h"

#include <algorithm>

namespace korvel {

std::vector<std::uint8_t> BuildKbdPacket(KbdCommand command, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> packet(offsetof(KbdControlRequest, data) + data.size(), 0);
    packet[offsetof(KbdControlRequest, unitId)] = 0xFF;
    packet[offsetof(KbdControlRequest, unitId) + 1] = 0xFF;
    packet[offsetof(KbdControlRequest, command)] = command;
    std::copy(data.begin(), data.end(), packet.begin() + offsetof(KbdControlRequest, data));
    return packet;
}

std::vector<std::uint8_t> BuildKbdPollPacket(KbdCommand command) {
    std::vector<std::uint8_t> packet = BuildKbdPacket(command);
    packet.resize(kKbdPacketSize, 0);
    return packet;
}

}  // namespace korvel
