// "-" as standard input and output, and pipes and devices named as files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>

#include "ConfigFile.h"
#include "FileIO.h"
#include "PdfWriter.h"
#include "RunKorvelctl.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace korvel::ctl {
namespace {

using korvel::testing::TempFolder;

// A stream that never ends, as /dev/zero.
class EndlessInput final : public std::streambuf {
public:
    EndlessInput() { setg(block_, block_, block_ + sizeof block_); }

protected:
    int_type underflow() override {
        setg(block_, block_, block_ + sizeof block_);
        return traits_type::to_int_type(block_[0]);
    }

private:
    char block_[4096] = {'{'};
};

class StandardStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto image = test::NewImage(test::MODEL_ROWAN_USB);
        test::FillCompletely(*image);
        std::error_code error;
        ASSERT_TRUE(SaveConfigurationFile(*image, folder / "till.qkbd", error)) << error.message();
        imageBytes = ConfigurationFileBytes(*image);
        const Outcome exported = Korvelctl({"export", Path("till.qkbd")});
        ASSERT_EQ(exported.code, 0) << exported.err;
        text = exported.out;
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    std::string ImageText() const { return std::string(imageBytes.begin(), imageBytes.end()); }
    std::vector<std::uint8_t> FileBytes(const std::string& name) const {
        return ReadWholeFile(folder / name, 1 << 20).bytes;
    }

    TempFolder folder;
    std::vector<std::uint8_t> imageBytes;
    std::string text;
};

TEST_F(StandardStreamsTest, DashReadsStandardInputInEitherForm) {
    const struct {
        std::vector<std::string> args;
        bool asImage;  // else the text form goes in
        int code;
        std::string out;  // the start of it
    } cases[] = {
        {{"check", "-"}, true, 0, "ok\n"},
        {{"show", "-"}, true, 0, "model: 18"},
        {{"diff", "-", Path("till.qkbd")}, true, 0, ""},
        {{"diff", "-", Path("till.qkbd")}, false, 0, ""},
        {{"diff", Path("till.qkbd"), "-"}, false, 0, ""},
        {{"export", "-"}, true, 0, "{"},
        {{"import", "-", "-o", Path("imported.qkbd")}, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.asImage ? " of the image" : " of the text"));
        std::istringstream input(c.asImage ? ImageText() : text);
        const Outcome outcome = Korvelctl(c.args, input);
        EXPECT_EQ(outcome.code, c.code) << outcome.err;
        EXPECT_TRUE(outcome.out.starts_with(c.out)) << outcome.out.substr(0, 200);
    }
    EXPECT_EQ(FileBytes("imported.qkbd"), imageBytes);
    std::istringstream twice(text);
    const Outcome both = Korvelctl({"diff", "-", "-"}, twice);
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("standard input (-) can be one side only"), std::string::npos) << both.err;
}

TEST_F(StandardStreamsTest, HostileStandardInputIsAFileErrorThatWritesNothing) {
    const std::string garbage = "\x89PNG\r\n\x1a\n\x00\xff\xfe binary";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;  // empty: the endless stream
        std::string error;
    } cases[] = {
        {"garbage as text", {"import", "-", "-o", Path("out.qkbd")}, garbage, "korvelctl: -: "},
        {"garbage as an image", {"check", "-"}, garbage, "korvelctl: The file contains wrong contents"},
        {"nothing", {"import", "-", "-o", Path("out.qkbd")}, std::string(1, ' '), "korvelctl: -: "},
        {"endless", {"import", "-", "-o", Path("out.qkbd")}, "", "korvelctl: -: larger than any configuration text"},
        {"endless, an image wanted", {"show", "-"}, "", "korvelctl: The file contains wrong contents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EndlessInput endless;
        std::istringstream given(c.input);
        std::istream input(c.input.empty() ? static_cast<std::streambuf*>(&endless) : given.rdbuf());
        const Outcome outcome = Korvelctl(c.args, input);
        // check's refusal is its answer; every other command cannot use the file.
        EXPECT_EQ(outcome.code, c.args[0] == "check" ? 1 : 2);
        EXPECT_TRUE(outcome.err.starts_with(c.error)) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "out.qkbd"));
    }
}

TEST_F(StandardStreamsTest, DashIsStandardOutputOfExportAndLegends) {
    const Outcome exported = Korvelctl({"export", Path("till.qkbd"), "-o", "-"});
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, text);
    const Outcome svg = Korvelctl({"legends", Path("till.qkbd"), "-o", "-", "--format", "svg"});
    EXPECT_EQ(svg.code, 0) << svg.err;
    EXPECT_NE(svg.out.find("<svg"), std::string::npos) << svg.out.substr(0, 200);
    EXPECT_TRUE(svg.out.ends_with("</svg>\n")) << svg.out.substr(svg.out.size() - 100);
    const Outcome pdf = Korvelctl({"legends", Path("till.qkbd"), "-o", "-", "--format", "pdf"});
    if (legends::PdfOutputAvailable()) {
        EXPECT_EQ(pdf.code, 0) << pdf.err;
        EXPECT_TRUE(pdf.out.starts_with("%PDF-")) << pdf.out.substr(0, 20);
    } else {
        EXPECT_EQ(pdf.code, 2);
        EXPECT_NE(pdf.err.find("this build writes no PDF"), std::string::npos) << pdf.err;
    }
    const Outcome mismatch = Korvelctl({"legends", Path("till.qkbd"), "-o", Path("x.svg"), "--format", "pdf"});
    EXPECT_EQ(mismatch.code, 2);
    EXPECT_NE(mismatch.err.find("the output file must end in .pdf"), std::string::npos) << mismatch.err;
    EXPECT_EQ(Korvelctl({"legends", Path("till.qkbd"), "-o", "-", "--format", "png"}).code, 2);
    // No file named "-" appears anywhere.
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// Outputs that are files (images, traces) refuse "-" instead of making a
// file of that name.
TEST_F(StandardStreamsTest, DashIsNoOutputOfTheCommandsThatWriteFiles) {
    const std::vector<std::string> commands[] = {
        {"new", "18", "-o", "-"},
        {"import", Path("till.json"), "-o", "-"},
        {"set", Path("till.qkbd"), "--slot", "0", "--clear", "-o", "-"},
        {"read", Path("till.qkbd"), "--device", "sim:" + Path("device.bin"), "-o", "-"},
        {"write", Path("till.qkbd"), "--device", "sim:" + Path("device.bin"), "--trace", "-"},
        {"export-firmware", Path("till.qkbd"), "--source", Path("till.qkbd"), "-o", "-"},
    };
    ASSERT_EQ(Korvelctl({"export", Path("till.qkbd"), "-o", Path("till.json")}).code, 0);
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        const Outcome outcome = Korvelctl(args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find("this output goes to a file, not to standard output (-)"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.out.find("verified"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists("-"));
    EXPECT_FALSE(std::filesystem::exists(folder / "device.bin"));
}

TEST_F(StandardStreamsTest, DoubleDashLetsAFileBeginWithADash) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    std::filesystem::copy_file("till.qkbd", "-x.qkbd");
    const Outcome shown = Korvelctl({"show", "--", "-x.qkbd"});
    const Outcome withoutEnd = Korvelctl({"show", "-x.qkbd"});
    std::filesystem::current_path(here);
    EXPECT_EQ(shown.code, 0) << shown.err;
    EXPECT_TRUE(shown.out.starts_with("model: 18")) << shown.out.substr(0, 100);
    EXPECT_EQ(withoutEnd.code, 2);
    EXPECT_NE(withoutEnd.err.find("unknown option -x.qkbd"), std::string::npos) << withoutEnd.err;
}

#ifndef _WIN32
// A character device or pipe is read as a stream: /dev/null is an empty
// text (exit 2 with the reason), never "cannot open" (exit 1 before).
TEST_F(StandardStreamsTest, ADeviceNamedAsAFileIsReadAsAStream) {
    const Outcome outcome = Korvelctl({"import", "/dev/null", "-o", Path("out.qkbd")});
    EXPECT_EQ(outcome.code, 2);
    EXPECT_TRUE(outcome.err.starts_with("korvelctl: /dev/null: ")) << outcome.err;
    EXPECT_EQ(outcome.err.find("Could not open"), std::string::npos) << outcome.err;
    const Outcome zero = Korvelctl({"check", "/dev/zero"});
    EXPECT_EQ(zero.code, 1);
    EXPECT_NE(zero.err.find("wrong contents"), std::string::npos) << zero.err;
}
#endif

}  // namespace
}  // namespace korvel::ctl
