#include "LegendSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "ModelCatalogue.h"
#include "PdfWriter.h"
#include "SvgDocument.h"
#include "SvgWriter.h"
#include "TextUtf16.h"

namespace korvel::legends {
namespace {

using testing::FindAll;
using testing::ParseXml;
using testing::XmlElement;

// Rounding to three decimals moves a coordinate by at most 0.0005, and the difference of two by at
// most 0.001.
constexpr double kTolerance = 0.002;  // the SVG keeps three decimals
const std::string kEllipsisUtf8 = "\xE2\x80\xA6";

std::unique_ptr<CDevConfig> ImageOf(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    const ModelInfo* model = catalogue.FindById(modelId);
    EXPECT_NE(model, nullptr) << modelId;
    return std::make_unique<CDevConfig>(*model);
}

// Writes into the image's own record, so it must run before the sheet is built. The assertion ends
// this helper but not the test that called it.
void SetKeys(CDevConfig& image, int layer, int slot, std::vector<std::uint8_t> codes) {
    ASSERT_EQ(EncodeKeyFunction(KeyFunction::Keys(std::move(codes)), RecordKind::Key, *image.GetKeyRecord(layer, slot)),
              KeyFunctionError::None);
}

// The fixed file name and date let tests compare the header word for word. The default {0} prints
// layer 1.
LegendOptions Options(std::vector<int> layers = {0}) {
    LegendOptions options;
    options.layers = std::move(layers);
    options.fileName = u"till.qkbd";
    options.date = u"2026-12-15";
    return options;
}

// One insert as the SVG draws it.
struct Insert {
    // Counts from 0, as the pages of the sheet do.
    int page = 0;
    // Counts from 1, as read from data-layer.
    int layer = 0;
    std::string slot;     // data-slot, empty for keylock positions
    std::string keylock;  // data-keylock, empty for keys
    bool shortened = false;
    double x = 0, y = 0, width = 0, height = 0;
    std::vector<std::string> lines;
};

// The output of one run in its successive forms. pageTexts points into the svg tree beside it, so
// that tree must not change after Render, and a copy of this struct would still point into the
// original.
struct Rendered {
    LegendSheet sheet;
    std::string svgText;
    XmlElement svg;
    std::vector<Insert> inserts;
    std::vector<std::vector<const XmlElement*>> pageTexts;  // texts outside the inserts, per page

    std::vector<Insert> Keys(int layer = 1) const { return Matching(layer, true); }
    std::vector<Insert> Keylock(int layer = 1) const { return Matching(layer, false); }
    std::vector<Insert> Matching(int layer, bool keys) const {
        std::vector<Insert> found;
        for (const Insert& insert : inserts) {
            // An insert with a data-slot is a key and one without it a keylock position, so one
            // comparison serves both queries.
            if (insert.layer == layer && keys == !insert.slot.empty()) found.push_back(insert);
        }
        return found;
    }
    // Gives null when the layer has no insert for that slot. The pointer goes into inserts and
    // holds as long as that vector is unchanged.
    const Insert* Slot(int slot, int layer = 1) const {
        for (const Insert& insert : inserts) {
            if (insert.layer == layer && insert.slot == std::to_string(slot)) return &insert;
        }
        return nullptr;
    }
    // The page texts (header, labels, notes) of a page, in order.
    std::vector<std::string> Texts(int page) const {
        std::vector<std::string> texts;
        for (const XmlElement* text : pageTexts.at(page)) texts.push_back(text->text);
        return texts;
    }
};

// Fills its last parameter instead of returning a value, because the ASSERT macros need a void
// function. Callers wrap it in ASSERT_NO_FATAL_FAILURE, without which a test would go on with a
// half-filled result.
void Render(const CDevConfig& image, const LegendOptions& options, Rendered& rendered) {
    const LegendResult result = BuildLegendSheet(image, options, rendered.sheet);
    ASSERT_EQ(result.status, LegendStatus::Ok) << result.message;
    rendered.svgText = LegendSheetSvg(rendered.sheet);
    std::string error;
    ASSERT_TRUE(ParseXml(rendered.svgText, rendered.svg, error)) << error;
    ASSERT_EQ(rendered.svg.name, "svg");
    const auto pages = FindAll(rendered.svg, [](const XmlElement& e) { return e.HasClass("page"); });
    // Both counts must agree before the loop uses one index for the page elements and the sheet's
    // pages.
    ASSERT_EQ(pages.size(), rendered.sheet.pages.size());
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const XmlElement& page = *pages[n];
        EXPECT_EQ(
            page.Attribute("transform"), "translate(0 " + [&] {
                // to_string gives six decimals, so the zeros and then a bare point are removed to
                // match the SVG: "210.000000" becomes "210." and then "210", and "215.900000"
                // becomes "215.9".
                std::string top = std::to_string(rendered.sheet.height * n);
                top.erase(top.find_last_not_of('0') + 1);
                if (top.back() == '.') top.pop_back();
                return top;
            }() + ")");
        std::vector<const XmlElement*> texts;
        // Looks at direct children only, so the text lines inside an insert do not count as page
        // texts.
        for (const XmlElement& child : page.children) {
            if (child.name == "text") texts.push_back(&child);
            if (!child.HasClass("insert")) continue;
            Insert insert;
            insert.page = static_cast<int>(n);
            insert.layer = std::stoi(child.Attribute("data-layer"));
            insert.slot = child.Attribute("data-slot");
            insert.keylock = child.Attribute("data-keylock");
            insert.shortened = child.Attribute("data-shortened") == "true";
            for (const XmlElement& part : child.children) {
                if (part.name == "rect") {
                    EXPECT_TRUE(part.HasClass("cap"));
                    insert.x = part.Number("x");
                    insert.y = part.Number("y");
                    insert.width = part.Number("width");
                    insert.height = part.Number("height");
                } else if (part.name == "text") {
                    insert.lines.push_back(part.text);
                }
            }
            rendered.inserts.push_back(insert);
        }
        rendered.pageTexts.push_back(texts);
    }
}

// What a model's sheet must look like. The three functions take a button's index and give its slot
// in the key table, its column and its row; lambdas without captures convert to these plain
// pointers.
struct LayoutCase {
    int modelId;
    int keys;
    double pageWidth, pageHeight;
    // The grid place of button index i, in spacings from the first insert.
    int (*slotOf)(int index);
    // Not a whole number, because the groups of a function-key strip are set half a spacing apart.
    double (*columnOf)(int index);
    int (*rowOf)(int index);
};

TEST(LegendSheet, EachLayoutHasOneInsertPerKeyAtItsPlaceAndSize) {
    const LayoutCase cases[] = {
        // General: 7 rows, the table keeps 8 slots per column.
        {9, 98, 297, 210, [](int i) { return i / 7 * 8 + i % 7; }, [](int i) { return static_cast<double>(i / 7); },
         [](int i) { return i % 7; }},
        // General with ten rows: slot = button index.
        {7, 40, 210, 297, [](int i) { return i; }, [](int i) { return static_cast<double>(i / 10); },
         [](int i) { return i % 10; }},
        // Bottom row on top.
        {18, 112, 297, 210, [](int i) { return i; }, [](int i) { return static_cast<double>(i / 8); },
         [](int i) { return (i % 8 + 1) % 8; }},
        // Function-key strip: F1..F12 in groups of four, half a spacing between groups.
        {23, 12, 297, 210, [](int i) { return i; }, [](int i) { return i + i / 4 * 0.5; }, [](int) { return 0; }},
        {26, 12, 297, 210, [](int i) { return i; }, [](int i) { return i + i / 4 * 0.5; }, [](int) { return 0; }},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.modelId);
        const auto image = ImageOf(c.modelId);
        Rendered rendered;
        ASSERT_NO_FATAL_FAILURE(Render(*image, Options(), rendered));
        EXPECT_DOUBLE_EQ(rendered.sheet.spacing, kDefaultPitchMm);
        EXPECT_EQ(rendered.sheet.width, c.pageWidth);
        EXPECT_EQ(rendered.sheet.height, c.pageHeight);
        EXPECT_EQ(rendered.svg.Attribute("width"), std::to_string(static_cast<int>(c.pageWidth)) + "mm");
        // Pages stack: the keylock of model 18 takes a second one.
        EXPECT_EQ(rendered.svg.Attribute("height"),
                  std::to_string(static_cast<int>(c.pageHeight * rendered.sheet.pages.size())) + "mm");
        const auto keys = rendered.Keys();
        ASSERT_EQ(static_cast<int>(keys.size()), c.keys);
        const double left = std::min_element(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.x < b.x; })->x;
        const double top = std::min_element(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
        for (int index = 0; index < c.keys; ++index) {
            SCOPED_TRACE(index);
            const Insert* insert = rendered.Slot(c.slotOf(index));
            ASSERT_NE(insert, nullptr);
            EXPECT_EQ(insert->page, 0);
            EXPECT_NEAR(insert->x - left, c.columnOf(index) * kDefaultPitchMm, kTolerance);
            EXPECT_NEAR(insert->y - top, c.rowOf(index) * kDefaultPitchMm, kTolerance);
            EXPECT_NEAR(insert->width, kDefaultInsertMm, kTolerance);
            EXPECT_NEAR(insert->height, kDefaultInsertMm, kTolerance);
            EXPECT_TRUE(insert->lines.empty());  // a new image has no functions: blank inserts
        }
    }
}

TEST(LegendSheet, KeylockPositionsFormAColumnBesideTheKeysOrOnTheNextPage) {
    struct Case {
        int modelId;
        int keylockPage;  // 0 beside the keys, 1 on a page of its own
    };
    // The 14 key columns of model 18 take 13 * 19.05 + 14 = 261.65 mm. One more column would need
    // 280.7 mm, but A4 landscape leaves 277 between margins of 10 mm, so the keylock moves to a
    // second page.
    for (const Case c : {Case{13, 0}, Case{18, 1}}) {
        SCOPED_TRACE(c.modelId);
        const auto image = ImageOf(c.modelId);
        Rendered rendered;
        ASSERT_NO_FATAL_FAILURE(Render(*image, Options(), rendered));
        const auto keylock = rendered.Keylock();
        ASSERT_EQ(keylock.size(), 7u);
        const auto keys = rendered.Keys();
        // The right edge of the keys: the largest left edge plus the insert's 14 mm.
        const double keysRight =
            std::max_element(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.x < b.x; })->x + 14;
        for (int position = 0; position < 7; ++position) {
            // The inserts come in document order, so this also checks that the positions are
            // written from 1 to 7.
            const Insert& insert = keylock[position];
            EXPECT_EQ(insert.keylock, std::to_string(position + 1));
            EXPECT_EQ(insert.page, c.keylockPage);
            EXPECT_NEAR(insert.x, keylock[0].x, kTolerance);
            EXPECT_NEAR(insert.y - keylock[0].y, position * kDefaultPitchMm, kTolerance);
            EXPECT_NEAR(insert.width, kDefaultInsertMm, kTolerance);
            if (c.keylockPage == 0) {
                EXPECT_GT(insert.x, keysRight);
            }
        }
        const auto texts = rendered.Texts(c.keylockPage);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "Keylock #7"), texts.end());
        EXPECT_EQ(rendered.sheet.pages.size(), static_cast<std::size_t>(c.keylockPage + 1));
        if (c.keylockPage == 1) {
            // Texts(1)[1] is the second header line of the second page, which must still name its
            // layer and say that it continues.
            EXPECT_NE(rendered.Texts(1)[1].find("Layer 1"), std::string::npos);
            EXPECT_NE(rendered.Texts(1)[1].find("(continued)"), std::string::npos);
        }
    }
}

TEST(LegendSheet, HeaderNamesModelLayerFileAndDateAndAllFourLayersFollowInOrder) {
    const auto image = ImageOf(9);
    SetKeys(*image, 2, 0, {4});  // "a" on layer 3 only
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(Render(*image, Options({0, 1, 2, 3}), rendered));
    ASSERT_EQ(rendered.sheet.pages.size(), 4u);
    for (int page = 0; page < 4; ++page) {
        const auto texts = rendered.Texts(page);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], "Hazel (PS/2)");
        // The escaped bytes are a middle dot in UTF-8, with three blanks on either side.
        EXPECT_EQ(texts[1], "Layer " + std::to_string(page + 1) + "   \xC2\xB7   till.qkbd   \xC2\xB7   2026-12-15");
        EXPECT_NE(texts[2].find("Inserts 14 \xC3\x97 14 mm, spacing 19.05 mm (key pitch 19.05 mm)"), std::string::npos);
        EXPECT_EQ(rendered.Keys(page + 1).size(), 98u);
        // Page 2 is layer 3, the one given a function; the same slot on the other layers must stay
        // blank, which shows that functions do not leak between layers.
        EXPECT_EQ(rendered.Slot(0, page + 1)->lines,
                  page == 2 ? std::vector<std::string>{"a"} : std::vector<std::string>{});
    }
}

TEST(LegendSheet, ALongFileNameIsSetSmallerWithinTheMarginsAndKeptWhole) {
    const auto image = ImageOf(7);  // portrait: the narrowest header
    LegendOptions options = Options();
    // The W alone measure 141.6 em, about 453 mm at the usual 3.2 mm, while portrait A4 has 190 mm
    // between its margins.
    options.fileName = std::u16string(150, u'W') + u".qkbd";
    LegendSheet sheet;
    ASSERT_EQ(BuildLegendSheet(*image, options, sheet).status, LegendStatus::Ok);
    ASSERT_EQ(sheet.width, 210);
    const SheetText& info = sheet.pages[0].texts[1];
    EXPECT_NE(info.text.find(options.fileName), std::u16string::npos);
    // The smaller size makes the line end exactly at the right margin, 200 mm from the left edge.
    EXPECT_NEAR(info.x + info.width, 210 - 10, 1e-9);
    EXPECT_LT(info.size, 3.2);
    for (const SheetText& text : sheet.pages[0].texts) EXPECT_LE(text.x + text.width, 200 + 1e-9);
}

TEST(LegendSheet, TextsOfKeysHeaderAndLabelsAreEscapedForXml) {
    const auto image = ImageOf(18);
    image->Data().keyNameLanguage = 7;  // code 30 is "&" and code 100 "<" in this language
    image->Data().SetModelName(u"Rowan <&> \"'");
    SetKeys(*image, 0, 0, {30, 100});
    // The layer is given from 0, so the insert must read "2".
    ASSERT_EQ(EncodeKeyFunction(KeyFunction::Layer(1), RecordKind::Keylock, *image->GetKeylockRecord(0, nullptr, 0)),
              KeyFunctionError::None);
    LegendOptions options = Options();
    // The control character after the markup has no place in XML and must arrive as U+FFFD.
    options.fileName = u"a&b<c>\u0001.qkbd";
    options.words.layer = u"Ebene<&>";
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(Render(*image, options, rendered));  // parses strictly
    EXPECT_EQ(rendered.Slot(0)->lines, std::vector<std::string>{"& <"});
    // Whole words on two lines rather than "Ebene<" and "&> 2" at a larger size.
    EXPECT_EQ(rendered.Keylock()[0].lines, (std::vector<std::string>{"Ebene<&>", "2"}));
    // The parser turns entities back into characters, so a correctly escaped text compares equal
    // to the original.
    EXPECT_EQ(rendered.Texts(0)[0], "Rowan <&> \"'");
    EXPECT_NE(rendered.Texts(0)[1].find("a&b<c>\xEF\xBF\xBD.qkbd"), std::string::npos);
    // Searches the raw text, since the parsed tree would not show how the character was written.
    EXPECT_EQ(rendered.svgText.find('\x01'), std::string::npos);
}

TEST(LegendSheet, EscapeXmlReplacesWhatXmlCannotCarry) {
    struct Case {
        std::u16string text;
        std::string escaped;
    };
    // The text with a NUL is given its length of 9, because without it the string would end at the
    // NUL. Its expected bytes are split before "bell", since the b would otherwise be read as
    // another digit of the hex escape. The lone surrogate is built from a number because a literal
    // cannot hold one.
    const Case cases[] = {
        {u"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
        {u"tab\tkept", "tab\tkept"},
        {std::u16string(u"nul\0bell\a", 9),
         "nul\xEF\xBF\xBD"
         "bell\xEF\xBF\xBD"},
        {u"\uFFFE\uFFFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xEF\xBF\xBDx"},
        {u"\u20AC", "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeXml(c.text), c.escaped) << ToUtf8(c.text);
}

// The notes on pages [fromPage, toPage).
std::string NoteText(const Rendered& rendered, std::size_t fromPage, std::size_t toPage) {
    // The notes follow the heading; their lines join with blanks.
    std::string notes;
    // Stays set from one page to the next, because notes can run on without a new heading.
    bool inNotes = false;
    for (std::size_t page = fromPage; page < toPage; ++page) {
        // Continued pages repeat their header, which must not end up in the notes: the line with
        // the middle dots, the one on insert sizes and the model name are left out. A "Keylock #"
        // text is a heading without a colon and a note with one, so "Keylock #3: ..." is kept.
        for (const std::string& text : rendered.Texts(static_cast<int>(page))) {
            if (text == "Shortened on the inserts above:") {
                inNotes = true;
            } else if (inNotes && text.find("   \xC2\xB7   ") == std::string::npos && text.find("Inserts ") != 0 &&
                       text != "Rowan (USB)" &&
                       !(text.starts_with("Keylock #") && text.find(':') == std::string::npos)) {
                notes += (notes.empty() ? "" : " ") + text;
            }
        }
    }
    return notes;
}

TEST(LegendSheet, TextsTooLongForAnInsertEndInAnEllipsisAndAreListedInFullBelowTheirBlock) {
    const auto image = ImageOf(18);
    const std::vector<std::uint8_t> longSequence(29, 70);  // 29 x "PrintScreen"
    SetKeys(*image, 0, 0, longSequence);
    SetKeys(*image, 0, 8, {4, 5});
    ASSERT_EQ(EncodeKeyFunction(KeyFunction::Keys(longSequence), RecordKind::Keylock,
                                *image->GetKeylockRecord(2, nullptr, 0)),
              KeyFunctionError::None);
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(Render(*image, Options(), rendered));
    ASSERT_EQ(rendered.sheet.pages.size(), 2u);
    const Insert* shortened = rendered.Slot(0);
    ASSERT_NE(shortened, nullptr);
    EXPECT_TRUE(shortened->shortened);
    ASSERT_FALSE(shortened->lines.empty());
    EXPECT_TRUE(shortened->lines.back().ends_with(kEllipsisUtf8));
    EXPECT_FALSE(rendered.Slot(8)->shortened);
    EXPECT_EQ(rendered.Slot(8)->lines, std::vector<std::string>{"a b"});
    EXPECT_TRUE(rendered.Keylock()[2].shortened);

    const std::string fullText =
        ToUtf8(TrimWhiteSpace(KeyText(*image->GetKeyRecord(0, 0), KeyTextForm::Long, image->Data().keyNameLanguage)));
    // The keys' note stays below the keys on the first page, the keylock's
    // follows the keylock on the second. Slot 0 is drawn in the second row:
    // the bottom row of the table is on top.
    EXPECT_EQ(NoteText(rendered, 0, 1), "row 2, column 1: " + fullText);
    EXPECT_EQ(NoteText(rendered, 1, 2), "Keylock #3: " + fullText);
    for (const SheetText& text : rendered.sheet.pages[0].texts) {
        if (text.text.starts_with(u"row 2")) {
            EXPECT_GT(text.y, shortened->y + rendered.sheet.spacing * 7);
        }
    }
}

TEST(LegendSheet, NotesThatFillThePageContinueOnPagesOfTheSameLayer) {
    const auto image = ImageOf(18);
    // Giving all 112 keys a text too long for their inserts makes one note per key, more than the
    // space on the first pages holds.
    for (int slot = 0; slot < 112; ++slot) SetKeys(*image, 1, slot, std::vector<std::uint8_t>(29, 70));
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(Render(*image, Options({1}), rendered));
    ASSERT_GT(rendered.sheet.pages.size(), 2u);
    const std::string notes = NoteText(rendered, 0, rendered.sheet.pages.size());
    // 14 columns of 8 rows name all 112 keys, so a note lost at a page break would show.
    for (int column = 1; column <= 14; ++column) {
        for (int row = 1; row <= 8; ++row) {
            const std::string place = "row " + std::to_string(row) + ", column " + std::to_string(column) + ": ";
            EXPECT_NE(notes.find(place), std::string::npos) << place;
        }
    }
    for (const SheetPage& page : rendered.sheet.pages) {
        EXPECT_EQ(page.layer, 1);
        for (const SheetText& text : page.texts) {
            EXPECT_LE(text.y, rendered.sheet.height - 10 + 1e-9) << ToUtf8(text.text);
            // x is the left edge only for texts anchored at the start, so the width is added for
            // those alone.
            EXPECT_LE(text.x + (text.anchor == TextAnchor::Start ? text.width : 0), rendered.sheet.width - 10 + 1e-9);
        }
    }
    // The pages added for notes do not draw the keys again, so the layer still has exactly one
    // insert per key.
    EXPECT_EQ(rendered.Keys(2).size(), 112u);
}

TEST(LegendSheet, LetterPaperNarrowsTheSpacingButKeepsTheInsertsTrueSize) {
    const auto image = ImageOf(18);
    LegendOptions options = Options();
    options.paper = Paper::Letter;
    Rendered rendered;
    ASSERT_NO_FATAL_FAILURE(Render(*image, options, rendered));
    EXPECT_EQ(rendered.svg.Attribute("width"), "279.4mm");
    EXPECT_EQ(rendered.sheet.height, 215.9);
    EXPECT_EQ(rendered.svg.Attribute("height"), "431.8mm");
    EXPECT_EQ(rendered.svg.Attribute("viewBox"), "0 0 279.4 431.8");  // two pages: the keylock has its own
    const double spacing = rendered.sheet.spacing;
    // The 13 gaps share what the margins and one insert leave: 245.4 / 13 is about 18.877 mm,
    // which the header shows as 18.88. The full pitch would need 261.65 mm of the 259.4 available.
    EXPECT_NEAR(spacing, (279.4 - 20 - 14) / 13, 1e-9);
    for (const Insert& insert : rendered.inserts) {
        EXPECT_NEAR(insert.width, 14, kTolerance);
        EXPECT_GE(insert.x, 10 - kTolerance);
        EXPECT_LE(insert.x + insert.width, 279.4 - 10 + kTolerance);
    }
    // Slot 8 is the first of the second column, one spacing to the right of slot 0.
    EXPECT_NEAR(rendered.Slot(8)->x - rendered.Slot(0)->x, spacing, kTolerance);
    EXPECT_NE(rendered.Texts(0)[2].find("spacing 18.88 mm (key pitch 19.05 mm)"), std::string::npos);
}

// A printer reports its paper as it is oriented; the sheet turns it as the
// keys need, and a larger paper gives the keys their full pitch.
TEST(LegendSheet, APrintersPaperStandsInForTheChosenPaperInEitherOrientation) {
    const auto image = ImageOf(18);
    LegendSheet a4;
    ASSERT_EQ(BuildLegendSheet(*image, Options(), a4).status, LegendStatus::Ok);
    for (const auto& [width, height] : {std::pair{210.0, 297.0}, std::pair{297.0, 210.0}}) {
        SCOPED_TRACE(width);
        LegendOptions options = Options();
        options.paper = Paper::Letter;  // the printer's paper wins
        options.paperWidthMm = width;
        options.paperHeightMm = height;
        LegendSheet sheet;
        ASSERT_EQ(BuildLegendSheet(*image, options, sheet).status, LegendStatus::Ok);
        EXPECT_EQ(sheet.width, a4.width);
        EXPECT_EQ(sheet.height, a4.height);
        EXPECT_EQ(sheet.spacing, a4.spacing);
        EXPECT_EQ(sheet.pages.size(), a4.pages.size());
    }
    LegendOptions a3 = Options();
    a3.paperWidthMm = 297;
    a3.paperHeightMm = 420;
    LegendSheet sheet;
    ASSERT_EQ(BuildLegendSheet(*image, a3, sheet).status, LegendStatus::Ok);
    EXPECT_EQ(sheet.spacing, kDefaultPitchMm);
    EXPECT_EQ(std::max(sheet.width, sheet.height), 420);
}

TEST(LegendSheet, RefusesWhatItCannotPrintWithAReason) {
    struct Case {
        const char* name;
        int modelId;
        void (*change)(CDevConfig&, LegendOptions&);
        LegendStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"MSR only", 1, [](CDevConfig&, LegendOptions&) {}, LegendStatus::NothingToPrint,
         "the model has neither keys nor a keylock"},
        {"no rows", 18, [](CDevConfig& image, LegendOptions&) { image.Data().keyRows = 0; },
         LegendStatus::InvalidKeyCount, "Invalid key count definition error. (Buttons: 112, Rows: 0, Columns: 14)"},
        {"layer 5", 18, [](CDevConfig&, LegendOptions& options) { options.layers = {4}; }, LegendStatus::BadOptions,
         "layers are 1 to 4"},
        {"no layer", 18, [](CDevConfig&, LegendOptions& options) { options.layers.clear(); }, LegendStatus::BadOptions,
         "no layer to print"},
        {"pitch below the insert", 18, [](CDevConfig&, LegendOptions& options) { options.pitchMm = 14.5; },
         LegendStatus::BadOptions, "the key pitch must be at least 1 mm more than the insert size and at most 120 mm"},
        {"insert not a number", 18, [](CDevConfig&, LegendOptions& options) { options.insertMm = 0.0 / 0.0; },
         LegendStatus::BadOptions, "the insert size must be 6 to 40 mm"},
        {"large inserts on Letter", 18,
         [](CDevConfig&, LegendOptions& options) {
             options.insertMm = 30;
             options.pitchMm = 31;
             options.paper = Paper::Letter;
         },
         LegendStatus::DoesNotFit,
         "the keys do not fit on the paper at this insert size; choose a smaller insert or larger paper"},
        {"a receipt printer's paper", 18,
         [](CDevConfig&, LegendOptions& options) {
             options.paperWidthMm = 58;
             options.paperHeightMm = 200;
         },
         LegendStatus::DoesNotFit,
         "the keys do not fit on the paper at this insert size; choose a smaller insert or larger paper"},
        {"printer paper with one side", 18, [](CDevConfig&, LegendOptions& options) { options.paperWidthMm = 210; },
         LegendStatus::BadOptions, "the paper must be more than 0 and at most 2000 mm on each side"},
        {"printer paper not a number", 18,
         [](CDevConfig&, LegendOptions& options) {
             options.paperWidthMm = 0.0 / 0.0;
             options.paperHeightMm = 297;
         },
         LegendStatus::BadOptions, "the paper must be more than 0 and at most 2000 mm on each side"},
        {"printer paper of a confused driver", 18,
         [](CDevConfig&, LegendOptions& options) {
             options.paperWidthMm = 210;
             options.paperHeightMm = 1e12;
         },
         LegendStatus::BadOptions, "the paper must be more than 0 and at most 2000 mm on each side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = ImageOf(c.modelId);
        LegendOptions options = Options();
        c.change(*image, options);
        LegendSheet sheet;
        sheet.width = 1;
        const LegendResult result = BuildLegendSheet(*image, options, sheet);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(sheet.pages.empty());
        EXPECT_EQ(sheet.width, 0);
    }
}

TEST(LegendSheetPdf, HasOnePaperPagePerSheetPage) {
    if (!PdfOutputAvailable()) {
        // Without PDF output the function must still answer, with no bytes; that is checked before
        // the rest is skipped.
        EXPECT_TRUE(LegendSheetPdf(LegendSheet{}).empty());
        GTEST_SKIP() << "this build has no PDF output";
    }
    const auto image = ImageOf(18);
    SetKeys(*image, 0, 0, {30, 100});
    LegendSheet sheet;
    ASSERT_EQ(BuildLegendSheet(*image, Options({0, 3}), sheet).status, LegendStatus::Ok);
    const auto pdf = LegendSheetPdf(sheet);
    // Built from iterators, so zero bytes in the binary data do not cut the string short.
    const std::string text(pdf.begin(), pdf.end());
    EXPECT_TRUE(text.starts_with("%PDF-"));
    // The page tree of a PDF states its number of pages under /Count, so this matches paper pages
    // to sheet pages, including those the keylock adds.
    EXPECT_NE(text.find("/Count " + std::to_string(sheet.pages.size())), std::string::npos);
    // A4 landscape in points.
    EXPECT_NE(text.find("/MediaBox [ 0 0 841.889764 595.275591 ]"), std::string::npos);
}

}  // namespace
}  // namespace korvel::legends
