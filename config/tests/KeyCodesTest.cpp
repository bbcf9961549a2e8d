#include "KeyCodes.h"

#include <gtest/gtest.h>

#include <set>

namespace korvel {
namespace {

TEST(KeyCodeTable, HasItsEntriesAndPictureMarks) {
    EXPECT_EQ(KeyCodeCount(), 166);
    std::vector<int> marks;
    int absent = 0;
    for (const auto& key : KeyCodeTable()) {
        if (key.pictureKeyId == -1) {
            ++absent;
        } else {
            marks.push_back(key.pictureKeyId);
        }
    }
    EXPECT_EQ(absent, 61);
    ASSERT_EQ(marks.size(), 105u);
    for (std::size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i], static_cast<int>(i) + 1);
    EXPECT_EQ(KeyCodeByPictureId(1), 4);      // "a"
    EXPECT_EQ(KeyCodeByPictureId(105), 231);  // "RWin", the last modifier
    EXPECT_EQ(KeyCodeByPictureId(106), -1);
}

TEST(KeyCodeTable, IndexLookups) {
    EXPECT_EQ(KeyNameByIndex(0), u"a");
    EXPECT_EQ(KeyNameByIndex(165), u"F24");
    EXPECT_EQ(KeyNameByIndex(166), u"");
    EXPECT_EQ(KeyNameByIndex(-1), u"");
    EXPECT_EQ(KeyNameByIndex(FindKeyByCode(113)), u"Brazil |.");
    EXPECT_EQ(FindKeyByCode(223), -1);
    // Scan code 28 belongs to two keys, and only the extended flag tells them apart.
    EXPECT_EQ(KeyNameByIndex(FindKeyByScanSet1(true, 28)), u"kEnter");
    EXPECT_EQ(KeyNameByIndex(FindKeyByScanSet1(false, 28)), u"Enter");
    EXPECT_EQ(FindKeyByScanSet1(true, 30), -1);
    EXPECT_EQ(KeyNameByIndex(FindKeyByScanSet2(90)), u"Enter");  // not the extended "kEnter"
    EXPECT_EQ(KeyNameByIndex(FindKeyByScanSet2(17)), u"Alt");    // the first of Alt, AltDn, AltUp
    EXPECT_EQ(FindKeyByScanSet2(2), -1);
}

struct KeyNameCase {
    int code;
    int language;
    std::u16string_view name;
};

TEST(KeyName, LocalizedThenBaseThenEmpty) {
    const KeyNameCase cases[] = {
        {4, 7, u"q"},           {4, 0, u"a"},        {232, 7, u"ShiftDn"},   {223, 0, u""},      {4, 11, u"a"},
        {20, -1, u"q"},         {42, 0, u"BS"},      {42, 11, u"BackSpace"}, {45, 1, u"\u00DF"}, {53, 2, u"\u00BD"},
        {53, 4, u"|"},          {32, 7, u"\""},      {47, 9, u"\u011F"},     {51, 9, u"\u015F"}, {46, 4, u"\\"},
        {100, 5, u"\\"},        {100, 6, u"euro<>"}, {230, 1, u"AltGr"},     {230, 10, u"RAlt"}, {53, 9, u"\""},
        {113, 0, u"Brazil |."}, {208, 3, u"Layer0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyName(c.code, c.language), c.name) << c.code << " in " << c.language;
    }
}

TEST(KeyboardLanguages, ElevenWithTheirPictures) {
    ASSERT_EQ(KeyboardLanguageCount(), 11);
    const auto languages = KeyboardLanguages();
    // The id equals the position, so the list can be indexed by language id.
    for (int id = 0; id < 11; ++id) EXPECT_EQ(languages[id].languageId, id);
    EXPECT_EQ(languages[0].name, u" USA");
    EXPECT_EQ(languages[6].pictureKind, 0);
    EXPECT_EQ(languages[7].pictureKind, 1);
    EXPECT_EQ(languages[10].name, u" Russia");
    EXPECT_EQ(LocalizedKeyNames().size(), 62u);
}

struct SequenceCase {
    std::vector<std::uint8_t> codes;
    int language;
    std::u16string_view text;
};

TEST(SequenceText, NamesUpToTheTerminatorOrTheBound) {
    const SequenceCase cases[] = {
        {{232, 4, 233, 0}, 0, u"ShiftDn a ShiftUp "},
        {{232, 4, 233, 0}, 7, u"ShiftDn q ShiftUp "},
        {{4, 5}, 0, u"a b "},
        {{4, 0, 5}, 0, u"a "},
        {{0, 4}, 0, u""},
        {{}, 0, u""},
        {{223, 4, 0}, 0, u" a "},  // a code without a name still takes its space
    };
    for (const auto& c : cases) EXPECT_EQ(SequenceText(c.codes, c.language), c.text);
    // There is no terminator in this array, so the span's length alone has to stop the text before
    // code 5.
    const std::uint8_t codes[] = {4, 5};
    EXPECT_EQ(SequenceText(std::span(codes, 1), 0), u"a ");
}

TEST(ModifierPairs, DownAndUpCodes) {
    const auto ctrl = FindModifierPair(224);
    ASSERT_TRUE(ctrl.has_value());
    EXPECT_EQ(ctrl->downCode, 234);
    EXPECT_EQ(ctrl->upCode, 235);
    const auto rwin = FindModifierPair(231);
    ASSERT_TRUE(rwin.has_value());
    EXPECT_EQ(rwin->downCode, 246);
    // This key has a pair whose codes are both 0, which differs from having no pair at all.
    const auto euro = FindModifierPair(100);
    ASSERT_TRUE(euro.has_value());
    EXPECT_EQ(euro->downCode, 0);
    EXPECT_EQ(euro->upCode, 0);
    EXPECT_FALSE(FindModifierPair(0).has_value());
    EXPECT_FALSE(FindModifierPair(4).has_value());
    // 232 is a down code itself and not a modifier that has one.
    EXPECT_FALSE(FindModifierPair(232).has_value());
}

struct OposCase {
    std::uint32_t number;
    std::array<std::uint8_t, 8> codes;
};

TEST(OposKey, EightHexDigitsAsKeyCodes) {
    const OposCase cases[] = {
        {0, {39, 39, 39, 39, 39, 39, 39, 39}},       {1, {39, 39, 39, 39, 39, 39, 39, 30}},
        {0xFFFFFFFF, {9, 9, 9, 9, 9, 9, 9, 9}},      {0x1234ABCD, {30, 31, 32, 33, 4, 5, 6, 7}},
        {0x90A00E0F, {38, 39, 4, 39, 39, 8, 39, 9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeOposKey(c.number), c.codes) << c.number;
        EXPECT_EQ(DecodeOposKey(c.codes), c.number) << c.number;
    }
}

TEST(OposKey, CodesThatAreNoDigitCountAsZero) {
    // The first code is the high half of the byte: 30 is 1 and 9 is F.
    EXPECT_EQ(HexDigitOfKeyCode(30, 9), 0x1F);
    EXPECT_EQ(HexDigitOfKeyCode(39, 38), 0x09);
    EXPECT_EQ(HexDigitOfKeyCode(10, 40), 0x00);  // "g" and Enter are no hex digits
    EXPECT_EQ(HexDigitOfKeyCode(0, 29), 0x00);
    // Read digit by digit this is 0, 1, 0, A, 0, F, 0, 9, where the codes 0, 255 and 10 count as
    // zero yet keep their place.
    const std::array<std::uint8_t, 8> mixed = {0, 30, 255, 4, 10, 9, 39, 38};
    EXPECT_EQ(DecodeOposKey(mixed), 0x010A0F09u);
}

}  // namespace
}  // namespace korvel
