#include <gtest/gtest.h>

#include "ConnectedModel.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

TEST(ConnectedModelTest, KeyCountIsTheWordOfDigitsAndK) {
    struct Case {
        const char16_t* version;
        std::optional<int> keys;
    };
    const Case cases[] = {
        {u"F/W Version: KBD V2.14 2026-03-11 USB/PS2 112K MSR3 ", 112},
        {u"QEMP=KBD V2.14 84k", 84},
        {u"F/W Version: 15K", 15},
        {u"F/W Version: V1 ", std::nullopt},
        {u"", std::nullopt},
        {u"K 0K 112 K112 11.2K 1x2K", std::nullopt},  // no count, zero, no K, K first, not digits
        {u"113K", std::nullopt},                      // more keys than a device has slots
        {u"99999999999999999999K", std::nullopt},     // no overflow into a plausible count
        {u"128K 84K", 84},                            // a count no keyboard has is no key count
        {u"USB 40K 84K", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version, c.version + std::char_traits<char16_t>::length(c.version)));
        EXPECT_EQ(FirmwareKeyCount(c.version), c.keys);
    }
}

TEST(ConnectedModelTest, AnotherModelOnlyWhenTheVersionNamesAnotherCount) {
    const auto rowan = NewImage(MODEL_ROWAN_USB);  // 112 keys
    const auto maple = NewImage(MODEL_MAPLE_USB);  // 84 keys
    const auto alder = NewImage(MODEL_ALDER_USB);  // no keyboard
    const std::u16string_view full = u"F/W Version: KBD V2.14 2026-03-11 USB/PS2 112K MSR3 ";
    EXPECT_FALSE(ReportsAnotherModel(rowan->Data(), full));
    EXPECT_TRUE(ReportsAnotherModel(maple->Data(), full));
    EXPECT_TRUE(ReportsAnotherModel(alder->Data(), full));
    EXPECT_FALSE(ReportsAnotherModel(maple->Data(), u"F/W Version: KBD V2.14 "));  // the version says nothing
}

}  // namespace
}  // namespace korvel::test
