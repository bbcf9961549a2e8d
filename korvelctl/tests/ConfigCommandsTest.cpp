// korvelctl's configuration commands, run in process end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "ConfigFile.h"
#include "ConfigMessages.h"
#include "KeyCodes.h"
#include "RunKorvelctl.h"
#include "ModelCatalogue.h"
#include "OldFormatImport.h"
#include "TempFolder.h"
#include "TextUtf16.h"

namespace korvel::ctl {
namespace {

using Bytes = std::vector<std::uint8_t>;
using korvel::testing::TempFolder;

// The message texts are UTF-16 and korvelctl prints UTF-8, so they are converted before a
// comparison with its output.
std::string Text(int messageId) { return ToUtf8(DefaultConfigMessageText(messageId)); }

Bytes ReadBytes(const std::filesystem::path& path) {
    // Binary mode keeps Windows from translating line ends inside the image. A file that cannot be
    // opened gives an empty vector, not a failure.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<CDevConfig> NewImage(int modelId, std::u16string_view edition = kDefaultEditionName) {
    const CModelCatalogue catalogue(edition);
    // The lookup result is dereferenced untested, so the id must exist in the given edition: 28
    // needs u"DUV", for example, and is unknown in the default one.
    return std::make_unique<CDevConfig>(*catalogue.FindById(modelId));
}

std::filesystem::path Save(CDevConfig& image, const std::filesystem::path& path) {
    std::error_code error;
    // A failed save marks the test as failed but lets it run on. The path is returned so that a
    // call can stand directly inside an argument list.
    EXPECT_TRUE(SaveConfigurationFile(image, path, error)) << error.message();
    return path;
}

std::unique_ptr<CDevConfig> Load(const std::filesystem::path& path) {
    // Reads against the default edition, so it does not suit images made for ORL or DUV.
    const CModelCatalogue catalogue(kDefaultEditionName);
    const auto read = std::make_unique<ConfigFileRead>(ReadConfigurationFile(path, catalogue));
    EXPECT_TRUE(read->check.Usable()) << path;
    return std::make_unique<CDevConfig>(read->record);
}

TEST(KorvelctlNew, WritesAnImageThatChecksInItsEdition) {
    struct Case {
        std::string id;
        std::string edition;
        std::u16string_view name;
    };
    const Case cases[] = {
        {"18", "default", u"  Rowan (USB)"}, {"28", "DUV", u"  Stork"}, {"19", "ORL", u" Heron (PS/2)"}};
    for (const auto& c : cases) {
        TempFolder folder;
        const auto file = (folder / "new.qkbd").string();
        const Outcome created = Korvelctl({"new", c.id, "--edition", c.edition, "-o", file});
        ASSERT_EQ(created.code, 0) << c.id << created.err;
        EXPECT_EQ(created.err, "");
        EXPECT_EQ(std::filesystem::file_size(file), kDevConfigSize);
        EXPECT_EQ(Korvelctl({"check", file, "--edition=" + c.edition}).out, "ok\n") << c.id;

        const CModelCatalogue catalogue(FromUtf8(c.edition == "default" ? "VANTOREL" : c.edition));
        auto read = std::make_unique<ConfigFileRead>(ReadConfigurationFile(file, catalogue));
        auto expected = std::make_unique<CDevConfig>(*catalogue.FindById(std::stoi(c.id)));
        EXPECT_EQ(read->record.ModelName(), c.name);
        EXPECT_TRUE(std::ranges::equal(BytesOf(read->record), BytesOf(expected->Data()))) << c.id;
    }
}

TEST(KorvelctlErrors, OneLineExitTwoAndNoFileLeft) {
    TempFolder folder;
    auto base = NewImage(18);
    const auto basePath = Save(*base, folder / "base.qkbd").string();
    // A 20-byte header and 4096 empty data bytes: an old keyboard file that merge accepts, so the
    // merge cases below fail for the reason they name and not for this file.
    const auto oldPath = folder.Write("old.kbd", Bytes(20 + 4096, 0)).string();
    const auto out = (folder / "out.qkbd").string();
    const auto missing = (folder / "missing.qkbd").string();
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    // Each case has one thing wrong. Id 28 exists, but in the DUV edition; "18x" shows that digits
    // followed by a letter are not read as 18; "orl" shows that edition names are matched by case.
    const Case cases[] = {
        {{"new", "5", "-o", out}, "unknown model id 5"},
        {{"new", "28", "-o", out}, "unknown model id 28"},
        {{"new", "abc", "-o", out}, "unknown model id abc"},
        {{"new", "18x", "-o", out}, "unknown model id 18x"},
        {{"new", "18"}, "option -o is required"},
        {{"new", "18", "-o", out, "--edition", "orl"}, "unknown edition orl"},
        {{"new", "18", "19", "-o", out}, "wrong number of arguments"},
        {{"new", "18", "-o", out, "--part", "msr"}, "unknown option --part"},
        {{"new", "18", "-o", (folder / "no-folder" / "x.qkbd").string()}, "cannot write"},
        {{"check", missing}, "no such file"},
        {{"check"}, "wrong number of arguments"},
        {{"show", missing}, "no such file"},
        {{"show", basePath, "--edition", "XYZ"}, "unknown edition XYZ"},
        {{"merge", basePath, (folder / "none.kbd").string(), "--part", "keyboard", "-o", out}, "no such file"},
        {{"merge", missing, oldPath, "--part", "keyboard", "-o", out}, "no such file"},
        {{"merge", basePath, oldPath, "--part", "keys", "-o", out}, "unknown part keys"},
        {{"merge", basePath, oldPath, "-o", out}, "option --part is required"},
        {{"merge", basePath, oldPath, "--part", "msr"}, "option -o is required"},
        {{"frobnicate"}, "unknown command frobnicate"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, 2) << c.reason;
        EXPECT_EQ(outcome.out, "") << c.reason;
        EXPECT_TRUE(outcome.err.starts_with("korvelctl: ")) << outcome.err;
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        // Exactly one line break means one message, with neither the usage text nor a second error
        // after it.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.reason;
    }
    // Folder order is not fixed, so the names are sorted first. Comparing the complete list also
    // catches leftovers under other names, such as a temporary file from a failed write.
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"base.qkbd", "old.kbd"}));
}

TEST(KorvelctlUsage, HelpListsTheCommands) {
    const Outcome help = Korvelctl({"help"});
    EXPECT_EQ(help.code, 0);
    // The space after each name makes sure that the whole command word is matched.
    for (const char* command : {"korvelctl new ", "korvelctl check ", "korvelctl show ", "korvelctl merge "}) {
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
    // Without a command the same help text goes to the error output with exit 2, so that a script
    // notices the missing command.
    const Outcome bare = Korvelctl({});
    EXPECT_EQ(bare.code, 2);
    EXPECT_EQ(bare.err, help.out);
}

TEST(KorvelctlCheck, VerdictsOfOpen) {
    TempFolder folder;
    auto image = NewImage(14);
    image->Data().modelId = 5;  // unknown id, known name
    const auto oldFashioned = Save(*image, folder / "old-fashioned.qkbd").string();
    auto duv = NewImage(2, u"DUV");
    const auto duvFile = Save(*duv, folder / "finch.qkbd").string();
    const auto shortFile = folder.Write("short.qkbd", Bytes(kDevConfigSize - 1, 0)).string();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err;
    };
    // A refusal is the check's answer (exit 1), on the error output as every refusal.
    const Case cases[] = {
        {{"check", oldFashioned}, 0, "ok old-fashioned\n", ""},
        {{"check", duvFile, "--edition", "DUV"}, 0, "ok\n", ""},
        {{"check", duvFile}, 1, "", "korvelctl: " + Text(IDS_WRONG_FILE_CONTENTS) + "\n"},
        {{"check", shortFile}, 1, "", "korvelctl: " + Text(IDS_WRONG_FILE_CONTENTS) + "\n"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, c.code) << c.args[1];
        EXPECT_EQ(outcome.out, c.out) << c.args[1];
        EXPECT_EQ(outcome.err, c.err) << c.args[1];
    }
    // A file that cannot be read is a file error, as a missing one.
    const Outcome folderItself = Korvelctl({"check", folder.Path().string()});
    EXPECT_EQ(folderItself.code, 2);
    EXPECT_NE(folderItself.err.find(Text(IDS_CANNOT_OPEN_FILE)), std::string::npos) << folderItself.err;
}

TEST(KorvelctlShow, DumpsKeysKeylockAndMsr) {
    TempFolder folder;
    auto image = NewImage(18);
    DevConfigData& data = image->Data();
    data.keyNameLanguage = 7;  // French: code 4 is named "q"
    // 232 and 233 are shown as pressing and releasing Shift, so with French key names the three
    // codes come out as "ShiftDn q ShiftUp".
    const std::uint8_t shiftedA[] = {232, 4, 233};
    std::copy(std::begin(shiftedA), std::end(shiftedA), image->GetKeyRecord(0, 0)->codes);
    KeyRecord& opos = *image->GetKeyRecord(0, 7);
    opos.options |= OPT_AUTO_REPEAT;
    opos.codes[0] = CODE_OPOS_KEY;
    const auto number = EncodeOposKey(0x2A);
    // The encoded number follows the marker code in codes[0]; show decodes it again and prints
    // 0x0000002A.
    std::copy(number.begin(), number.end(), opos.codes + 1);
    // Layer index 1 is printed as layer 2, but slot 5 stays slot 5: layers, keylock sets and
    // positions are counted from 1 in the output, slots from 0.
    image->GetKeyRecord(1, 5)->codes[0] = 209;
    KeyRecord& position = *image->GetKeylockRecord(2);
    position.codes[0] = CODE_KEYLOCK_POSITION;
    position.codes[1] = 32;
    // The last argument picks the keylock set, counted from 0, so this record appears as "set 2
    // position 1".
    image->GetKeylockRecord(0, nullptr, 1)->codes[0] = CODE_KEYBOARD_LOCK;
    // The settings record is no key position: its codes[1] holds the switch that show prints as
    // "report position on reset: yes".
    image->GetKeylockRecord(kKeylockSettingsPosition)->codes[1] = 1;
    // The three flags together are printed as 0xC4. The prefix codes start at index 2 of the block
    // in this layout, so 4 and 5 are shown as "q b".
    data.tracks[0].prefixBlock[0] = MSR_TRACK_PRESENT | MSR_TRACK_ENABLED | MSR_TRACK_HAS_PREFIX;
    data.tracks[0].prefixBlock[2] = 4;
    data.tracks[0].prefixBlock[3] = 5;
    const auto file = Save(*image, folder / "rowan.qkbd").string();

    const Outcome shown = Korvelctl({"show", file});
    ASSERT_EQ(shown.code, 0) << shown.err;
    const std::string expected =
        "model: 18 \"  Rowan (USB)\"\n"
        "functions: MSR, keyboard, keylock\n"
        "interface: USB\n"
        "key names: French\n"
        "keys: 112 (8 rows, 14 columns)\n"
        "layer 1, keys with a function: 2\n"
        "  slot 0: keys \"ShiftDn q ShiftUp\" [sound Low]\n"
        "  slot 7: OPOS key 0x0000002A [sound Low, auto-repeat]\n"
        "layer 2, keys with a function: 1\n"
        "  slot 5: layer shift to layer 2 [sound Low]\n"
        "layer 3, keys with a function: 0\n"
        "layer 4, keys with a function: 0\n"
        "keylock: 7 positions; report position on reset: yes\n"
        "  set 1 position 1: no function [sound Low]\n"
        "  set 1 position 2: no function [sound Low]\n"
        "  set 1 position 3: OPOS keylock position 3 [sound Low]\n";
    // Compares just the beginning of the output, but that part exactly, including the order of its
    // lines. The remaining lines are looked for one by one below.
    EXPECT_EQ(shown.out.substr(0, expected.size()), expected);
    const char* later[] = {
        "  set 2 position 1: keyboard lock [sound Low]\n",
        "  set 4 position 7: no function [sound Low]\n",
        "msr: settings layout 2\n"
        "  reading sequence 1-2-3, reverse reading off, sound High\n"
        "  track 1: flags 0xC4 (present, enabled, prefix); prefix \"q b\"; suffix none; start 1, length 79\n"
        "  track 2: flags 0x00 (none); prefix none; suffix none; start 1, length 40\n",
    };
    for (const char* part : later) EXPECT_NE(shown.out.find(part), std::string::npos) << part;
    // The list must end at position 7; a record beyond the seven positions must not be printed as
    // one more.
    EXPECT_EQ(shown.out.find("set 1 position 8"), std::string::npos);
}

TEST(KorvelctlShow, PartsFollowTheFunctions) {
    TempFolder folder;
    // Model 1 has a magnetic stripe reader but neither keys nor a keylock, so the sections for
    // those must be missing altogether, not shown empty.
    auto msrOnly = NewImage(1);
    const Outcome shown = Korvelctl({"show", Save(*msrOnly, folder / "alder.qkbd").string()});
    ASSERT_EQ(shown.code, 0);
    EXPECT_NE(shown.out.find("interface: PS/2\n"), std::string::npos);
    EXPECT_EQ(shown.out.find("keys:"), std::string::npos);
    EXPECT_EQ(shown.out.find("keylock:"), std::string::npos);
    EXPECT_NE(shown.out.find("track 3: flags 0x00 (none); prefix none; suffix none; start 1, length 107"),
              std::string::npos);
}

TEST(KorvelctlShow, FirstMsrLayoutKeepsCommonSettingsInTrackOne) {
    TempFolder folder;
    auto image = NewImage(17);
    DevConfigData& data = image->Data();
    // Switches the image to the older layout, in which show reads the same track blocks in another
    // way.
    data.msrLayout = MSR_LAYOUT_1;
    // Settings that concern the whole reader lie in the first track's record, though the output
    // gives them a line of their own.
    data.tracks[0].readerSettings = 0x70 | 0x06;  // tracks 2 and 3, sound on
    // Bit 2 stands for track 3, since tracks are counted from bit 0. It is the sole bit set, so
    // tracks 1 and 2 are shown as disabled.
    data.tracks[0].trackEnable = 0x04;
    // In this layout the codes start at index 0 of the block and not at index 2. Code 4 is named
    // "a" here, because the key names are not set to French.
    data.tracks[2].prefixBlock[0] = 4;
    data.tracks[2].prefixBlock[1] = 0;  // the layout-2 default sound level would be a second code here
    data.tracks[2].suffixBlock[0] = 5;
    data.tracks[2].suffixBlock[1] = 40;
    const Outcome shown = Korvelctl({"show", Save(*image, folder / "layout1.qmsr").string()});
    ASSERT_EQ(shown.code, 0) << shown.err;
    const std::string expected =
        "msr: settings layout 1\n"
        "  reader with track 2/3, sound on\n"
        "  track 1: disabled; prefix none; suffix none; start 1, length 79\n"
        "  track 2: disabled; prefix none; suffix none; start 1, length 40\n"
        "  track 3: enabled; prefix \"a\"; suffix \"b Enter\"; start 1, length 107\n";
    EXPECT_NE(shown.out.find(expected), std::string::npos) << shown.out;
}

// An old keyboard file whose record of (slot, layer) is given; the rest is empty.
Bytes OldKeyboardFile(std::size_t dataBytes, std::size_t recordOffset, std::initializer_list<std::uint8_t> record) {
    // The offset counts from the end of the header, and the record must fit into dataBytes,
    // because the copy does not check the end of the file.
    Bytes file(kOldFileHeaderSize + dataBytes, 0);
    std::copy(record.begin(), record.end(), file.begin() + kOldFileHeaderSize + recordOffset);
    return file;
}

TEST(KorvelctlMerge, ImportsEachPartIntoTheOutputOnly) {
    TempFolder folder;
    auto base = NewImage(18);
    const auto basePath = Save(*base, folder / "base.qkbd");
    const Bytes baseBytes = ReadBytes(basePath);
    Bytes oldMsr(kOldMsrFileMinimumSize, 0);
    oldMsr[17] = 39;
    oldMsr[20 + 96 + 5] = 0x77;  // track 2, prefix block byte 5
    const auto keyboardFile = folder.Write("old.kbd", OldKeyboardFile(4096, 3 * 32, {0x39, 0, 225, 4, 0}));
    const auto keylockFile = folder.Write("old.nkbd", OldKeyboardFile(16384, 114 * 128 + 2 * 32, {0x01, 0, 105, 32}));
    const auto msrFile = folder.Write("old.msr", oldMsr);
    const auto out = folder / "out.qkbd";

    ASSERT_EQ(
        Korvelctl({"merge", basePath.string(), keyboardFile.string(), "--part", "keyboard", "-o", out.string()}).code,
        0);
    auto merged = Load(out);
    const KeyRecord& key = *merged->GetKeyRecord(0, 3);
    EXPECT_EQ(key.options, 0x23);
    EXPECT_EQ(Bytes(key.codes, key.codes + 4), (Bytes{232, 4, 233, 0}));
    EXPECT_EQ(merged->GetKeyRecord(0, 4)->options, 0);  // cleared before the import
    EXPECT_EQ(merged->GetKeylockRecord(0)->options, 1);

    ASSERT_EQ(
        Korvelctl({"merge", basePath.string(), keylockFile.string(), "--part", "keylock", "-o", out.string()}).code, 0);
    merged = Load(out);
    const KeyRecord& position = *merged->GetKeylockRecord(2, nullptr, 2);
    EXPECT_EQ(position.codes[0], CODE_KEYLOCK_POSITION);
    EXPECT_EQ(position.codes[1], 32);
    EXPECT_EQ(merged->GetKeylockRecord(0)->options, 0);
    EXPECT_EQ(merged->GetKeyRecord(0, 4)->options, 1);

    ASSERT_EQ(Korvelctl({"merge", basePath.string(), msrFile.string(), "--part", "msr", "-o", out.string()}).code, 0);
    merged = Load(out);
    EXPECT_EQ(merged->Data().tracks[1].prefixBlock[5], 0x77);
    EXPECT_EQ(merged->Data().tracks[1].prefixBlock[1], 0);  // taken over from the old file
    EXPECT_EQ(merged->Data().tracks[1].readLength, 40);

    EXPECT_EQ(ReadBytes(basePath), baseBytes);
}

TEST(KorvelctlMerge, RefusalsAreFileErrorsWithTheMessageAndWriteNothing) {
    TempFolder folder;
    auto base = NewImage(18);
    const auto basePath = Save(*base, folder / "base.qkbd").string();
    Bytes badHeader(kOldMsrFileMinimumSize, 0);
    badHeader[16] = 1;
    badHeader[17] = 1;
    const auto out = folder / "out.qkbd";
    struct Case {
        std::string what;
        std::string base;
        std::filesystem::path old;
        std::string part;
        int messageId;
    };
    const Case cases[] = {
        {"msr header 1, 1", basePath, folder.Write("bad.msr", badHeader), "msr", IDS_WRONG_FILE_CONTENTS},
        {"msr file too short", basePath, folder.Write("short.msr", Bytes(300, 0)), "msr", IDS_WRONG_FILE_CONTENTS},
        {"empty keyboard file", basePath, folder.Write("empty.kbd", {}), "keyboard", IDS_WRONG_FILE_CONTENTS},
        {"keyboard file over 2 MiB", basePath, folder.Write("big.kbd", Bytes(kMaxOldFileSize + 1, 0)), "keyboard",
         IDS_SOURCE_TOO_BIG},
        {"base of the wrong size", folder.Write("bad.qkbd", Bytes(100, 0)).string(),
         folder.Write("ok.kbd", Bytes(20 + 4096, 0)), "keyboard", IDS_WRONG_FILE_CONTENTS},
    };
    for (const auto& c : cases) {
        const Outcome outcome = Korvelctl({"merge", c.base, c.old.string(), "--part", c.part, "-o", out.string()});
        EXPECT_EQ(outcome.code, 2) << c.what;
        EXPECT_NE(outcome.err.find(Text(c.messageId)), std::string::npos) << c.what << ": " << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
}

TEST(KorvelctlMerge, PartTheModelLacksIsAnError) {
    TempFolder folder;
    auto olive = NewImage(15);  // keyboard only
    const auto basePath = Save(*olive, folder / "olive.qkbd").string();
    Bytes oldMsr(kOldMsrFileMinimumSize, 0);
    // The old file has the header and size that a merge into model 18 accepts, so the refusal
    // comes from the model having no msr part.
    oldMsr[17] = 39;
    const auto out = folder / "out.qkbd";
    const Outcome outcome =
        Korvelctl({"merge", basePath, folder.Write("old.msr", oldMsr).string(), "--part", "msr", "-o", out.string()});
    // Exit 2, not 1: asking for a part that the model lacks counts as a mistake in the command,
    // not as a bad file.
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("has no msr"), std::string::npos) << outcome.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace korvel::ctl
