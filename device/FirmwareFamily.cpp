#include "FirmwareFamily.h"

namespace korvel {

namespace {

// Ends with model id 0.
// clang-format off
constexpr FirmwareFamily FIRMWARE_FAMILIES[] = {
    {1, u"Alder/Birch", 1},   {2, u"Alder/Birch", 1},   {3, u"Alder/Birch", 1},  {4, u"Alder/Birch", 1},
    {7, u"Cedar", 4},         {8, u"Cedar", 4},         {9, u"Hazel", 2},        {10, u"Hazel", 2},
    {11, u"Larch", 2},        {12, u"Larch", 2},        {13, u"Maple/Willow", 2}, {14, u"Maple/Willow", 2},
    {15, u"Olive", 2},        {16, u"Olive", 2},        {17, u"Rowan", 6},       {18, u"Rowan", 6},
    {19, u"Spruce", 7},       {20, u"Spruce", 7},       {21, u"Maple/Willow", 2}, {22, u"Maple/Willow", 2},
    {23, u"Linden", 9},       {24, u"Linden", 9},       {25, u"Aspen", 8},       {26, u"Aspen", 8},
    {0, u"", 0},
};
// clang-format on

}  // namespace

FirmwareFamily FindFirmwareFamily(int modelId) {
    for (const FirmwareFamily& family : FIRMWARE_FAMILIES) {
        // Tested before the comparison, so the end row is not taken as a match for id 0; a row
        // placed after it would not be reached.
        if (family.modelId == 0) break;
        if (family.modelId == modelId) return family;
    }
    // Keeps the id asked for: 5 has no row and gives {5, "", 0}.
    return {modelId, u"", 0};
}

}  // namespace korvel
