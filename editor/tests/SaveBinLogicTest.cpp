// The firmware export dialog's texts and the check of its paths.
#include "SaveBinLogic.h"

#include <gtest/gtest.h>

#include <ctime>

namespace korvel::editor {
namespace {

TEST(SaveBinLogic, NamesSizesAndIds) {
    std::tm time{};
    // A tm structure counts years from 1900 and months from 0, so 126 and 11 stand for December
    // 2026.
    time.tm_year = 126;
    time.tm_mon = 11;
    time.tm_mday = 15;
    time.tm_hour = 9;
    time.tm_min = 5;
    time.tm_sec = 7;
    // A slash cannot be part of a Windows file name, so it becomes a comma.
    EXPECT_EQ(ProposedFirmwareName(u"KB/112 USB", time), u"KB,112 USB_20261215-090507.bin");
    EXPECT_EQ(TargetWithExtension(u"C:\\out\\fw"), u"C:\\out\\fw.bin");
    EXPECT_EQ(TargetWithExtension(u"C:\\v1.2\\fw"), u"C:\\v1.2\\fw");
    EXPECT_EQ(TrimmedPath(u" \ta.bin \r\n"), u"a.bin");
    // A kilobyte is 1000 bytes here: 65536 gives 65.536, rounded to 65.54.
    EXPECT_EQ(SourceSizeText(65536), u"(65.54 KB)");
    EXPECT_EQ(DeviceIdText(0x07, 2), u"0x0702");
    EXPECT_FALSE(CanExportFirmware(u"a", u"", true));
    EXPECT_FALSE(CanExportFirmware(u"a", u"b", false));
    EXPECT_TRUE(CanExportFirmware(u"a", u"b", true));
}

}  // namespace
}  // namespace korvel::editor
