// korvelctl's device commands, run in process against the simulated device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#ifndef _WIN32
#include "ChildProcess.h"
#include "DeviceStateFile.h"
#include "LosingDeviceClock.h"
#endif

#include "ConfigFile.h"
#include "DeviceCommands.h"
#include "DeviceMessages.h"
#include "FileIO.h"
#include "FileWriteError.h"
#include "RunKorvelctl.h"
#include "ScopedVariable.h"
#include "SimulatedDeviceTest.h"
#include "TestImages.h"
#include "TextUtf16.h"

namespace korvel::ctl {
namespace {

std::string Text(int messageId) {
    std::string text = ToUtf8(DefaultDeviceMessageText(messageId));
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return text;
}

using korvel::testing::ScopedVariable;

// Write tests that expect a failure need a device that already holds something, otherwise an
// unchanged state would prove little. The helper below sets that up: one good write, then a
// different image that the test tries to write over it.
class DeviceCommandsTest : public SimulatedDeviceTest {
protected:
    // Writes a new image to the device and saves a filled one to write next;
    // returns the file of the filled one.
    std::string WriteOnceAndPrepareAnother() {
        auto first = test::NewImage(test::MODEL_ROWAN_USB);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void and this one returns a string. A failed first write is reported, but the test goes
        // on.
        EXPECT_EQ(Korvelctl({"write", SaveImage(*first, "first.qkbd"), "--device", Device()}).code, 0);
        auto second = test::NewImage(test::MODEL_ROWAN_USB);
        // Filling the image makes it differ from the new one written above. If a write that should
        // fail got through after all, the device state would change and the comparison in the test
        // would catch it.
        test::FillCompletely(*second);
        return SaveImage(*second, "second.qkbd");
    }
};

TEST_F(DeviceCommandsTest, WriteThenReadGivesTheImageBackAsTheDeviceKeepsIt) {
    auto written = test::NewImage(test::MODEL_ROWAN_USB);
    test::FillCompletely(*written);
    const std::string file = SaveImage(*written, "written.qkbd");
    const std::string trace = (folder / "trace.log").string();

    const Outcome write = Korvelctl({"write", file, "--device", Device(), "--trace", trace, "--no-verify"});
    ASSERT_EQ(write.code, 0) << write.err;
    EXPECT_NE(write.out.find("F/W Version: KBD V2.14"), std::string::npos);
    EXPECT_NE(write.out.find(Text(IDS_CONFIG_STORED_TO_DEVICE) + " (Keylock)"), std::string::npos);

    const ReadResult log = ReadWholeFile(trace, 1 << 22);
    const std::string text(log.bytes.begin(), log.bytes.end());
    EXPECT_TRUE(
        text.starts_with("> E4 70 11 00 00 00\n> E4 70 02 00 00 00\n> E4 A0 01 00 00 00\n> E4 80 FE A0 00 00\n"))
        << text.substr(0, 200);
    EXPECT_TRUE(text.ends_with("> E4 80 F4 00 00 00\n> E4 80 F3 00 00 00\n> E4 80 F4 00 00 00\n"));

    const std::string out = (folder / "read.qkbd").string();
    // Closing waits of the write (800 ms for layout 2), post-write and closing again.
    EXPECT_EQ(clock.Sleeps(),
              (std::vector<Clock::Duration>{Clock::Duration(800), Clock::Duration(1500), Clock::Duration(800)}));
    const Outcome read = Korvelctl({"read", file, "--device", Device(), "-o", out});
    ASSERT_EQ(read.code, 0) << read.err;
    const DevConfigData expected = test::ExpectedReadBack(*written);
    const ReadResult bytes = ReadWholeFile(out, 1 << 20);
    ASSERT_EQ(bytes.bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.bytes.data(), &expected, sizeof(expected)), 0);
}

TEST_F(DeviceCommandsTest, PartsAndDeviceOptionsAreChecked) {
    auto msrOnly = test::NewImage(test::MODEL_ALDER_USB);
    const std::string file = SaveImage(*msrOnly, "alder.qkbd");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"write", file, "--device", Device(), "--parts", "keyboard"}, "has no Keyboard"},
        {{"write", file, "--device", Device(), "--parts", "msr,,keylock"}, "unknown parts"},
        {{"write", file, "--device", "usb:1"}, "unknown device usb:1"},
        {{"info", file, "--device", "sim:"}, "unknown device sim:"},
        {{"read", file, "--device", Device()}, "usage"},
        {{"info", file, "--device", Device(), "--library", "QEMPMan.dll"}, "--library goes with --device qempman"},
#ifndef _WIN32
        {{"info", file, "--device", "qempman"}, "there is no device library on this system"},
#endif
    };
    for (const Case& c : cases) {
        const Outcome outcome = Korvelctl(c.args);
        EXPECT_EQ(outcome.code, 2) << c.error;
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "device.bin"));
}

#ifndef _WIN32
// There is no device library here: without --device the simulated keyboard
// of QEMPMAN_DEVICE_FILE serves, and every command says so once.
TEST_F(DeviceCommandsTest, TheDefaultDeviceHereIsTheSimulatedKeyboardAndSaysSo) {
    auto image = test::NewImage(test::MODEL_ROWAN_PS2);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    const std::string state = (folder / "default.bin").string();
    const ScopedVariable deviceFile("QEMPMAN_DEVICE_FILE", state.c_str());
    const std::string note = "korvelctl: note: the keyboard is simulated, its state in " + state +
                             " (there is no device library on this system)\n";
    const Outcome write = Korvelctl({"write", file, "--verify"});
    EXPECT_EQ(write.code, 0) << write.err;
    EXPECT_EQ(write.err, note);
    EXPECT_TRUE(std::filesystem::exists(state));
    const Outcome info = Korvelctl({"info", file});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.err, note);
    // Asked for by name, it needs no note.
    EXPECT_EQ(Korvelctl({"info", file, "--device", "sim:" + state}).err, "");
}
#endif

// A device's firmware text reaches every output escaped: its escape
// sequences (retitle the window, clear the screen, a C1 CSI) show as text.
TEST_F(DeviceCommandsTest, TheDevicesTextIsEscapedOnEveryOutput) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    const std::string readBack = (folder / "read.qkbd").string();
    const ScopedVariable firmware("QEMPMAN_FIRMWARE",
                                  "QEMP=KBD\x1b]0;owned\x07 V2\x9b"
                                  "2J\x7f 112K");
    const std::vector<std::vector<std::string>> commands = {
        {"write", file, "--device", Device()},
        {"read", file, "--device", Device(), "-o", readBack},
        {"info", file, "--device", Device()},
        {"info", file, "--device", Device(), "--json"},
        {"apply", file, "--device", Device(), "--json"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + (args.back() == "--json" ? " --json" : ""));
        const Outcome outcome = Korvelctl(args);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        // As text "\x1b", in JSON its backslash escaped once more.
        EXPECT_NE(outcome.out.find("x1b]0;OWNED\\"), std::string::npos) << outcome.out;
        for (const unsigned char c : outcome.out) {
            EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7F && c != 0xC2))
                << "byte " << int(c) << " in " << outcome.out;
        }
    }
}

TEST_F(DeviceCommandsTest, DisconnectedDeviceFailsWithTheTransferWording) {
    auto image = test::NewImage(test::MODEL_ROWAN_PS2);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    const ScopedVariable disconnected("QEMPMAN_CONNECTED", "0");
    // No device is a device error, exit 2, in every command.
    const Outcome write = Korvelctl({"write", file, "--device", Device()});
    EXPECT_EQ(write.code, 2);
    EXPECT_NE(write.err.find("Failed to open device! : Device not found."), std::string::npos) << write.err;
    EXPECT_NE(write.err.find(Text(IDS_WRITE_ERROR)), std::string::npos);
    const Outcome read = Korvelctl({"read", file, "--device", Device(), "-o", (folder / "out.qkbd").string()});
    EXPECT_EQ(read.code, 2);
    EXPECT_NE(read.err.find(Text(IDS_READ_ERROR)), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.qkbd"));
    EXPECT_EQ(Korvelctl({"info", file, "--device", Device()}).code, 2);
}

// A write is reported as stored only when the device kept it: here the
// simulated device cannot save its state file.
TEST_F(DeviceCommandsTest, WriteTheDeviceCouldNotKeepFails) {
    namespace fs = std::filesystem;
    const std::string file = WriteOnceAndPrepareAnother();
    const std::vector<std::uint8_t> before = DeviceState();

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> restore;
        std::string cause;
        bool refusedBeforeSending;  // the state file is seen not to be writable before the write
    };
    const Case cases[] = {
        {"read-only state file",
         [&] { fs::permissions(folder / "device.bin", fs::perms::owner_read | fs::perms::group_read); },
         [&] { fs::permissions(folder / "device.bin", fs::perms::owner_read | fs::perms::owner_write); },
         "the file is read-only", true},
#ifndef _WIN32
        {"state file through a link to a missing folder",
         [&] {
             fs::rename(folder / "device.bin", folder / "kept.bin");
             fs::create_symlink(folder / "gone" / "device.bin", folder / "device.bin");
         },
         [&] {
             fs::remove(folder / "device.bin");
             fs::rename(folder / "kept.bin", folder / "device.bin");
         },
         "the folder does not exist", true},
        // QEMPMan.dll has a file helper of its own, out of this seam's reach.
        {"full disk",
         [] {
             InjectWriteFailure({0, FileWriteError::DiskFull});
         },
         [] { StopInjectingWriteFailures(); }, "the disk is full", false},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const Outcome write = Korvelctl({"write", file, "--device", Device(), "--parts", "keyboard"});
        c.restore();
        EXPECT_NE(write.err.find(c.cause), std::string::npos) << write.err;
        if (c.refusedBeforeSending) {
            EXPECT_EQ(write.code, 2);
            EXPECT_NE(write.err.find("cannot save the simulated keyboard's state to "), std::string::npos) << write.err;
            EXPECT_EQ(write.out, "") << "the device was opened";
            continue;
        }
        EXPECT_EQ(write.code, 1);
        EXPECT_NE(write.err.find("Keyboard failed, the transfer property: " + Text(220)), std::string::npos)
            << write.err;
        EXPECT_NE(write.err.find(Text(IDS_WRITE_ERROR)), std::string::npos);
        EXPECT_EQ(write.out.find(Text(IDS_CONFIG_STORED_TO_DEVICE)), std::string::npos) << write.out;
        EXPECT_EQ(DeviceState(), before);
    }
}

#ifndef _WIN32
// The same through a real failure of the system: the state file is larger
// than the file size limit of the process, as on a disk that is full.
TEST_F(DeviceCommandsTest, WriteStoppedBySizeLimitFails) {
    const std::string file = WriteOnceAndPrepareAnother();
    const std::vector<std::uint8_t> before = DeviceState();
    const int code = korvel::testing::RunInChildProcess([&] {
        korvel::testing::LimitFileSize(4096);
        return Korvelctl({"write", file, "--device", Device()}).code;
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(DeviceState(), before);
}
#endif

// A write verifies unless told --no-verify; --verify is still taken.
TEST_F(DeviceCommandsTest, WriteVerifiesByDefault) {
    auto image = test::NewImage(test::MODEL_ROWAN_PS2);
    test::FillCompletely(*image);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--verify"}}) {
        std::vector<std::string> args = {"write", file, "--device", Device()};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome write = Korvelctl(args);
        EXPECT_EQ(write.code, 0) << write.err;
        EXPECT_TRUE(write.out.ends_with("verified\n")) << write.out;
    }
    const Outcome plain = Korvelctl({"write", file, "--device", Device(), "--no-verify"});
    EXPECT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out.find("verified"), std::string::npos);
    const Outcome both = Korvelctl({"write", file, "--device", Device(), "--verify", "--no-verify"});
    EXPECT_EQ(both.code, 2);
    EXPECT_NE(both.err.find("--verify and --no-verify exclude each other"), std::string::npos) << both.err;
}

#ifndef _WIN32
TEST_F(DeviceCommandsTest, WriteWithVerifyFailsOnWhatTheDeviceLost) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    test::FillCompletely(*image);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    test::LosingDeviceClock losing(folder / "device.bin");
    SetDeviceCommandClock(&losing);
    const Outcome write = Korvelctl({"write", file, "--device", Device(), "--verify"});
    EXPECT_TRUE(losing.changed);
    EXPECT_EQ(write.code, 1);
    EXPECT_NE(write.err.find("korvelctl: verify: key on layer 1, row 2, column 1 differs at byte 2"), std::string::npos)
        << write.err;
    EXPECT_NE(write.err.find(Text(IDS_WRITE_ERROR)), std::string::npos);
    EXPECT_EQ(write.out.find("verified"), std::string::npos);
}
#endif

// "Save over" as the user expects it; a refusal changes nothing and names the cause.
TEST_F(DeviceCommandsTest, ReadOutputThatCannotBeWrittenIsRefused) {
    namespace fs = std::filesystem;
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    // The device is written first, so the reads below have something to fetch and their refusal is
    // down to the output path.
    ASSERT_EQ(Korvelctl({"write", file, "--device", Device()}).code, 0);
    const std::vector<std::uint8_t> kept{1, 2, 3};
    const auto locked = folder.Write("locked.qkbd", kept);
    fs::permissions(locked, fs::perms::owner_read);
    fs::create_directory(folder / "a-folder.qkbd");
    struct Case {
        std::string output;
        std::string cause;
    };
    const Case cases[] = {
        {(folder / "nodir" / "x.qkbd").string(), "the folder does not exist"},
        {locked.string(), "the file is read-only"},
        {(folder / "a-folder.qkbd").string(), "it is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome read = Korvelctl({"read", file, "--device", Device(), "-o", c.output});
        // An output that cannot be written counts as a wrong request, hence 2 and not the 1 of a
        // failed transfer.
        EXPECT_EQ(read.code, 2);
        EXPECT_NE(read.err.find(c.cause), std::string::npos) << read.err;
    }
    EXPECT_EQ(ReadWholeFile(locked, 10).bytes, kept);
    // The missing folder must not be created as a side effect of trying to open the output.
    EXPECT_FALSE(fs::exists(folder / "nodir"));
}

// Outputs are opened before the device is touched: one that cannot be
// written ends the command before anything is sent or read.
TEST_F(DeviceCommandsTest, OutputsThatCannotBeWrittenEndTheTransferBeforeItBegins) {
    namespace fs = std::filesystem;
    const std::string file = WriteOnceAndPrepareAnother();
    const std::vector<std::uint8_t> device = DeviceState();
    const auto locked = folder.Write("locked.qkbd", std::vector<std::uint8_t>{1, 2, 3});
    fs::permissions(locked, fs::perms::owner_read);
    fs::create_directory(folder / "a-folder");
    const std::string missing = (folder / "nodir" / "x").string();
    const std::string trace = (folder / "trace.log").string();
    const struct {
        std::vector<std::string> args;
        std::string cause;
    } cases[] = {
        {{"write", file, "--trace", missing}, "the folder does not exist"},
        {{"write", file, "--trace", (folder / "a-folder").string()}, "it is a folder, not a file"},
        {{"write", file, "--trace", ""}, "no file name was given"},
        {{"read", file, "-o", locked.string()}, "the file is read-only"},
        {{"read", file, "-o", ""}, "no file name was given"},
        {{"read", file, "--trace", trace, "-o", missing}, "the folder does not exist"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args.back());
        args.insert(args.end(), {"--device", Device()});
        const Outcome outcome = Korvelctl(args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find("cannot write " + c.args.back() + ": " + c.cause), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "") << "the device was opened";
        EXPECT_EQ(DeviceState(), device);
        EXPECT_FALSE(fs::exists(trace));
    }
    // device.bin and its lock file, first, second, locked, a-folder: no temporary
    EXPECT_EQ(folder.Names().size(), 6u);
}

#ifndef _WIN32
// An output that is the simulated keyboard's own file (by any path), the
// configuration file, or the other output would destroy what the command
// works with: refused before the device is opened, and nothing changes.
TEST_F(DeviceCommandsTest, OutputsThatAreTheCommandsOwnFilesAreRefused) {
    namespace fs = std::filesystem;
    const std::string file = WriteOnceAndPrepareAnother();
    const std::vector<std::uint8_t> device = DeviceState();
    const std::vector<std::uint8_t> configuration = ReadWholeFile(file, 1 << 20).bytes;
    const fs::path state = folder / "device.bin";
    fs::create_directory(folder / "sub");
    fs::create_symlink(state, folder / "link.bin");
    fs::create_hard_link(state, folder / "hard.bin");
    const std::string out = (folder / "out.qkbd").string();
    const struct {
        std::vector<std::string> args;
        std::string cause;
    } cases[] = {
        {{"write", file, "--trace", state.string()}, "it is the simulated keyboard's own file"},
        {{"write", file, "--trace", (folder / "sub" / ".." / "device.bin").string()},
         "it is the simulated keyboard's own file"},
        {{"write", file, "--trace", (folder / "link.bin").string()}, "it is the simulated keyboard's own file"},
        {{"write", file, "--trace", (folder / "hard.bin").string()}, "it is the simulated keyboard's own file"},
        {{"write", file, "--trace", state.string() + ".lock"}, "it is the simulated keyboard's own file"},
        {{"read", file, "-o", state.string()}, "it is the simulated keyboard's own file"},
        {{"read", file, "-o", (folder / "link.bin").string()}, "it is the simulated keyboard's own file"},
        {{"write", file, "--trace", file}, "it is the configuration file " + file},
        {{"read", file, "-o", out, "--trace", out}, "it is the file of -o as well"},
    };
    for (const auto& c : cases) {
        const std::string output = c.args[3];
        SCOPED_TRACE(c.args[0] + " " + c.args[2] + " " + output);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--device", Device()});
        const Outcome outcome = Korvelctl(args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_NE(outcome.err.find("cannot write " + output + ": " + c.cause), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "") << "the device was opened";
        EXPECT_EQ(DeviceState(), device);
        EXPECT_EQ(ReadWholeFile(file, 1 << 20).bytes, configuration);
        EXPECT_FALSE(fs::exists(out));
    }
    // A read back into its own configuration file is what -o is for.
    EXPECT_EQ(Korvelctl({"read", file, "-o", file, "--device", Device()}).code, 0);
}
#endif

TEST_F(DeviceCommandsTest, DamagedStateFileIsNamedInTheError) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    const std::vector<std::uint8_t> damaged{1, 2, 3};
    folder.Write("device.bin", damaged);
    const Outcome outcome = Korvelctl({"read", file, "--device", Device(), "--parts", "msr", "-o", file});
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("device.bin"), std::string::npos) << outcome.err;
    EXPECT_EQ(ReadWholeFile(folder / "device.bin", 100).bytes, damaged);
}

TEST_F(DeviceCommandsTest, InfoPrintsTheFormattedFirmwareVersion) {
    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    const std::string file = SaveImage(*image, "rowan.qkbd");
    const ScopedVariable firmware("QEMPMAN_FIRMWARE", "id=fw 1.2 b3");
    const Outcome outcome = Korvelctl({"info", file, "--device", Device()});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    // From "id=fw 1.2 b3" the part up to the equals sign is dropped and the rest is put in
    // capitals. The space before the line end belongs to the output.
    EXPECT_EQ(outcome.out, "F/W Version: FW 1.2 B3 \n");
}

TEST_F(DeviceCommandsTest, ExportFirmwarePatchesTheChosenParts) {
    auto image = test::NewImage(test::MODEL_MAPLE_USB);
    test::FillCompletely(*image);
    const std::string file = SaveImage(*image, "maple.qkbd");
    const std::vector<std::uint8_t> source(0xE000, 0x5A);
    const std::string sourcePath = folder.Write("fw.bin", source).string();
    const std::string target = (folder / "target.bin").string();

    const Outcome exported = Korvelctl(
        {"export-firmware", file, "--source", sourcePath, "-o", target, "--parts", "msr", "--functions", "0x05"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    EXPECT_EQ(exported.out, Text(IDS_DUMP_SUCCEEDED) + "\n");
    const std::vector<std::uint8_t> bytes = ReadWholeFile(target, 1 << 20).bytes;
    ASSERT_EQ(bytes.size(), source.size());
    EXPECT_EQ(bytes[0x1000], 0x05);
    EXPECT_EQ(bytes[0x1001], 2);
    EXPECT_EQ(bytes[0x9E00], image->Data().tracks[0].prefixBlock[0]);
    EXPECT_EQ(bytes[0xA000], 0x5A);

    const std::string tooSmall = folder.Write("small.bin", std::vector<std::uint8_t>(0x9F1F)).string();
    const Outcome refused = Korvelctl({"export-firmware", file, "--source", tooSmall, "-o", target});
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find(Text(IDS_DUMP_FAILED) + " (Binay Update, Error Code: 11)"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(target, 1 << 20).bytes, bytes);

    EXPECT_EQ(Korvelctl({"export-firmware", file, "--source", sourcePath, "-o", target, "--functions", "0x10"}).code,
              2);
    const Outcome missing =
        Korvelctl({"export-firmware", file, "--source", (folder / "none.bin").string(), "-o", target});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("none.bin"), std::string::npos);
}

}  // namespace
}  // namespace korvel::ctl
