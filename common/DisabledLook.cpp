#include "DisabledLook.h"

namespace korvel {

namespace {

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Share of the face colour in a disabled pixel, in percent: enough to read
// as "off", little enough that the picture stays recognisable.
constexpr std::uint32_t kFade = 55;

}  // namespace

std::uint32_t DisabledPixel(std::uint32_t pixel, std::uint32_t face) {
    // Luminance with the usual weights (in thousandths).
    const std::uint32_t grey = (Channel(pixel, 16) * 299 + Channel(pixel, 8) * 587 + Channel(pixel, 0) * 114) / 1000;
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t value = (grey * (100 - kFade) + Channel(face, shift) * kFade) / 100;
        result |= value << shift;
    }
    return result;
}

void ApplyDisabledLook(std::span<std::uint32_t> pixels, std::uint32_t face) {
    for (std::uint32_t& pixel : pixels) pixel = DisabledPixel(pixel, face);
}

}  // namespace korvel
