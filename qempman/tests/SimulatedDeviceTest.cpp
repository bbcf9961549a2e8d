#include "SimulatedDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace korvel::sim {
namespace {

namespace p = protocol;
using Bytes = std::vector<std::uint8_t>;

// The address goes in high byte first, then the data length, the data and the sum of the data
// bytes cut to 8 bits. Data 1, 2, 3 thus ends with a 6. The header is not part of the sum.
Bytes WritePacket(int address, const Bytes& data) {
    Bytes packet(p::WRITE_HEADER_LENGTH + data.size() + 1);
    packet[0] = p::PACKET_START;
    packet[1] = p::GROUP_WRITE;
    packet[2] = p::WRITE_BLOCK;
    packet[3] = static_cast<std::uint8_t>(address >> 8);
    packet[4] = static_cast<std::uint8_t>(address);
    packet[5] = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), packet.begin() + p::WRITE_HEADER_LENGTH);
    packet.back() = static_cast<std::uint8_t>(std::accumulate(data.begin(), data.end(), 0u));
    return packet;
}

Bytes Command(std::uint8_t group, std::uint8_t code, std::uint8_t a = 0, std::uint8_t b = 0, std::uint8_t c = 0) {
    const auto command = p::MakeCommand(group, code, a, b, c);
    return Bytes(command.begin(), command.end());
}

class SimulatedDeviceTest : public ::testing::Test {
protected:
    // The answer buffer is reused from packet to packet, so a check on it concerns the packet sent
    // last.
    DeviceResult Send(const Bytes& packet) { return device.Exchange(packet, answer); }

    SimulatedDevice device{"VER=1.0"};
    Bytes answer;
};

TEST_F(SimulatedDeviceTest, WrittenRecordReadsBackWithTheDirectoryTwoShort) {
    const Bytes record{0x01, 0x00, 0x04, 0x05, 0x00};
    ASSERT_EQ(Send(WritePacket(p::SlotAddress(2, 17), record)), DR_SUCCESS);

    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_USED_LENGTHS, 17)), DR_SUCCESS);
    // One length comes back per layer for slot 17. The record has 5 bytes and is reported as 3, in
    // the place of layer 2.
    EXPECT_EQ(answer, (Bytes{0, 0, 3, 0}));
    // The address is spelled out to check SlotAddress as well: 0xA000 + 2 * 0x1000 + 17 * 0x20 =
    // 0xC220. The reader adds back the 2 bytes that the directory leaves out.
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xC2, 0x20, 3 + 2)), DR_SUCCESS);
    EXPECT_EQ(answer, record);
}

TEST_F(SimulatedDeviceTest, EraseClearsMemoryAndDirectoryOfItsUnitOnly) {
    // Slots are 32 bytes long, so a 512-byte erase unit holds 16 of them. Slot 15 at 0xA1E0 is the
    // last inside the unit at 0xA000, and slot 16 at 0xA200 is the first outside it.
    ASSERT_EQ(Send(WritePacket(p::SlotAddress(0, 15), Bytes(32, 7))), DR_SUCCESS);
    ASSERT_EQ(Send(WritePacket(p::SlotAddress(0, 16), Bytes(4, 7))), DR_SUCCESS);
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_ERASE, 0xA0)), DR_SUCCESS);

    // The table is indexed by slot and then layer, the reverse of SlotAddress. It keeps the full
    // written length, here 4, and not the shortened one.
    EXPECT_EQ(device.State().writtenLengths[15][0], 0);
    EXPECT_EQ(device.State().writtenLengths[16][0], 4);
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xA1, 0xE0, 32)), DR_SUCCESS);
    EXPECT_EQ(answer, Bytes(32, ERASED_BYTE));
}

TEST_F(SimulatedDeviceTest, FreshDeviceReadsErased) {
    // 128 bytes is the longest read that is accepted and slot 127 the last one; the test of bad
    // packets tries 129 and 128.
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_READ, 0x9E, 0x00, 128)), DR_SUCCESS);
    EXPECT_EQ(answer, Bytes(128, ERASED_BYTE));
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_USED_LENGTHS, 127)), DR_SUCCESS);
    // A slot that was never written answers 0; taking 2 off its length must not wrap around.
    EXPECT_EQ(answer, Bytes(4, 0));
}

TEST_F(SimulatedDeviceTest, MsrEraseAndLimitsAndLanguage) {
    ASSERT_EQ(Send(WritePacket(p::MsrSuffixAddress(2), Bytes(32, 1))), DR_SUCCESS);
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_ERASE_MSR)), DR_SUCCESS);
    EXPECT_EQ(device.State().memory[p::MsrSuffixAddress(2)], ERASED_BYTE);

    // The six limits follow a six-byte head. Unlike a memory write, this packet has zeros where
    // the address and length would be, and no sum at its end.
    const Bytes limits{p::PACKET_START, p::GROUP_MSR, p::MSR_WRITE_LIMITS, 0, 0, 0, 1, 79, 1, 40, 1, 107};
    ASSERT_EQ(Send(limits), DR_SUCCESS);
    ASSERT_EQ(Send(Command(p::GROUP_MSR, p::MSR_READ_LIMITS)), DR_SUCCESS);
    EXPECT_EQ(answer, (Bytes{1, 79, 1, 40, 1, 107}));

    ASSERT_EQ(Send(Command(p::GROUP_LANGUAGE, p::LANGUAGE_SET, 12)), DR_SUCCESS);
    EXPECT_EQ(device.State().language, 12);
}

TEST_F(SimulatedDeviceTest, SelectedMsrItemFillsItsBlock) {
    ASSERT_EQ(Send(Command(p::GROUP_MSR, p::MSR_SELECT_ITEM, 5)), DR_SUCCESS);  // suffix of track 2
    ASSERT_EQ(Send(Bytes{0xE4, 2, 3, 4, 5, 6}), DR_SUCCESS);  // data, even when it looks like a command
    ASSERT_EQ(Send(Command(p::GROUP_MEMORY, p::MEMORY_READ, 0x9E, 0x80, 8)), DR_SUCCESS);
    // Six bytes were sent but eight are read: the rest of the block is filled with zeros, where
    // untouched memory would show ERASED_BYTE.
    EXPECT_EQ(answer, (Bytes{0xE4, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(device.State().readerSettings, (std::array<std::uint8_t, 2>{0, 0}));
}

TEST_F(SimulatedDeviceTest, VersionAndIdentifyAnswer) {
    ASSERT_EQ(Send(Command(p::GROUP_SYSTEM, p::SYSTEM_VERSION)), DR_SUCCESS);
    // The version text is followed by a terminating zero, so seven characters give eight bytes.
    EXPECT_EQ(answer, (Bytes{'V', 'E', 'R', '=', '1', '.', '0', 0}));
    ASSERT_EQ(Send(Command(p::GROUP_SYSTEM, p::SYSTEM_IDENTIFY)), DR_SUCCESS);
    EXPECT_FALSE(answer.empty());
}

TEST_F(SimulatedDeviceTest, BadPacketsFailAndChangeNothing) {
    Bytes badChecksum = WritePacket(p::SlotAddress(0, 0), {1, 2, 3});
    badChecksum.back() ^= 1;
    Bytes shortWrite = WritePacket(p::SlotAddress(0, 0), {1, 2, 3});
    shortWrite.pop_back();
    const Bytes cases[] = {
        {},
        {0xE4, 0x80},
        {0xE5, 0x80, 0x81, 0xA0, 0x00, 4},
        badChecksum,
        shortWrite,
        WritePacket(p::SlotAddress(0, 0) + 16, Bytes(17, 1)),  // crosses its 32-byte unit
        WritePacket(0xFFF0, Bytes(32, 1)),
        {0xE4, 0x81, 0x01, 0xA0, 0x00, 0},  // no data
        {0xE4, 0x81, 0x01, 0xA0, 0x00, 33},
        Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xFF, 0xF0, 17),  // beyond the memory
        Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xA0, 0x00, 0),
        Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xA0, 0x00, 129),
        Command(p::GROUP_MEMORY, p::MEMORY_USED_LENGTHS, 128),
        Command(p::GROUP_MEMORY, p::MEMORY_ERASE, 0xA1),  // not a 512-byte unit
        Command(p::GROUP_LANGUAGE, p::LANGUAGE_SET, 13),
        Command(p::GROUP_MSR, p::MSR_SELECT_ITEM, 7),
        Command(p::GROUP_SYSTEM, p::SYSTEM_READER_SETTINGS, 2, 1, 1),
        Command(0x90, 0x01),
        Command(p::GROUP_MEMORY, 0x55),
    };
    const DeviceState before = device.State();
    for (const Bytes& packet : cases) {
        SCOPED_TRACE(::testing::PrintToString(packet));
        EXPECT_NE(Send(packet), DR_SUCCESS);
        EXPECT_TRUE(answer.empty());
    }
    EXPECT_TRUE(device.State() == before);
    EXPECT_FALSE(device.Modified());
}

}  // namespace
}  // namespace korvel::sim
