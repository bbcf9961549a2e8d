#include "SimulatedDeviceLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "FileIO.h"
#include "FileWriteError.h"
#include "ManualClock.h"
#include "TempFolder.h"

namespace korvel::sim {
namespace {

namespace p = protocol;
using Bytes = std::vector<std::uint8_t>;

struct RecordedKey {
    std::int32_t scanCode, second, breakFlag, extendedFlag;
    void* window;
};
// Filled by RecordKey, which is a free function and has no fixture to write to.
std::vector<RecordedKey> recordedKeys;

int QEMPMAN_CALL RecordKey(std::int32_t scanCode, std::int32_t second, std::int32_t breakFlag,
                           std::int32_t extendedFlag, std::int32_t, void* window) {
    recordedKeys.push_back({scanCode, second, breakFlag, extendedFlag, window});
    return 1;
}

class SimulatedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.deviceFile = folder / "device.bin";
        recordedKeys.clear();
    }
    // The callback refers to the fixture, so settings changed after this call still count at the
    // next Init. The library holds a mutex and cannot be moved; returning it works because it is
    // constructed directly in the caller's variable.
    SimulatedDeviceLibrary MakeLibrary() {
        return SimulatedDeviceLibrary([this] { return settings; }, clock);
    }

    static int Exchange(DeviceLibrary& library, int type, const Bytes& packet, Bytes& answer, int capacity = 1024) {
        answer.assign(static_cast<std::size_t>(capacity), 0);
        int length = capacity;
        const int result =
            library.WriteEx(type, packet.data(), static_cast<int>(packet.size()), answer.data(), &length, 100);
        answer.resize(static_cast<std::size_t>(result == 0 ? length : 0));
        return result;
    }

    static Bytes Command(std::uint8_t group, std::uint8_t code, std::uint8_t a = 0, std::uint8_t b = 0,
                         std::uint8_t c = 0) {
        const auto command = p::MakeCommand(group, code, a, b, c);
        return Bytes(command.begin(), command.end());
    }

    korvel::testing::TempFolder folder;
    SimulatorSettings settings;
    ManualClock clock;
};

TEST_F(SimulatedLibraryTest, InitAnswersByConnectionTypeAndSession) {
    auto library = MakeLibrary();
    // Type 2 is refused while the device still counts as connected, so the type alone is the
    // cause.
    EXPECT_EQ(library.Init(2, 0x2104), DR_BAD_ARGUMENT);
    settings.connected = false;
    EXPECT_EQ(library.Init(DEVICE_TYPE_USB, 0x2104), DR_NOT_FOUND);
    settings.connected = true;
    // The two refused calls before this one must not have left a session open, or the answer would
    // be DR_ALREADY_DONE.
    EXPECT_EQ(library.Init(DEVICE_TYPE_USB, 0x2104), DR_SUCCESS);
    EXPECT_EQ(library.Init(DEVICE_TYPE_USB, 0x2104), DR_ALREADY_DONE);
    EXPECT_EQ(library.Unload(DEVICE_TYPE_USB, 0x2104), DR_SUCCESS);
    EXPECT_EQ(library.Unload(DEVICE_TYPE_USB, 0x2104), DR_NOT_READY);
}

TEST_F(SimulatedLibraryTest, PacketsNeedAnOpenSessionOfTheSameType) {
    auto library = MakeLibrary();
    Bytes answer;
    EXPECT_EQ(Exchange(library, DEVICE_TYPE_USB, Command(p::GROUP_SYSTEM, p::SYSTEM_IDENTIFY), answer), DR_NOT_READY);
    ASSERT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    EXPECT_EQ(Exchange(library, DEVICE_TYPE_PS2, Command(p::GROUP_SYSTEM, p::SYSTEM_IDENTIFY), answer),
              DR_BAD_ARGUMENT);
    EXPECT_EQ(Exchange(library, DEVICE_TYPE_USB, Command(p::GROUP_SYSTEM, p::SYSTEM_IDENTIFY), answer), DR_SUCCESS);
    int length = 10;
    EXPECT_EQ(library.WriteEx(DEVICE_TYPE_USB, nullptr, 6, answer.data(), &length, 100), DR_BAD_ARGUMENT);
}

TEST_F(SimulatedLibraryTest, Ps2AnswersArriveAsHexMakeCodesLowHalfFirst) {
    settings.firmwareVersion = "\x01\x10\xAF";
    auto library = MakeLibrary();
    ASSERT_EQ(library.Init(DEVICE_TYPE_PS2, 0), DR_SUCCESS);
    Bytes answer;
    ASSERT_EQ(Exchange(library, DEVICE_TYPE_PS2, Command(p::GROUP_SYSTEM, p::SYSTEM_VERSION), answer), DR_SUCCESS);
    // Each byte becomes two key codes, low half first. 0x01 gives the keys 1 and 0 (0x02, 0x0B),
    // 0x10 gives 0 and 1, and 0xAF gives F and A (0x21, 0x1E). The last pair is the zero that ends
    // the version text.
    EXPECT_EQ(answer, (Bytes{0x02, 0x0B, 0x0B, 0x02, 0x21, 0x1E, 0x0B, 0x0B}));
}

TEST_F(SimulatedLibraryTest, AnswerLargerThanTheBufferIsRefused) {
    auto library = MakeLibrary();
    ASSERT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    Bytes answer;
    // Asks for 32 bytes with room for 31, so the answer is too long by a single byte.
    EXPECT_EQ(Exchange(library, DEVICE_TYPE_USB, Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xA0, 0, 32), answer, 31),
              DR_BAD_ARGUMENT);
}

TEST_F(SimulatedLibraryTest, LatencyAndFaultsApplyPerPacket) {
    settings.latency = std::chrono::milliseconds(1);
    // With this rate the result does not depend on the random seed.
    settings.faultRate = 1.0;
    auto library = MakeLibrary();
    ASSERT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    Bytes answer;
    EXPECT_EQ(Exchange(library, DEVICE_TYPE_USB, Command(p::GROUP_LANGUAGE, p::LANGUAGE_SET, 4), answer), DR_TIMEOUT);
    EXPECT_EQ(Exchange(library, DEVICE_TYPE_USB, Command(p::GROUP_LANGUAGE, p::LANGUAGE_SET, 4), answer), DR_TIMEOUT);
    // Two entries of one millisecond: lost packets take their time too.
    EXPECT_EQ(clock.Sleeps(), (std::vector<Clock::Duration>{Clock::Duration(1), Clock::Duration(1)}));
    ASSERT_EQ(library.Unload(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(settings.deviceFile));  // nothing arrived, nothing changed
}

TEST_F(SimulatedLibraryTest, StateTravelsThroughTheFileBetweenSessions) {
    // Four data bytes and their sum at slot 2 of layer 0.
    const Bytes write{p::PACKET_START, p::GROUP_WRITE, p::WRITE_BLOCK, 0xA0, 0x40, 4, 1, 2, 3, 4, 10};
    Bytes answer;
    {
        auto writer = MakeLibrary();
        ASSERT_EQ(writer.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
        ASSERT_EQ(Exchange(writer, DEVICE_TYPE_USB, write, answer), DR_SUCCESS);
        ASSERT_EQ(writer.PropertySet(1, 0), DR_SUCCESS);  // the end of a transfer task saves
        EXPECT_TRUE(std::filesystem::exists(settings.deviceFile));
        EXPECT_EQ(writer.Unload(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    }
    auto reader = MakeLibrary();
    ASSERT_EQ(reader.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    ASSERT_EQ(Exchange(reader, DEVICE_TYPE_USB, Command(p::GROUP_MEMORY, p::MEMORY_USED_LENGTHS, 2), answer),
              DR_SUCCESS);
    EXPECT_EQ(answer, (Bytes{2, 0, 0, 0}));
    ASSERT_EQ(Exchange(reader, DEVICE_TYPE_USB, Command(p::GROUP_MEMORY, p::MEMORY_READ, 0xA0, 0x40, 5), answer),
              DR_SUCCESS);
    EXPECT_EQ(answer, (Bytes{1, 2, 3, 4, 0xFF}));
}

// A state that cannot be saved is reported where the transfer ends and where
// the library closes, with the reason, until a save succeeds.
TEST_F(SimulatedLibraryTest, StateThatCannotBeSavedFailsTheEndOfTheTransferAndTheClose) {
    const Bytes write{p::PACKET_START, p::GROUP_WRITE, p::WRITE_BLOCK, 0xA0, 0x40, 4, 1, 2, 3, 4, 10};
    Bytes answer;
    auto library = MakeLibrary();
    ASSERT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    // The packet itself succeeds, as it changes only the memory; trouble with the file shows up at
    // the next save.
    ASSERT_EQ(Exchange(library, DEVICE_TYPE_USB, write, answer), DR_SUCCESS);
    InjectWriteFailure({0, FileWriteError::DiskFull});
    EXPECT_EQ(library.PropertySet(1, 0), DR_FAILED);
    EXPECT_NE(library.LastError().find("the disk is full"), std::string::npos) << library.LastError();
    // The failed save left the state marked as modified, so Unload tries again and fails in its
    // turn.
    EXPECT_EQ(library.Unload(DEVICE_TYPE_USB, 0), DR_FAILED);
    // Has to be switched off by hand, since nothing in the fixture does it.
    StopInjectingWriteFailures();
    // Unload has dropped the device despite the failure, so destroying the library will not write
    // the file either.
    EXPECT_FALSE(std::filesystem::exists(settings.deviceFile));
}

TEST_F(SimulatedLibraryTest, DamagedStateFileIsRefusedWithItsReason) {
    std::ofstream(settings.deviceFile) << "not a device";
    auto library = MakeLibrary();
    EXPECT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_INVALID_DATA);
    EXPECT_NE(library.LastError().find("device.bin"), std::string::npos);
    // The 12 characters written above are still there: refusing a file must not replace it with a
    // fresh state.
    EXPECT_EQ(std::filesystem::file_size(settings.deviceFile), 12u);  // left alone
}

TEST_F(SimulatedLibraryTest, UnreadableSettingFailsInit) {
    // Set directly, without the parser: what counts here is that Init stops at the problem and
    // passes its text on unchanged.
    settings.problem = "QEMPMAN_LATENCY_MS=x is not understood";
    auto library = MakeLibrary();
    EXPECT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_INVALID_DATA);
    EXPECT_EQ(library.LastError(), settings.problem);
}

TEST_F(SimulatedLibraryTest, KeyEventsReachTheInstalledHandlerOnly) {
    auto library = MakeLibrary();
    int window = 0;
    // With no handler installed, playing stops before the first event and counts 0, which is not
    // an error. No session is opened anywhere in this test.
    EXPECT_EQ(library.PlayKeyEvents("1E"), 0);
    ASSERT_EQ(library.HandlerSetKeyboard(RecordKey, 1, &window), DR_SUCCESS);
    EXPECT_EQ(library.PlayKeyEvents("1E -E048"), 2);
    // The first event is valid, yet it is not played because the script as a whole cannot be read;
    // the count of 2 below confirms it.
    EXPECT_EQ(library.PlayKeyEvents("1E zz"), -1);
    ASSERT_EQ(recordedKeys.size(), 2u);
    EXPECT_EQ(recordedKeys[0].scanCode, 0x1E);
    EXPECT_EQ(recordedKeys[0].breakFlag, 0);
    EXPECT_EQ(recordedKeys[1].scanCode, 0x48);
    EXPECT_EQ(recordedKeys[1].breakFlag, 1);
    EXPECT_EQ(recordedKeys[1].extendedFlag, 1);
    // The window pointer is handed through untouched, so the address of a local int will do for
    // the check.
    EXPECT_EQ(recordedKeys[1].window, &window);
    library.HandlerRemoveKeyboard();
    EXPECT_EQ(library.PlayKeyEvents("1E"), 0);
    EXPECT_EQ(recordedKeys.size(), 2u);
}

TEST_F(SimulatedLibraryTest, KeyEventsOfTheSettingsPlayOnInstall) {
    settings.keyEvents = "02 -02";
    auto library = MakeLibrary();
    ASSERT_EQ(library.HandlerSetKeyboard(RecordKey, 1, nullptr), DR_SUCCESS);
    // Both events arrived during HandlerSetKeyboard itself, without Init and without a call to
    // PlayKeyEvents by the test.
    EXPECT_EQ(recordedKeys.size(), 2u);
}

TEST_F(SimulatedLibraryTest, VersionAndProperty) {
    auto library = MakeLibrary();
    std::uint8_t version[4] = {};
    EXPECT_EQ(library.GetVersion(version), DR_SUCCESS);
    EXPECT_EQ(version[0], 1);
    // Accepted with no session open, since a value other than 0 does not ask for a save. Property
    // 2 is refused whatever its value.
    EXPECT_EQ(library.PropertySet(1, 1), DR_SUCCESS);
    EXPECT_EQ(library.PropertySet(2, 1), DR_BAD_ARGUMENT);
}

// One program at a time on a state file: a second session waits as long as
// the settings say, then answers busy and names the reason; any path to the
// file takes the same lock; the lock goes with the session, or with the
// library when it is kept across sessions.
TEST_F(SimulatedLibraryTest, OneSessionAtATimeOnAStateFile) {
    settings.lockWait = std::chrono::milliseconds(300);
    SimulatedDeviceLibrary first = MakeLibrary();
    ASSERT_EQ(first.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);

    std::filesystem::create_directory(folder / "other");
    std::vector<std::filesystem::path> paths = {folder / "device.bin", folder / "other" / ".." / "device.bin"};
#ifndef _WIN32
    // (Windows gives symbolic links to administrators only.)
    std::filesystem::create_symlink(folder / "device.bin", folder / "other" / "link.bin");
    paths.push_back(folder / "other" / "link.bin");
#endif
    for (const std::filesystem::path& path : paths) {
        SCOPED_TRACE(path.string());
        SimulatorSettings other = settings;
        other.deviceFile = path;
        SimulatedDeviceLibrary second([&other] { return other; }, clock);
        const auto waitedFrom = clock.Now();
        EXPECT_EQ(second.Init(DEVICE_TYPE_USB, 0), DR_BUSY);
        EXPECT_GE(clock.Now() - waitedFrom, settings.lockWait);
        EXPECT_NE(second.LastError().find("the simulated keyboard is in use by another program"), std::string::npos)
            << second.LastError();
    }
    SimulatedDeviceLibrary second = MakeLibrary();
    ASSERT_EQ(first.Unload(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    EXPECT_EQ(second.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    EXPECT_EQ(second.Unload(DEVICE_TYPE_USB, 0), DR_SUCCESS);

    {
        SimulatedDeviceLibrary kept = MakeLibrary();
        kept.KeepLockAcrossSessions();
        ASSERT_EQ(kept.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
        ASSERT_EQ(kept.Unload(DEVICE_TYPE_USB, 0), DR_SUCCESS);
        EXPECT_EQ(second.Init(DEVICE_TYPE_USB, 0), DR_BUSY);
        ASSERT_EQ(kept.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
        ASSERT_EQ(kept.Unload(DEVICE_TYPE_USB, 0), DR_SUCCESS);
    }
    EXPECT_EQ(second.Init(DEVICE_TYPE_USB, 0), DR_SUCCESS);
}

// A folder where the lock file cannot be made: a clear reason, no session.
TEST_F(SimulatedLibraryTest, StateFileThatCannotBeLockedFailsInit) {
    settings.deviceFile = folder / "not-a-folder" / "device.bin";
    folder.Write("not-a-folder", Bytes{1});
    SimulatedDeviceLibrary library = MakeLibrary();
    EXPECT_EQ(library.Init(DEVICE_TYPE_USB, 0), DR_FAILED);
    EXPECT_NE(library.LastError().find("cannot lock the simulated keyboard's state"), std::string::npos)
        << library.LastError();
}

}  // namespace
}  // namespace korvel::sim
