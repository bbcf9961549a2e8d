/*
 * Plays the device side of the protocol on a DeviceState held in memory. Exchange takes one
 * packet, picks a handler by the group in byte 1, and the handler picks the command by byte 2.
 * Handlers check a packet before they touch the state, and set modified_ when they write to it.
 * One command spans two packets: MSR_SELECT_ITEM leaves its item number in selectedMsrItem_, and
 * the next packet is then taken as that item's raw data.
 */
#include "SimulatedDevice.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace korvel::sim {

namespace {

namespace p = protocol;

// The device acknowledges commands whose answer carries nothing else.
constexpr std::uint8_t ACK = 0xFA;
// The identify answer: the family mark and the protocol revision.
constexpr std::uint8_t IDENTITY[] = {'Q', 'E', 'M', 'P', 0x01};

// The high byte comes first: 0x12 0x40 is address 0x1240. Callers must have checked the packet's
// length before.
int AddressOf(std::span<const std::uint8_t> packet) { return packet[3] << 8 | packet[4]; }

void Acknowledge(std::vector<std::uint8_t>& answer) { answer.assign(1, ACK); }

}  // namespace

SimulatedDevice::SimulatedDevice(std::string firmwareVersion) : firmwareVersion_(std::move(firmwareVersion)) {}

DeviceResult SimulatedDevice::Exchange(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer) {
    answer.clear();
    // Has to come before the packet checks, since item data carries no start byte or group. It
    // also leaves `answer` empty, so a stored item is not acknowledged.
    if (selectedMsrItem_ != 0) {
        return StoreMsrItem(packet);
    }
    // Only a minimum, because some packets are longer than a plain command. It lets the handlers
    // read the command byte; each then checks the length it needs.
    if (packet.size() < p::COMMAND_LENGTH || packet[0] != p::PACKET_START) {
        return DR_INVALID_DATA;
    }
    switch (packet[1]) {
    case p::GROUP_SYSTEM: return SystemCommand(packet, answer);
    case p::GROUP_MSR: return MsrCommand(packet, answer);
    case p::GROUP_MEMORY: return MemoryCommand(packet, answer);
    case p::GROUP_WRITE: {
        // WriteBlock does not see the answer, so the acknowledgement is added here, and only for a
        // block that was stored.
        const DeviceResult result = WriteBlock(packet);
        if (result == DR_SUCCESS) Acknowledge(answer);
        return result;
    }
    case p::GROUP_LANGUAGE:
        if (packet.size() != p::COMMAND_LENGTH || packet[2] != p::LANGUAGE_SET || packet[3] > p::MAX_LANGUAGE) {
            return DR_INVALID_DATA;
        }
        // Setting the language already in use does not count as a change, and |= keeps a change
        // noted earlier.
        modified_ |= state_.language != packet[3];
        state_.language = packet[3];
        Acknowledge(answer);
        return DR_SUCCESS;
    default: return DR_INVALID_DATA;
    }
}

DeviceResult SimulatedDevice::SystemCommand(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer) {
    if (packet.size() != p::COMMAND_LENGTH) return DR_INVALID_DATA;
    switch (packet[2]) {
    case p::SYSTEM_VERSION:
        answer.assign(firmwareVersion_.begin(), firmwareVersion_.end());
        // The text is sent with a closing zero byte, so version "1.2" makes a 4-byte answer.
        answer.push_back(0);
        return DR_SUCCESS;
    case p::SYSTEM_IDENTIFY: answer.assign(std::begin(IDENTITY), std::end(IDENTITY)); return DR_SUCCESS;
    case p::SYSTEM_READER_SETTINGS:
        // Byte 3 must be 1; the two settings themselves follow in bytes 4 and 5.
        if (packet[3] != 1) return DR_INVALID_DATA;
        state_.readerSettings = {packet[4], packet[5]};
        modified_ = true;
        Acknowledge(answer);
        return DR_SUCCESS;
    case p::SYSTEM_CLOSE: Acknowledge(answer); return DR_SUCCESS;
    default: return DR_INVALID_DATA;
    }
}

DeviceResult SimulatedDevice::MsrCommand(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer) {
    switch (packet[2]) {
    case p::MSR_WRITE_LIMITS:
        if (packet.size() != p::MSR_LIMITS_PACKET_LENGTH) return DR_INVALID_DATA;
        // The copy takes everything after the command part, so the exact length check above is
        // what limits it to the size of msrDataLimits.
        std::copy(packet.begin() + p::COMMAND_LENGTH, packet.end(), state_.msrDataLimits.begin());
        modified_ = true;
        Acknowledge(answer);
        return DR_SUCCESS;
    case p::MSR_READ_LIMITS:
        if (packet.size() != p::COMMAND_LENGTH) return DR_INVALID_DATA;
        answer.assign(state_.msrDataLimits.begin(), state_.msrDataLimits.end());
        return DR_SUCCESS;
    case p::MSR_SELECT_ITEM:
        if (packet.size() != p::COMMAND_LENGTH || packet[3] < 1 || packet[3] > 2 * p::MSR_TRACKS) {
            return DR_INVALID_DATA;
        }
        // Never 0 here, because the range check starts at 1. Exchange relies on that, as 0 means
        // that no item is pending.
        selectedMsrItem_ = packet[3];
        Acknowledge(answer);
        return DR_SUCCESS;
    default: return DR_INVALID_DATA;
    }
}

// Items 1..3 are the prefixes of tracks 1..3, items 4..6 their suffixes; each
// fills the start of its 32-byte block and clears the rest of it.
DeviceResult SimulatedDevice::StoreMsrItem(std::span<const std::uint8_t> packet) {
    // Resets the selection before the length check, so a packet of the wrong length ends it as
    // well and the next packet is read as a command again.
    const int item = std::exchange(selectedMsrItem_, 0);
    if (packet.size() != p::MSR_ITEM_LENGTH) return DR_INVALID_DATA;
    // Track numbers count from 0 here. Item 5 gives (5 - 1) % 3 = 1, and being above 3 it is the
    // suffix of track 2.
    const int track = (item - 1) % p::MSR_TRACKS;
    const int address = item <= p::MSR_TRACKS ? p::MsrPrefixAddress(track) : p::MsrSuffixAddress(track);
    auto block = state_.memory.begin() + address;
    std::fill(block, block + p::MSR_BLOCK_SIZE, std::uint8_t{0});
    std::copy(packet.begin(), packet.end(), block);
    modified_ = true;
    return DR_SUCCESS;
}

DeviceResult SimulatedDevice::MemoryCommand(std::span<const std::uint8_t> packet, std::vector<std::uint8_t>& answer) {
    if (packet.size() != p::COMMAND_LENGTH) return DR_INVALID_DATA;
    switch (packet[2]) {
    case p::MEMORY_READ: {
        const int address = AddressOf(packet);
        const int length = packet[5];
        // Address and length are ints, so their sum cannot wrap. A read may end exactly at the
        // last byte of memory.
        if (length < 1 || length > p::MAX_READ_LENGTH || address + length > p::MEMORY_SIZE) {
            return DR_INVALID_DATA;
        }
        answer.assign(state_.memory.begin() + address, state_.memory.begin() + address + length);
        return DR_SUCCESS;
    }
    case p::MEMORY_USED_LENGTHS: {
        const int slot = packet[3];
        if (slot >= p::SLOTS_PER_LAYER) return DR_INVALID_DATA;
        // The channel asks for m + 2 bytes when the directory says m.
        for (const std::uint8_t written : state_.writtenLengths[slot]) {
            // A written length of 10 is reported as 8, and lengths of 0, 1 or 2 as 0, which keeps
            // the subtraction from wrapping. The answer has one byte for each layer, in layer
            // order.
            answer.push_back(written > 2 ? static_cast<std::uint8_t>(written - 2) : std::uint8_t{0});
        }
        return DR_SUCCESS;
    }
    case p::MEMORY_ERASE: {
        if (packet[3] % 2 != 0) return DR_INVALID_DATA;  // 512-byte units only
        // Byte 3 is the high byte of the address, so an even value gives a multiple of 512: 6
        // becomes 1536.
        Erase(packet[3] << 8, p::ERASE_UNIT);
        Acknowledge(answer);
        return DR_SUCCESS;
    }
    case p::MEMORY_ERASE_MSR: {
        Erase(p::MSR_BASE, p::ERASE_UNIT);
        Acknowledge(answer);
        return DR_SUCCESS;
    }
    case p::MEMORY_CLOSE:
    case p::MEMORY_POST_WRITE: Acknowledge(answer); return DR_SUCCESS;
    default: return DR_INVALID_DATA;
    }
}

DeviceResult SimulatedDevice::WriteBlock(std::span<const std::uint8_t> packet) {
    if (packet.size() < p::WRITE_HEADER_LENGTH || packet[2] != p::WRITE_BLOCK) return DR_INVALID_DATA;
    const int address = AddressOf(packet);
    const int length = packet[5];
    // The extra 1 is the checksum byte after the data. The length must match exactly, so that
    // packet.back() below is that byte.
    if (length < 1 || length > p::MAX_WRITE_DATA ||
        packet.size() != static_cast<std::size_t>(p::WRITE_HEADER_LENGTH + length + 1)) {
        return DR_INVALID_DATA;
    }
    // A block never crosses the 32-byte unit it starts in.
    if (address % p::SLOT_SIZE + length > p::SLOT_SIZE) return DR_INVALID_DATA;
    const auto data = packet.subspan(p::WRITE_HEADER_LENGTH, static_cast<std::size_t>(length));
    const auto sum = std::accumulate(data.begin(), data.end(), 0u);
    // The checksum is the low 8 bits of the sum: data F0 20 adds up to 0x110 and needs the
    // checksum 0x10.
    if (static_cast<std::uint8_t>(sum) != packet.back()) return DR_INVALID_DATA;

    std::copy(data.begin(), data.end(), state_.memory.begin() + address);
    // The start of the layer after the last one, which is where the slot area ends.
    const int slotAreaEnd = p::SlotAddress(p::LAYERS, 0);
    // Only a block that begins at the start of a slot sets its directory entry. A write further
    // inside a slot changes the memory and leaves the recorded length as it was.
    if (address >= p::SLOT_AREA_BASE && address < slotAreaEnd && address % p::SLOT_SIZE == 0) {
        const int offset = address - p::SLOT_AREA_BASE;
        // The remainder within a layer gives the slot and the quotient gives the layer. The slot
        // is the first index, as in the directory answer.
        state_.writtenLengths[(offset % p::LAYER_STRIDE) / p::SLOT_SIZE][offset / p::LAYER_STRIDE] =
            static_cast<std::uint8_t>(length);
    }
    modified_ = true;
    return DR_SUCCESS;
}

// Fills the range with the erased value and keeps the directory in step with it. The range must
// lie within the memory, as nothing is checked here.
void SimulatedDevice::Erase(int address, int length) {
    std::fill_n(state_.memory.begin() + address, length, ERASED_BYTE);
    for (int layer = 0; layer < p::LAYERS; ++layer) {
        for (int slot = 0; slot < p::SLOTS_PER_LAYER; ++slot) {
            const int slotAddress = p::SlotAddress(layer, slot);
            // A slot belongs to the range when its first byte does; the end address is excluded,
            // so the slot starting right after the range keeps its length.
            if (slotAddress >= address && slotAddress < address + length) {
                state_.writtenLengths[slot][layer] = 0;
            }
        }
    }
    modified_ = true;
}

}  // namespace korvel::sim
