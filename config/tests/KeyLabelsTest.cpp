#include "KeyLabels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ConfigText.h"
#include "ConfigTextDocument.h"
#include "ModelCatalogue.h"
#include "SampleLabels.h"

namespace korvel {
namespace {

const CModelCatalogue& Catalogue() {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return catalogue;
}

// Repeats whole units, so a character of two bytes is never split and count is a number of
// characters.
std::string Repeated(std::string_view unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

TEST(KeyLabels, CheckCountsLinesAndCharactersNotBytes) {
    struct Case {
        std::string label;
        std::string why;  // empty: accepted
    };
    const Case cases[] = {
        {"", ""},
        {"TOTAL", ""},
        {"Coffee\nL", ""},
        {Repeated("x", 20), ""},
        {Repeated("\xc3\xa9", 20), ""},  // 20 characters of 2 bytes each
        {"tab\there", ""},               // kept; shown escaped
        {Repeated("x", 21), "line 1 of the label has 21 characters, at most 20 fit"},
        {Repeated("\xc3\xa9", 21), "line 1 of the label has 21 characters, at most 20 fit"},
        {"Dept\n" + Repeated("4", 21), "line 2 of the label has 21 characters, at most 20 fit"},
        {"A\nB\nC", "a label has at most 2 lines"},
        {"A\n\n", "a label has at most 2 lines"},
        {"caf\xc3", "a label must be UTF-8 text"},
        {"\xff", "a label must be UTF-8 text"},
        // Code points that are no characters: a PDF of the sheet failed on them.
        {"TOTAL\xef\xb7\x90", "a label cannot hold U+FDD0, which is no character"},
        {"\xef\xbf\xbf", "a label cannot hold U+FFFF, which is no character"},
        {"x\xf4\x8f\xbf\xbf", "a label cannot hold U+10FFFF, which is no character"},
        {"\xf0\x9f\xbf\xbe", "a label cannot hold U+1FFFE, which is no character"},
        {"\xef\xb7\xaf", "a label cannot hold U+FDEF, which is no character"},
        {"\xef\xb7\xb0\xef\xbf\xbd", ""},  // U+FDF0 and U+FFFD are characters
        // Controls that reorder the text around them: shown and printed reversed.
        {"\xe2\x80\xaeLATOT", "a label cannot hold U+202E, which changes the direction of the text"},
        {"A\xe2\x80\xaa"
         "B",
         "a label cannot hold U+202A, which changes the direction of the text"},
        {"\xe2\x81\xa6x", "a label cannot hold U+2066, which changes the direction of the text"},
        {"x\xe2\x81\xa9", "a label cannot hold U+2069, which changes the direction of the text"},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\x8f!", ""},  // Hebrew, and a right-to-left mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CheckLabel(c.label), c.why);
    }
}

TEST(KeyLabels, AnEmptyLabelRemovesThePlace) {
    KeyLabels labels;
    const LabelPlace place{RecordKind::Keylock, 3, 6};
    labels.Set(place, "Manager");
    EXPECT_EQ(labels.Get(place), "Manager");
    // The entry must go away instead of staying with empty text, or the set would differ from a
    // new KeyLabels.
    labels.Set(place, "");
    EXPECT_TRUE(labels.Empty());
    EXPECT_EQ(labels, KeyLabels());
}

// Both kinds have layers 0 to 3; keys have slots 0 to 127 and the keylock has positions 0 to 6.
TEST(KeyLabels, PlacesOutsideTheTablesAreNoPlaces) {
    EXPECT_TRUE(IsLabelPlace({RecordKind::Key, 3, 127}));
    EXPECT_TRUE(IsLabelPlace({RecordKind::Keylock, 3, 6}));
    EXPECT_FALSE(IsLabelPlace({RecordKind::Key, 4, 0}));
    EXPECT_FALSE(IsLabelPlace({RecordKind::Key, 0, 128}));
    EXPECT_FALSE(IsLabelPlace({RecordKind::Keylock, 0, 7}));  // the settings record
    EXPECT_FALSE(IsLabelPlace({RecordKind::Key, -1, 0}));
}

TEST(KeyLabels, TextFormCarriesLabelsAndKeepsTheImageExact) {
    const auto image = std::make_unique<CDevConfig>(*Catalogue().FindById(18));
    // Gives the image one record with content, so the comparison after the import covers more than
    // catalogue defaults.
    EncodeKeyFunction(KeyFunction::Keys({4, 5}), RecordKind::Key, *image->GetKeyRecord(0, 0));
    const KeyLabels labels = test::SampleLabels();
    const ConfigTextExport exported = ExportConfigText(image->Data(), labels);
    ASSERT_TRUE(exported.ok) << exported.error;
    EXPECT_NE(exported.text.find(R"("label": "Coffee\nL\u0009\"x\"")"), std::string::npos) << exported.text;

    const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(exported.text, Catalogue()));
    ASSERT_TRUE(imported->ok) << imported->error;
    EXPECT_EQ(std::memcmp(&imported->data, &image->Data(), kDevConfigSize), 0);
    EXPECT_EQ(imported->labels, labels);

    const ConfigTextExport unlabelled = ExportConfigText(image->Data());
    ASSERT_TRUE(unlabelled.ok);
    EXPECT_EQ(unlabelled.text.find("\"label\""), std::string::npos);
    const auto plain = std::make_unique<ConfigTextImport>(ImportConfigText(unlabelled.text, Catalogue()));
    ASSERT_TRUE(plain->ok);
    // Both imports start from the same image, one with labels and one without, so equal bytes show
    // that labels stay outside it.
    EXPECT_EQ(std::memcmp(&plain->data, &imported->data, kDevConfigSize), 0) << "a label reached the image";
    EXPECT_TRUE(plain->labels.Empty());
}

TEST(KeyLabels, ImportRefusesABadLabelAtItsPlace) {
    const auto image = std::make_unique<CDevConfig>(*Catalogue().FindById(18));
    text::Document document;
    std::string error;
    ASSERT_TRUE(text::ImageToDocument(image->Data(), {}, document, error)) << error;
    struct Case {
        const char* pointer;
        text::Document label;
        std::string error;
    };
    const Case cases[] = {
        {"/keyboard/layers/1/keys/3/label", Repeated("x", 21),
         "/keyboard/layers/1/keys/3/label: line 1 of the label has 21 characters, at most 20 fit"},
        {"/keylock/sets/2/positions/6/label", "a\nb\nc",
         "/keylock/sets/2/positions/6/label: a label has at most 2 lines"},
        {"/keyboard/layers/0/keys/0/label", 7, "/keyboard/layers/0/keys/0/label: expected a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        text::Document changed = document;
        changed[text::Document::json_pointer(c.pointer)] = c.label;
        const auto imported = std::make_unique<ConfigTextImport>(ImportConfigText(changed.dump(), Catalogue()));
        EXPECT_FALSE(imported->ok);
        EXPECT_EQ(imported->error, c.error);
    }
}

}  // namespace
}  // namespace korvel
