#include "PrintJob.h"

#include <gtest/gtest.h>

namespace korvel::legends {
namespace {

// Two pages for layer 1 (keys, then the keylock), one each for layers 2 and 4.
LegendSheet SheetOfLayers() {
    LegendSheet sheet;
    for (const int layer : {0, 0, 1, 3}) sheet.pages.push_back(SheetPage{layer, {}, {}, {}});
    return sheet;
}

TEST(PrintJob, PagesToPrintFollowTheChoiceAndTheCopies) {
    struct Case {
        const char* name;
        PrintChoice choice;
        std::vector<std::size_t> pages;
    };
    const Case cases[] = {
        {"all", {}, {0, 1, 2, 3}},
        {"a range", {PageChoice::Ranges, {{2, 3}}}, {1, 2}},
        {"ranges in the order given", {PageChoice::Ranges, {{4, 4}, {1, 2}}}, {3, 0, 1}},
        {"a range past the sheet", {PageChoice::Ranges, {{3, 99}}}, {2, 3}},
        {"a range before the first page", {PageChoice::Ranges, {{-5, 1}}}, {0}},
        {"the shown layer", {PageChoice::Layer, {}, 0}, {0, 1}},
        {"collated copies", {PageChoice::Ranges, {{1, 2}}, 0, 2, true}, {0, 1, 0, 1}},
        {"uncollated copies", {PageChoice::Ranges, {{1, 2}}, 0, 3, false}, {0, 0, 0, 1, 1, 1}},
    };
    const LegendSheet sheet = SheetOfLayers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintOrder order = PagesToPrint(sheet, c.choice);
        EXPECT_EQ(order.error, "");
        EXPECT_EQ(order.pages, c.pages);
    }
}

TEST(PrintJob, AJobThatWouldPrintNothingOrTooMuchSaysWhy) {
    struct Case {
        const char* name;
        PrintChoice choice;
        const char* error;
    };
    const Case cases[] = {
        {"a layer without pages", {PageChoice::Layer, {}, 2}, "the sheet has no page of layer 3"},
        {"ranges past the sheet", {PageChoice::Ranges, {{5, 9}}}, "the chosen pages are not on the sheet of 4 pages"},
        {"a reversed range", {PageChoice::Ranges, {{3, 2}}}, "the chosen pages are not on the sheet of 4 pages"},
        {"no copies", {PageChoice::All, {}, 0, 0}, "the number of copies must be 1 to 999"},
        {"a driver's copy count", {PageChoice::All, {}, 0, 65535}, "the number of copies must be 1 to 999"},
    };
    const LegendSheet sheet = SheetOfLayers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintOrder order = PagesToPrint(sheet, c.choice);
        EXPECT_EQ(order.error, c.error);
        EXPECT_TRUE(order.pages.empty());
    }
}

// A4 at 600 dpi with the printable area 141 and 100 dots in, as Wine's
// PostScript driver reports it; and a printer whose dots are not square.
TEST(PrintJob, PrinterMappingPutsTheMillimetresOfThePaperOnTheDevice) {
    const PrinterPage a4{600, 600, 4958, 7016, 141, 100};
    ASSERT_TRUE(PlausiblePrinterPage(a4));
    EXPECT_NEAR(PaperWidthMm(a4), 209.89, 0.01);
    EXPECT_NEAR(PaperHeightMm(a4), 297.01, 0.01);
    const DeviceMapping mapping = PrinterMapping(a4);
    EXPECT_NEAR(mapping.Width(14), 330.71, 0.01);
    EXPECT_NEAR(mapping.X(0), -141, 1e-9);  // the paper's edge lies before the printable area
    EXPECT_NEAR(mapping.Y(10), 10 * 600 / 25.4 - 100, 1e-9);

    const PrinterPage draft{360, 180, 2976, 2104, 0, 0};
    const DeviceMapping oblong = PrinterMapping(draft);
    EXPECT_NEAR(oblong.Width(14), 198.43, 0.01);
    EXPECT_NEAR(oblong.Height(14), 99.21, 0.01);
    EXPECT_NEAR(PaperHeightMm(draft), 296.9, 0.1);
}

TEST(PrintJob, APageNoPrinterHasIsNotPlausible) {
    const PrinterPage pages[] = {
        {0, 600, 4958, 7016, 0, 0},
        {600, 600, 0, 7016, 0, 0},
        {600, 600, 4958, 7016, -1, 0},
        {600, 600, 4958, 7016, 0, 7016},
    };
    for (const PrinterPage& page : pages) EXPECT_FALSE(PlausiblePrinterPage(page));
}

}  // namespace
}  // namespace korvel::legends
