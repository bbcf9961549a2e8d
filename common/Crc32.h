#pragma once
// CRC-32 (the polynomial of zip and PNG) of a byte block.
#include <cstddef>
#include <cstdint>

namespace korvel {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);

}  // namespace korvel
