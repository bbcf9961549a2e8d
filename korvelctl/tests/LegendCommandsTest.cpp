// korvelctl legends, run in process end to end.
#include <gtest/gtest.h>

#include <memory>

#include "ConfigFile.h"
#include "KeyFunction.h"
#include "LegendFile.h"
#include "ModelCatalogue.h"
#include "PdfWriter.h"
#include "RunKorvelctl.h"
#include "TempFolder.h"
#include "TextUtf16.h"
#include "WrittenFiles.h"

namespace korvel::ctl {
namespace {

using korvel::testing::CountOccurrences;
using korvel::testing::ReadTextFile;
using korvel::testing::TempFolder;

// Runs the legends command in process and checks its exit code, its messages and the sheet it
// writes. SetUp saves a configuration with one key sequence in it, and the tests pass that file to
// the command with varying options and an output path in the same temporary folder. They cover SVG
// sheets, PDF output that depends on the build, and refused options or inputs, which must leave an
// existing output file as it was.
class KorvelctlLegends : public ::testing::Test {
protected:
    void SetUp() override {
        const CModelCatalogue catalogue(kDefaultEditionName);
        auto image = std::make_unique<CDevConfig>(*catalogue.FindById(18));
        // Layer index 1 is layer 2 on the command line, and key codes 4 and 5 appear on the sheet
        // as "a b", the text the SVG test counts.
        ASSERT_EQ(EncodeKeyFunction(KeyFunction::Keys({4, 5}), RecordKind::Key, *image->GetKeyRecord(1, 8)),
                  KeyFunctionError::None);
        std::error_code error;
        ASSERT_TRUE(SaveConfigurationFile(*image, input_, error)) << error.message();
    }

    // Must stay declared before input_, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    TempFolder folder_;
    const std::string input_ = (folder_ / "till.qkbd").string();
};

TEST_F(KorvelctlLegends, WritesTheSheetOfOneLayerOrAllFour) {
    struct Case {
        std::vector<std::string> options;
        int pages;
        int inserts;
    };
    // A layer takes 2 pages and 112 + 7 = 119 inserts, so four layers make 8 pages and 476
    // inserts. Leaving out --layer means the same as "all".
    const Case cases[] = {
        {{}, 8, 4 * (112 + 7)},  // all layers: keys and then the keylock each
        {{"--layer", "all"}, 8, 4 * (112 + 7)},
        {{"--layer", "2", "--paper", "Letter", "--pitch-mm", "19"}, 2, 112 + 7},
    };
    for (const Case& c : cases) {
        const auto output = (folder_ / "legends.svg").string();
        std::vector<std::string> args{"legends", input_, "-o", output};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The date is taken before and after the run, and either is accepted in the header, so a
        // run across midnight does not fail the test.
        const std::string before = ToUtf8(legends::TodayForHeader());
        const Outcome outcome = Korvelctl(args);
        const std::string after = ToUtf8(legends::TodayForHeader());
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_EQ(outcome.out, output + ": " + std::to_string(c.pages) + " pages\n");
        const std::string svg = ReadTextFile(output);
        EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
        EXPECT_EQ(CountOccurrences(svg, "<g class=\"page\""), c.pages);
        EXPECT_EQ(CountOccurrences(svg, "<g class=\"insert\""), c.inserts);
        const bool today = svg.find("till.qkbd   \xC2\xB7   " + before) != std::string::npos ||
                           svg.find("till.qkbd   \xC2\xB7   " + after) != std::string::npos;
        EXPECT_TRUE(today);
        // Layer 2 is part of each case, so the count is 1 whether one layer or all four are drawn.
        EXPECT_EQ(CountOccurrences(svg, ">a b</text>"), 1);  // slot 8 of layer 2 only
    }
}

TEST_F(KorvelctlLegends, PdfWhereTheBuildDrawsIt) {
    // The upper-case ending checks that the choice of format ignores case.
    const auto output = (folder_ / "legends.PDF").string();
    const Outcome outcome = Korvelctl({"legends", input_, "--layer", "1", "-o", output});
    if (legends::PdfOutputAvailable()) {
        ASSERT_EQ(outcome.code, 0) << outcome.err;
        EXPECT_TRUE(ReadTextFile(output).starts_with("%PDF-"));
    } else {
        EXPECT_EQ(outcome.code, 2);
        EXPECT_EQ(outcome.err, "korvelctl: legends: this build writes no PDF; write an .svg file and print that\n");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST_F(KorvelctlLegends, BadOptionsAndInputsFailWithOneLineAndLeaveTheOutputAlone) {
    const auto output = (folder_ / "kept.svg").string();
    {
        // The inner scope closes the stream, so the old content is on disk before the first
        // command runs.
        std::ofstream previous(output, std::ios::binary);
        previous << "previous sheet";
    }
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const auto missing = (folder_ / "missing.qkbd").string();
    // Layers 0 and 5 lie just outside the range 1 to 4. "19mm" begins with a valid number and
    // "nan" is one to the usual parsers, yet both are refused. Insert 30 with pitch 31 just meets
    // the rule of 1 mm more, so that case gets past the pitch check and fails on the paper size.
    const Case cases[] = {
        {{"legends", input_, "--layer", "5", "-o", output}, "legends: unknown layer 5 (1, 2, 3, 4 or all)"},
        {{"legends", input_, "--layer", "0", "-o", output}, "legends: unknown layer 0 (1, 2, 3, 4 or all)"},
        {{"legends", input_, "--paper", "A3", "-o", output}, "legends: unknown paper A3 (A4 or Letter)"},
        {{"legends", input_, "--pitch-mm", "19mm", "-o", output},
         "legends: --pitch-mm takes millimetres, e.g. 19.05, not 19mm"},
        {{"legends", input_, "--insert-mm", "nan", "-o", output},
         "legends: --insert-mm takes millimetres, e.g. 19.05, not nan"},
        {{"legends", input_, "--pitch-mm", "10", "-o", output},
         "legends: the key pitch must be at least 1 mm more than the insert size and at most 120 mm"},
        {{"legends", input_, "--insert-mm", "30", "--pitch-mm", "31", "--paper", "Letter", "-o", output},
         "legends: the keys do not fit on the paper at this insert size; choose a smaller insert or larger paper"},
        {{"legends", input_, "-o", (folder_ / "sheet.png").string()},
         "legends: the output file must end in .svg or .pdf: " + (folder_ / "sheet.png").string()},
        {{"legends", missing, "-o", output}, "no such file: " + missing},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, 2) << c.err;
        EXPECT_EQ(outcome.err, "korvelctl: " + c.err + "\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(ReadTextFile(output), "previous sheet");
        EXPECT_FALSE(std::filesystem::exists(folder_ / "sheet.png"));
    }
}

}  // namespace
}  // namespace korvel::ctl
