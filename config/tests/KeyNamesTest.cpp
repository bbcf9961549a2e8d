#include "KeyNames.h"

#include <gtest/gtest.h>

#include "KeyCodes.h"

namespace korvel {
namespace {

TEST(KeyNames, EveryCodeReadsBackFromItsNameInEveryLanguage) {
    // Both ends lie just outside the languages that exist, so an unknown language must still give
    // names that read back. Code 0 is left out because it is not a key.
    for (int language = -1; language <= kKeyNameLanguageCount; ++language) {
        for (int code = 1; code <= 255; ++code) {
            const std::u16string token = KeyNameToken(static_cast<std::uint8_t>(code), language);
            EXPECT_EQ(FindKeyByName(token, language), code) << "language " << language << ", code " << code;
        }
    }
}

TEST(KeyNames, NamesAsShownThenBaseNamesThenCodes) {
    const struct {
        std::u16string_view name;
        int language;
        int code;
    } cases[] = {
        {u"a", 0, 4},    {u"a", 7, 20},     {u"q", 7, 4},      {u"BS", 0, 42}, {u"BackSpace", 0, 42},
        {u"z", 1, 28},   {u"F22", 0, 113},  {u"#223", 0, 223}, {u"#0", 0, -1}, {u"#256", 0, -1},
        {u"#07", 0, -1}, {u"Hyper", 0, -1}, {u"", 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindKeyByName(c.name, c.language), c.code) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(KeyNames, ParsesBlankSeparatedNamesWithTheLongestNameFirst) {
    // "Euro2 < >" and "Brazil |." are single names with blanks inside, giving 100 and 113. Taking
    // the shortest piece first would break them apart.
    KeyNameParse parse = ParseKeyNames(u"  ShiftDn a  ShiftUp Euro2 < > Brazil |. #102", 0);
    EXPECT_TRUE(parse.unknownName.empty());
    EXPECT_EQ(parse.codes, (std::vector<std::uint8_t>{232, 4, 233, 100, 113, 102}));
    parse = ParseKeyNames(u"< a", 1);  // "<" alone is a German name
    EXPECT_EQ(parse.codes, (std::vector<std::uint8_t>{100, 4}));
    parse = ParseKeyNames(u"a Hyper b", 0);
    EXPECT_EQ(parse.unknownName, u"Hyper");
    // The codes read before the unknown name are dropped, so a caller never gets half a sequence.
    EXPECT_TRUE(parse.codes.empty());
}

}  // namespace
}  // namespace korvel
