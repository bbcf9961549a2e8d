// How a disabled command button shows its picture: the same picture in grey,
// lighter, faded toward the button face, the way Windows draws a disabled icon.
#pragma once

#include <cstdint>
#include <span>

namespace korvel {

// Pixels are 0x00RRGGBB; `face` is the button face colour behind the picture.
std::uint32_t DisabledPixel(std::uint32_t pixel, std::uint32_t face);
void ApplyDisabledLook(std::span<std::uint32_t> pixels, std::uint32_t face);

}  // namespace korvel
