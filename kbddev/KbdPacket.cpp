/*
 * Builds the request packets: commands with data at their exact length, poll requests at the fixed
 * packet size.
 */
#include "KbdPacket.h"

#include <algorithm>

namespace korvel {

std::vector<std::uint8_t> BuildKbdPacket(KbdCommand command, std::span<const std::uint8_t> data) {
    // Zero-filled, which leaves header byte 3 at 0.
    std::vector<std::uint8_t> packet(kKbdPacketHeaderSize + data.size(), 0);
    packet[0] = 0xFF;
    packet[1] = 0xFF;
    packet[2] = command;
    std::copy(data.begin(), data.end(), packet.begin() + kKbdPacketHeaderSize);
    return packet;
}

std::vector<std::uint8_t> BuildKbdPollPacket(KbdCommand command) {
    std::vector<std::uint8_t> packet = BuildKbdPacket(command);
    packet.resize(kKbdPacketSize, 0);
    return packet;
}

}  // namespace korvel
