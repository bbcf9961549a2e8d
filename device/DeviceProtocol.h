#pragma once
// The device's command packets and memory map, shared by the channel and by
// the simulated device so that both speak exactly the same protocol.
#include <array>
#include <cstdint>

namespace korvel::protocol {

inline constexpr std::uint8_t PACKET_START = 0xE4;
inline constexpr int COMMAND_LENGTH = 6;  // start, group, code, three parameters
using Command = std::array<std::uint8_t, COMMAND_LENGTH>;

constexpr Command MakeCommand(std::uint8_t group, std::uint8_t code, std::uint8_t p0 = 0, std::uint8_t p1 = 0,
                              std::uint8_t p2 = 0) {
    return {PACKET_START, group, code, p0, p1, p2};
}

// Groups and codes.
inline constexpr std::uint8_t GROUP_SYSTEM = 0x70;
inline constexpr std::uint8_t SYSTEM_VERSION = 0x02;
inline constexpr std::uint8_t SYSTEM_READER_SETTINGS = 0x04;  // parameter 0 is always 1
inline constexpr std::uint8_t SYSTEM_IDENTIFY = 0x11;
inline constexpr std::uint8_t SYSTEM_CLOSE = 0xF4;  // closing, MSR layout 1

inline constexpr std::uint8_t GROUP_MSR = 0x71;
inline constexpr std::uint8_t MSR_WRITE_LIMITS = 0x02;  // followed by six limit bytes
inline constexpr std::uint8_t MSR_READ_LIMITS = 0x03;
inline constexpr std::uint8_t MSR_SELECT_ITEM = 0x81;  // next packet: six code bytes
inline constexpr int MSR_LIMITS_PACKET_LENGTH = COMMAND_LENGTH + 6;
inline constexpr int MSR_ITEM_LENGTH = 6;

inline constexpr std::uint8_t GROUP_MEMORY = 0x80;
inline constexpr std::uint8_t MEMORY_READ = 0x81;
inline constexpr std::uint8_t MEMORY_USED_LENGTHS = 0x82;
inline constexpr std::uint8_t MEMORY_ERASE = 0xFE;
inline constexpr std::uint8_t MEMORY_ERASE_MSR = 0xFC;
inline constexpr std::uint8_t MEMORY_CLOSE = 0xF4;
inline constexpr std::uint8_t MEMORY_POST_WRITE = 0xF3;

inline constexpr std::uint8_t GROUP_WRITE = 0x81;
inline constexpr std::uint8_t WRITE_BLOCK = 0x01;
inline constexpr int WRITE_HEADER_LENGTH = 6;  // E4 81 01 ah al n
inline constexpr int MAX_WRITE_DATA = 32;

inline constexpr std::uint8_t GROUP_LANGUAGE = 0xA0;
inline constexpr std::uint8_t LANGUAGE_SET = 0x01;
inline constexpr int MAX_LANGUAGE = 12;

inline constexpr int MAX_READ_LENGTH = 128;

// Answer buffers and time-outs of the channel.
inline constexpr int SHORT_ANSWER = 100;
inline constexpr int LONG_ANSWER = 1024;
inline constexpr int CONFIG_TIMEOUT_MS = 3000;
inline constexpr int USB_BLOCK_TIMEOUT_MS = 100;
inline constexpr int PS2_BLOCK_TIMEOUT_MS = 1000;

// Memory map.
inline constexpr int MEMORY_SIZE = 0x10000;
inline constexpr int LAYERS = 4;
inline constexpr int SLOTS_PER_LAYER = 128;
inline constexpr int KEY_SLOTS = 112;
inline constexpr int KEYLOCK_FIRST_SLOT = 112;
inline constexpr int KEYLOCK_POSITIONS = 8;
inline constexpr int SLOT_SIZE = 32;
inline constexpr int SLOT_AREA_BASE = 0xA000;
inline constexpr int LAYER_STRIDE = 0x1000;
inline constexpr int ERASE_UNIT = 512;
// A layer's key slots 0..111 lie in seven erase units of sixteen slots.
inline constexpr int SLOTS_PER_ERASE_UNIT = ERASE_UNIT / SLOT_SIZE;
inline constexpr int KEY_UNITS_PER_LAYER = KEY_SLOTS / SLOTS_PER_ERASE_UNIT;
inline constexpr int MSR_TRACKS = 3;
inline constexpr int MSR_BASE = 0x9E00;
inline constexpr int MSR_TRACK_STRIDE = 0x60;
inline constexpr int MSR_SUFFIX_OFFSET = 0x20;
inline constexpr int MSR_BLOCK_SIZE = 32;
inline constexpr int MSR_AREA_SIZE = MSR_TRACKS * MSR_TRACK_STRIDE;

// Bit 7 of the options byte marks a keylock record on the device; it is set
// in the image before a keylock record is sent or exported.
inline constexpr std::uint8_t KEYLOCK_RECORD_MARK = 0x80;

constexpr int SlotAddress(int layer, int slot) { return SLOT_AREA_BASE + LAYER_STRIDE * layer + SLOT_SIZE * slot; }
// The high byte of the address of a layer's key unit, which the erase
// command names.
constexpr std::uint8_t KeyUnitHighByte(int layer, int unit) {
    return static_cast<std::uint8_t>(SlotAddress(layer, unit * SLOTS_PER_ERASE_UNIT) >> 8);
}
constexpr int MsrPrefixAddress(int track) { return MSR_BASE + MSR_TRACK_STRIDE * track; }
constexpr int MsrSuffixAddress(int track) { return MsrPrefixAddress(track) + MSR_SUFFIX_OFFSET; }

// PS/2 answers carry every byte as two scan-code-set-1 make codes of
// hexadecimal digits, low half first.
inline constexpr std::array<std::uint8_t, 16> PS2_HEX_MAKE_CODES = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                                                    0x09, 0x0A, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21};

}  // namespace korvel::protocol
