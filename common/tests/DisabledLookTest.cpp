// The disabled look of command button pictures.
#include <gtest/gtest.h>

#include <vector>

#include "DisabledLook.h"

namespace korvel {
namespace {

constexpr std::uint32_t kFace = 0xF0F0F0;

int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }

TEST(DisabledLookTest, ColoursBecomeGreyAndLighter) {
    for (std::uint32_t colour : {0xFF0000u, 0x00A000u, 0x2040C0u, 0x000000u}) {
        const std::uint32_t disabled = DisabledPixel(colour, kFace);
        EXPECT_EQ(Red(disabled), Green(disabled)) << std::hex << colour;
        EXPECT_EQ(Green(disabled), Blue(disabled)) << std::hex << colour;
        const int luminance = (Red(colour) * 299 + Green(colour) * 587 + Blue(colour) * 114) / 1000;
        EXPECT_GT(Red(disabled), luminance) << std::hex << colour;
    }
    // The face itself stays the face, so the button around the picture is unchanged.
    EXPECT_EQ(DisabledPixel(kFace, kFace), kFace);
}

TEST(DisabledLookTest, ThePictureStaysRecognisable) {
    // Dark and light parts keep their order and a visible difference.
    const std::uint32_t dark = DisabledPixel(0x202020, kFace);
    const std::uint32_t light = DisabledPixel(0xC0C0C0, kFace);
    EXPECT_GT(Red(light) - Red(dark), 40);
    std::vector<std::uint32_t> pixels = {0x000000, 0xFFFFFF};
    ApplyDisabledLook(pixels, kFace);
    EXPECT_EQ(pixels[0], DisabledPixel(0x000000, kFace));
    EXPECT_EQ(pixels[1], DisabledPixel(0xFFFFFF, kFace));
}

}  // namespace
}  // namespace korvel
