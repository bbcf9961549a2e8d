// The comparison of a verify after write: what counts as a difference and
// how it is named.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DevConfig.h"
#include "DeviceTransfer.h"
#include "TestImages.h"
#include "TransferVerify.h"

namespace korvel::test {
namespace {

// Runs a table of cases through CompareTransferredParts and compares the messages it returns, text
// and order included. For each case the test fills an image, derives from it what a faithful
// device would give back, and lets the case change one or both of them. What remains is the effect
// of that change alone: a message where the changed byte travels in the write, and an empty list
// where it does not or where the part or unit is masked out. A change has to be applied last, or
// the preparation would copy or overwrite it.
struct VerifyCase {
    const char* name;
    int partMask;
    std::function<void(CDevConfig& written, CDevConfig& readBack)> change;
    std::vector<std::string> differences;
    // Placed last with a default, so that a case can leave it out and compare all units.
    KeyUnitMask keyUnits = ALL_KEY_UNITS;  // of a write of some key units
};

// codes[0] is byte 2 of the record, after two leading bytes, which is why the messages for these
// changes name byte 2. The record pointer is used unchecked, so layer and slot must exist; both
// count from 0, while the messages count layers from 1.
void ChangeKeyCode(CDevConfig& image, int layer, int slot, std::uint8_t code) {
    image.GetKeyRecord(layer, slot)->codes[0] = code;
}

TEST(TransferVerifyTest, DifferencesAreNamedAsTheEditorShowsThem) {
    const VerifyCase cases[] = {
        {"same", PART_MASK_ALL, [](CDevConfig&, CDevConfig&) {}, {}},
        {"key in the eight-row grid, whose bottom row is drawn on top",
         PART_MASK_ALL,
         [](CDevConfig&, CDevConfig& readBack) { ChangeKeyCode(readBack, 1, 10, 0x11); },
         {"key on layer 2, row 4, column 2 differs at byte 2 (written 0x41, read 0x11)"}},
        {"key in the ten-row grid of model 7",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig& readBack) {
             written.Data().modelId = 7;
             written.Data().keyRows = 10;
             ChangeKeyCode(readBack, 0, 23, 0x00);
         },
         {"key on layer 1, row 4, column 3 differs at byte 2 (written 0x41, read 0x00)"}},
        {"function-key strip by key name",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig& readBack) {
             written.Data().modelId = 24;
             written.Data().keyCount = 15;
             ChangeKeyCode(readBack, 0, 13, 0x00);
         },
         {"key on layer 1, ScrlLock differs at byte 2 (written 0x41, read 0x00)"}},
        {"a slot without a key on the grid by its number",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig& readBack) {
             written.Data().keyCount = 84;
             written.Data().keyRows = 7;
             ChangeKeyCode(readBack, 2, 15, 0x00);
         },
         {"key on layer 3, slot 15 differs at byte 2 (written 0x41, read 0x00)"}},
        {"bytes after the used length never travel",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig&) { written.GetKeyRecord(0, 4)->codes[20] = 0x55; },
         {}},
        {"keys outside the mask",
         1 << PART_MSR,
         [](CDevConfig&, CDevConfig& readBack) { ChangeKeyCode(readBack, 0, 0, 0x01); },
         {}},
        {"MSR suffix",
         PART_MASK_ALL,
         [](CDevConfig&, CDevConfig& readBack) { readBack.Data().tracks[1].suffixBlock[4] = 0x99; },
         {"MSR track 2 suffix differs at byte 4 (written 0x00, read 0x99)"}},
        {"MSR data limits",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig&) { written.Data().tracks[2].readLength = 40; },
         {"MSR track 3 data limits differ (written start 1 length 40, read start 1 length 107)"}},
        {"erased MSR prefix goes as the default",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig& readBack) {
             std::fill(std::begin(written.Data().tracks[0].prefixBlock), std::end(written.Data().tracks[0].prefixBlock),
                       std::uint8_t{0xFF});
             std::fill(std::begin(readBack.Data().tracks[0].prefixBlock),
                       std::end(readBack.Data().tracks[0].prefixBlock), std::uint8_t{0});
             readBack.Data().tracks[0].prefixBlock[0] = 0xC8;
             readBack.Data().tracks[0].prefixBlock[1] = 0xC0;
         },
         {}},
        {"layout 1 sends six codes and no limits",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig& readBack) {
             written.Data().msrLayout = MSR_LAYOUT_1;
             written.Data().tracks[0].prefixBlock[10] = 0x21;
             written.Data().tracks[0].readStart = 5;
             readBack.Data().tracks[0].suffixBlock[5] = 0x22;
         },
         {"MSR track 1 suffix differs at byte 5 (written 0x00, read 0x22)"}},
        {"keylock entry",
         PART_MASK_ALL,
         [](CDevConfig&, CDevConfig& readBack) { readBack.GetKeylockRecord(3, nullptr, 2)->options = 0x01; },
         {"keylock on layer 3, position 4 differs at byte 0 (written 0x81, read 0x01)"}},
        {"keylock settings record: the notify on reset",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig&) {
             written.GetKeylockRecord(kKeylockSettingsPosition, nullptr, 0)->codes[1] = 1;
         },
         {"keylock settings on layer 1 differs at byte 3 (written 0x01, read 0x00)"}},
        {"keylock settings record: bytes after the four sent",
         PART_MASK_ALL,
         [](CDevConfig& written, CDevConfig&) {
             written.GetKeylockRecord(kKeylockSettingsPosition, nullptr, 2)->codes[5] = 7;
         },
         {}},
        {"key slots 112..127 show the keylock, which no keyboard write sets",
         1 << PART_KEYBOARD,
         [](CDevConfig&, CDevConfig& readBack) { ChangeKeyCode(readBack, 0, 120, 0x33); },
         {}},
        {"keylock records carry the mark on the device",
         1 << PART_KEYLOCK,
         [](CDevConfig& written, CDevConfig&) { written.GetKeylockRecord(2, nullptr, 1)->options = 0x01; },
         {}},
        {"a write of some key units compares their keys only",
         1 << PART_KEYBOARD,
         [](CDevConfig&, CDevConfig& readBack) {
             ChangeKeyCode(readBack, 1, 15, 0x12);  // unit 1 of layer 2
             ChangeKeyCode(readBack, 1, 16, 0x13);  // unit 2 of layer 2
         },
         {"key on layer 2, row 2, column 3 differs at byte 2 (written 0x41, read 0x13)"},
         KeyUnitBit(1, 16)},
        {"the rest is counted",
         1 << PART_KEYBOARD,
         [](CDevConfig&, CDevConfig& readBack) {
             for (int slot = 0; slot < 10; ++slot) ChangeKeyCode(readBack, 3, slot, 0x12);
         },
         {"key on layer 4, row 2, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 3, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 4, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 5, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 6, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 7, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 8, column 1 differs at byte 2 (written 0x41, read 0x12)",
          "key on layer 4, row 1, column 1 differs at byte 2 (written 0x41, read 0x12)", "and 2 more differences"}},
    };
    for (const VerifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = NewImage(MODEL_ROWAN_USB);
        for (int layer = 0; layer < kLayerCount; ++layer) {
            for (int slot = 0; slot < kDeviceKeySlots; ++slot) SetCodes(*written->GetKeyRecord(layer, slot), 3, 0x41);
        }
        // What the device gives back after a faithful write, which marks the
        // image's keylock records.
        auto readBack = NewImage(MODEL_ROWAN_USB);
        readBack->Data() = ExpectedReadBack(*written);
        for (auto& set : written->Data().keylocks) {
            for (KeyEntry& entry : set) entry.record.options |= 0x80;
        }
        c.change(*written, *readBack);
        EXPECT_EQ(CompareTransferredParts(*written, *readBack, c.partMask, c.keyUnits), c.differences);
    }
}

}  // namespace
}  // namespace korvel::test
