#include "OtherModelQuestion.h"

#include <gtest/gtest.h>

#include "DevConfig.h"
#include "ModelCatalogue.h"
#include "TextUtf16.h"

namespace korvel::editor {
namespace {

TEST(OtherModelQuestionTest, ModelsOfAKeyCountAreNamedOnceWithoutInterface) {
    const CModelCatalogue standard(kDefaultEditionName);
    const CModelCatalogue duv(u"DUV");
    struct Case {
        const CModelCatalogue* catalogue;
        int keys;
        const char* models;
    };
    const Case cases[] = {
        {&standard, 112, "Rowan, Spruce"}, {&standard, 84, "Larch, Maple, Olive, Willow"},
        {&standard, 15, "Linden, Aspen"},  {&standard, 100, ""},
        {&duv, 112, "Robin, Stork"},  // names without an interface stay whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(ToUtf8(ModelsWithKeyCount(c.catalogue->Models(), c.keys)), c.models);
    }
}

TEST(OtherModelQuestionTest, AsksOnlyWhenTheFirmwareNamesAnotherKeyCount) {
    const CModelCatalogue catalogue(kDefaultEditionName);
    const CDevConfig maple(*catalogue.FindById(14));  // "  Maple (USB)", 84 keys
    const std::u16string_view format = u"device %s keys (%s); image %s (%s keys)";
    struct Case {
        const char16_t* firmware;
        const char* question;  // nullptr: no question
    };
    const Case cases[] = {
        {u"F/W Version: KBD V2.14 2026-03-11 USB/PS2 112K MSR3 ",
         "device 112 keys (Rowan, Spruce); image Maple (USB) (84 keys)"},
        {u"F/W Version: KBD V2.14 100K ", "device 100 keys (unlisted); image Maple (USB) (84 keys)"},
        {u"F/W Version: KBD V2.14 84K ", nullptr},
        {u"F/W Version: KBD V2.14 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.firmware));
        const std::optional<std::u16string> question =
            OtherModelQuestion(maple.Data(), c.firmware, catalogue.Models(), format, u"unlisted");
        if (c.question == nullptr) {
            EXPECT_FALSE(question.has_value());
        } else {
            ASSERT_TRUE(question.has_value());
            EXPECT_EQ(ToUtf8(*question), c.question);
        }
    }
}

}  // namespace
}  // namespace korvel::editor
