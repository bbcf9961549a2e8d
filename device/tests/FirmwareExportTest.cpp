#include "FirmwareExport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "CDataBuffer.h"
#include "CPOSDevice.h"
#include "FileIO.h"
#include "FirmwareFamily.h"
#include "ManualClock.h"
#include "ScriptedLibrary.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

class FirmwareExportTest : public ::testing::Test {
protected:
    // The image is filled so that copied records differ from empty ones. No part is chosen yet;
    // each test picks its own.
    void SetUp() override {
        FillCompletely(*image);
        channel.Attach(image.get());
        request.source = folder / "source.bin";
        request.target = folder / "target.bin";
        request.functions = FirmwareFunctionsOf(image->Data().functions);
    }
    // The pattern repeats after 256 bytes and neighbours differ, so a byte that was overwritten or
    // shifted is likely to show. At 0x9EA0, for example, it gives 0x63, which makes a cleared byte
    // there visible.
    Bytes WriteSource(std::size_t size) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        std::error_code error;
        EXPECT_TRUE(WriteFileAtomically(request.source, bytes, error));
        return bytes;
    }

    Bytes Target() const { return ReadWholeFile(request.target, 1 << 22).bytes; }

    korvel::testing::TempFolder folder;
    ScriptedLibrary library;
    ManualClock clock;
    std::unique_ptr<CDevConfig> image = NewImage(MODEL_MAPLE_USB);
    CPOSDevice channel{library, clock};
    FirmwareExportRequest request;
};

TEST_F(FirmwareExportTest, KeyboardFitsASourceOfExactlyItsEnd) {
    const Bytes source = WriteSource(0xDE00);
    request.parts.keyboard = true;
    const FirmwareExportResult result = ExportFirmwareImage(channel, request);
    ASSERT_TRUE(result.succeeded);
    const Bytes target = Target();
    ASSERT_EQ(target.size(), source.size());
    EXPECT_EQ(target[0x1000], 0x07);
    EXPECT_EQ(target[0x1001], 2);
    for (int layer = 0; layer < 4; ++layer) {
        for (int slot = 0; slot < 112; ++slot) {
            ASSERT_EQ(std::memcmp(&target[0xA000 + 0x1000 * layer + 32 * slot], image->GetKeyRecord(layer, slot), 32),
                      0);
        }
    }
    // The keylock areas of the layers (the last one lies beyond this source) stay as in the source.
    for (const std::size_t keylockArea : {0xAE00, 0xBE00, 0xCE00}) EXPECT_EQ(target[keylockArea], source[keylockArea]);
    EXPECT_EQ(target[0x9E00], source[0x9E00]);
    EXPECT_EQ(target[0x0FFF], source[0x0FFF]);
}

TEST_F(FirmwareExportTest, SourceTooSmallForAChosenPartIsRefusedWithoutTarget) {
    struct Case {
        const char* name;
        FirmwareParts parts;
        std::size_t smallest;
    };
    // Each size is the end of the part's last byte. MSR starts at 0x9E00 and takes three tracks of
    // 96 bytes, ending at 0x9F20. Keylock ends after seven records in the fourth set. With no part
    // chosen the two header bytes are still written, so 0x1002 is needed.
    const Case cases[] = {
        {"keyboard", {true, false, false}, 0xDE00},
        {"msr", {false, true, false}, 0x9F20},
        {"keylock", {false, false, true}, 0xDE00 + 32 * 7},
        {"header", {false, false, false}, 0x1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        request.parts = c.parts;
        WriteSource(c.smallest - 1);
        FirmwareExportResult result = ExportFirmwareImage(channel, request);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.messageId, 0);  // only the general failure message
        EXPECT_FALSE(std::filesystem::exists(request.target));
        WriteSource(c.smallest);
        EXPECT_TRUE(ExportFirmwareImage(channel, request).succeeded);
        // The target must go, or the next case would find it and fail its check that a refused
        // export leaves none.
        std::filesystem::remove(request.target);
    }
}

TEST_F(FirmwareExportTest, MsrOnlyLeavesTheOtherAreasAsTheSourceHasThem) {
    const Bytes source = WriteSource(0xE000);
    request.parts.msr = true;
    // The parts decide what is copied, the functions just what the header byte says. The MSR
    // blocks are therefore written although the byte at 0x1000 becomes 0x05, without the MSR bit
    // 0x02.
    request.functions = FW_KEYBOARD | FW_KEYLOCK;  // "MSR" unchecked among the functions
    ASSERT_TRUE(ExportFirmwareImage(channel, request).succeeded);
    const Bytes target = Target();
    const MsrTrackSettings& track2 = image->Data().tracks[1];
    // The second track starts 96 bytes into the area, at 0x9E60, with its suffix 32 bytes further
    // on.
    EXPECT_EQ(std::memcmp(&target[0x9E60], track2.prefixBlock, 32), 0);
    EXPECT_EQ(std::memcmp(&target[0x9E80], track2.suffixBlock, 32), 0);
    EXPECT_EQ(target[0x9EA0], 0);  // the unused third of a track area
    EXPECT_EQ(target[0x9EBF], 0);
    EXPECT_TRUE(std::equal(target.begin() + 0x9F20, target.end(), source.begin() + 0x9F20));
    EXPECT_EQ(target[0x1000], 0x05);
}

// The export sets bit 0x80 in the options of the image's own records before copying them, so it
// changes the attached image. That is why the target equals the records as they are afterwards.
TEST_F(FirmwareExportTest, KeylockExportMarksTheRecordsInTheImage) {
    WriteSource(0xDE00 + 32 * 7);
    request.parts.keylock = true;
    ASSERT_TRUE(ExportFirmwareImage(channel, request).succeeded);
    const Bytes target = Target();
    for (int set = 0; set < 4; ++set) {
        for (int position = 0; position < 7; ++position) {
            const KeyRecord* record = image->GetKeylockRecord(position, nullptr, set);
            EXPECT_EQ(record->options & 0x80, 0x80);
            EXPECT_EQ(std::memcmp(&target[0xAE00 + 0x1000 * set + 32 * position], record, 32), 0);
        }
    }
    EXPECT_EQ(image->GetKeylockRecord(7, nullptr, 0)->options & 0x80, 0);  // beyond keylockCount
}

// A missing source gives message 206 with the path and the system error. One byte over the size
// limit gives 241, while a source of exactly the limit is accepted. Without an attached image the
// message is 213.
TEST_F(FirmwareExportTest, SourceProblemsNameTheirMessage) {
    request.parts.msr = true;
    FirmwareExportResult result = ExportFirmwareImage(channel, request);
    EXPECT_EQ(result.messageId, 206);
    EXPECT_EQ(result.messagePath, request.source);
    EXPECT_TRUE(result.systemError);

    WriteSource(FIRMWARE_MAX_SOURCE_SIZE + 1);
    result = ExportFirmwareImage(channel, request);
    EXPECT_EQ(result.messageId, 241);

    WriteSource(FIRMWARE_MAX_SOURCE_SIZE);
    EXPECT_TRUE(ExportFirmwareImage(channel, request).succeeded);

    channel.config = nullptr;
    EXPECT_EQ(ExportFirmwareImage(channel, request).messageId, 213);
}

TEST_F(FirmwareExportTest, FailedTargetKeepsThePreviousFile) {
    WriteSource(0x9F20);
    request.parts.msr = true;
    request.target = folder / "missing-folder" / "target.bin";
    FirmwareExportResult result = ExportFirmwareImage(channel, request);
    EXPECT_EQ(result.messageId, 206);
    EXPECT_EQ(result.messagePath, request.target);

    request.target = folder / "target.bin";
    const Bytes previous{1, 2, 3};
    std::error_code error;
    ASSERT_TRUE(WriteFileAtomically(request.target, previous, error));
    // One byte short of the MSR end, the export is refused before the target is touched, so the
    // earlier file keeps its three bytes.
    WriteSource(0x9F1F);
    EXPECT_FALSE(ExportFirmwareImage(channel, request).succeeded);
    EXPECT_EQ(Target(), previous);
}

TEST(FirmwareFamilyTest, FamiliesByModel) {
    struct Case {
        int modelId;
        std::u16string_view label;
        int deviceId;
    };
    // clang-format off
    const Case cases[] = {{1, u"Alder/Birch", 1}, {8, u"Cedar", 4},   {13, u"Maple/Willow", 2},
                          {17, u"Rowan", 6},      {20, u"Spruce", 7}, {22, u"Maple/Willow", 2},
                          {23, u"Linden", 9},     {26, u"Aspen", 8},  {28, u"", 0},
                          {5, u"", 0},            {0, u"", 0}};
    // clang-format on
    for (const Case& c : cases) {
        const FirmwareFamily family = FindFirmwareFamily(c.modelId);
        EXPECT_EQ(family.label, c.label) << c.modelId;
        EXPECT_EQ(family.familyDeviceId, c.deviceId) << c.modelId;
    }
}

TEST(FirmwareFunctionsTest, ImageBitsBecomeFirmwareBits) {
    EXPECT_EQ(FirmwareFunctionsOf(FN_MSR | FN_KEYBOARD | FN_KEYLOCK), 0x07);
    EXPECT_EQ(FirmwareFunctionsOf(FN_MSR), FW_MSR);
    EXPECT_EQ(FirmwareFunctionsOf(FN_KEYBOARD | FN_TONE), FW_KEYBOARD | FW_TONE);
}

// The derived fixture adds nothing; it lists the block builders as a suite of their own.
class ImageBuilderTest : public FirmwareExportTest {};

// A layer image is 112 * 32 = 3584 bytes, copied as whole records, so codes without a terminator
// don't matter. Slot 112 lies behind that end, and layer 4 is refused because layers run from 0 to
// 3.
TEST_F(ImageBuilderTest, KeyLayerCopiesEveryKeySlotWhateverItsLength) {
    SetCodes(image->GetKeyRecord(3, 111)[0], 30, 1);  // no terminator
    image->GetKeyRecord(3, 112)->options = 0x55;      // beyond the keys
    CDataBuffer buffer;
    ASSERT_TRUE(channel.BuildKeyLayerImage(buffer, 3));
    ASSERT_EQ(buffer.UsedLength(), 3584);
    EXPECT_EQ(std::memcmp(buffer.Data() + 32 * 111, image->GetKeyRecord(3, 111), 32), 0);
    EXPECT_FALSE(channel.BuildKeyLayerImage(buffer, 4));
}

TEST_F(ImageBuilderTest, MsrImageKeepsErasedBytes) {
    std::memset(image->Data().tracks[2].prefixBlock, 0xFF, 32);
    CDataBuffer buffer;
    ASSERT_TRUE(channel.BuildMsrImage(buffer));
    ASSERT_EQ(buffer.UsedLength(), 288);
    // The third track starts at 2 * 96 = 192. Its 0xFF bytes must arrive as they are and not be
    // turned into zeros.
    EXPECT_EQ(buffer.Data()[192], 0xFF);
    EXPECT_EQ(buffer.Data()[193], 0xFF);
}

TEST_F(ImageBuilderTest, KeylockNeedsPositionsAndASet) {
    CDataBuffer buffer;
    EXPECT_FALSE(channel.BuildKeylockImage(buffer, 4));
    // Twelve positions are cut to eight, so the image has 8 * 32 = 256 bytes. A count of 0 is
    // refused instead of giving an empty image.
    image->Data().keylockCount = 12;  // at most eight are placed
    ASSERT_TRUE(channel.BuildKeylockImage(buffer, 0));
    EXPECT_EQ(buffer.UsedLength(), 256);
    image->Data().keylockCount = 0;
    EXPECT_FALSE(channel.BuildKeylockImage(buffer, 0));
    channel.config = nullptr;
    EXPECT_FALSE(channel.BuildMsrImage(buffer));
}

}  // namespace
}  // namespace korvel::test
