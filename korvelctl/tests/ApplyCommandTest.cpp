// korvelctl apply and diff --as-device, run in process against the simulated
// device: writes only what differs, is idempotent, repairs a partial write.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>

#include "ConfigFile.h"
#ifndef _WIN32
#include "DeviceStateFile.h"
#endif
#include "DeviceCommands.h"
#include "FileIO.h"
#include "RunKorvelctl.h"
#include "ScopedVariable.h"
#include "SimulatedDeviceTest.h"
#include "TestImages.h"

namespace korvel::ctl {
namespace {

using Json = nlohmann::json;

using korvel::testing::ScopedVariable;

class ApplyCommandTest : public SimulatedDeviceTest {
protected:
    // Runs apply with --json; the object it printed.
    Json Apply(const std::string& file, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"apply", file, "--device", Device(), "--json"};
        args.insert(args.end(), more.begin(), more.end());
        last = Korvelctl(args);
        return Json::parse(last.out, nullptr, false);
    }

    // A 112-key image with one key of its own.
    std::string Till(const std::string& name, std::uint8_t code) {
        auto image = test::NewImage(test::MODEL_ROWAN_USB);
        test::SetCodes(*image->GetKeyRecord(0, 9), 2, code);
        return SaveImage(*image, name);
    }

    Outcome last;
};

TEST_F(ApplyCommandTest, WritesWhatDiffersOnceThenNothing) {
    const std::string till = Till("till.qkbd", 4);
    const Json first = Apply(till);
    ASSERT_EQ(last.code, 0) << last.err;
    EXPECT_TRUE(first["changed"]);
    EXPECT_TRUE(first["verified"]);
    EXPECT_EQ(first["partsWritten"], Json({"keyboard", "msr", "keylock"}));

    const Json second = Apply(till);
    EXPECT_EQ(last.code, 0);
    EXPECT_FALSE(second["changed"]);
    EXPECT_EQ(second["partsWritten"], Json::array());
    EXPECT_TRUE(second["differences"].empty());
    EXPECT_LT(second["packets"].get<int>(), first["packets"].get<int>() / 2);

    // Only the part with the changed key is written, of it only the unit of
    // 16 slots that holds the key, and the key is named.
    const std::string changedTill = Till("changed.qkbd", 5);
    const Json changed = Apply(changedTill);
    EXPECT_EQ(last.code, 0);
    EXPECT_EQ(changed["partsWritten"], Json({"keyboard"}));
    EXPECT_EQ(changed["keyUnitsWritten"], 1);
    EXPECT_TRUE(changed["verified"]);
    EXPECT_EQ(changed["differences"], Json({"layer 1, row 3, column 2: \"a b\" -> \"b c\""}));
    // Beyond the read: a unit's write and read-back, where the whole
    // keyboard part's would be over a thousand packets.
    EXPECT_LT(changed["packets"].get<int>() - second["packets"].get<int>(), 150);
    // and the rest of the keyboard still holds the file, as a whole read finds.
    EXPECT_FALSE(Apply(changedTill)["changed"]);
}

TEST_F(ApplyCommandTest, CheckComparesAndWritesNothing) {
    const std::string till = Till("till.qkbd", 4);
    Apply(till);
    const std::vector<std::uint8_t> before = DeviceState();
    const Json check = Apply(Till("changed.qkbd", 5), {"--check"});
    EXPECT_EQ(last.code, 0);
    EXPECT_TRUE(check["changed"]);
    EXPECT_TRUE(check["check"]);
    EXPECT_EQ(check["partsDiffering"], Json({"keyboard"}));
    EXPECT_EQ(check["partsWritten"], Json::array());
    EXPECT_EQ(check["differences"].size(), 1u);
    EXPECT_EQ(DeviceState(), before);

    last = Korvelctl({"apply", till, "--device", Device(), "--check"});
    EXPECT_EQ(last.code, 0);
    EXPECT_EQ(last.out,
              "unchanged: the device holds keyboard, msr, keylock of the file\n"
              "the key-name language is not compared: the device cannot report it (apply sends it)\n");
}

#ifndef _WIN32
// The device cannot report its key-name language: an apply of the keyboard
// sends it even when every part is equal, and says so without calling it a
// change; a check sends nothing.
TEST_F(ApplyCommandTest, SendsTheKeyNameLanguageTheDeviceCannotReport) {
    constexpr int kUsa = 0;
    constexpr int kGermany = 1;
    const auto deviceLanguage = [this] {
        sim::DeviceState state;
        EXPECT_EQ(sim::LoadDeviceState(folder / "device.bin", state).status, sim::StateFileStatus::Loaded);
        return static_cast<int>(state.language);
    };
    const auto tillIn = [this](int language) {
        auto image = test::NewImage(test::MODEL_ROWAN_USB);
        test::SetCodes(*image->GetKeyRecord(0, 9), 2, 4);
        image->Data().keyNameLanguage = static_cast<std::uint8_t>(language);
        return SaveImage(*image, "till-" + std::to_string(language) + ".qkbd");
    };
    struct Case {
        const char* name;
        int from;
        int to;
    };
    for (const Case c : {Case{"USA to Germany", kUsa, kGermany}, Case{"Germany to USA", kGermany, kUsa}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "device.bin");
        const Json first = Apply(tillIn(c.from));
        ASSERT_EQ(last.code, 0) << last.err;
        EXPECT_TRUE(first["languageSent"]);
        EXPECT_EQ(deviceLanguage(), c.from);

        const std::vector<std::uint8_t> before = DeviceState();
        const Json check = Apply(tillIn(c.to), {"--check"});
        EXPECT_EQ(last.code, 0);
        EXPECT_FALSE(check["languageSent"]);
        EXPECT_EQ(DeviceState(), before);

        const Json second = Apply(tillIn(c.to));
        EXPECT_EQ(last.code, 0) << last.err;
        EXPECT_FALSE(second["changed"]);
        EXPECT_TRUE(second["languageSent"]);
        EXPECT_FALSE(second["verified"]);
        EXPECT_EQ(second["partsWritten"], Json::array());
        EXPECT_EQ(deviceLanguage(), c.to);
    }
    last = Korvelctl({"apply", tillIn(kUsa), "--device", Device()});
    EXPECT_EQ(last.code, 0);
    EXPECT_EQ(last.out,
              "unchanged: the device holds keyboard, msr, keylock of the file\n"
              "sent the key-name language: the device cannot report it, so it is neither compared nor verified\n");
    // Without the keyboard there is no language to send.
    EXPECT_FALSE(Apply(tillIn(kGermany), {"--parts", "msr"})["languageSent"]);
    EXPECT_EQ(deviceLanguage(), kUsa);
}
#endif

TEST_F(ApplyCommandTest, FailuresSayTheStepAndTheExitCode) {
    auto small = test::NewImage(test::MODEL_MAPLE_USB);
    const std::string smallFile = SaveImage(*small, "small.qkbd");
    struct Case {
        const char* name;
        const char* connected;
        bool erased;           // the device holds no keys, so only its firmware can tell its model
        const char* firmware;  // the simulated keyboard's version text
        bool forceModel;
        int code;
        const char* step;
        const char* message;
    };
    const char* const firmware112 = "QEMP=KBD V2.14 2026-03-11 USB/PS2 112K MSR3 KL7";
    const Case cases[] = {
        {"no keyboard", "0", false, firmware112, false, 2, "open", "Failed to open device! : Device not found."},
        {"another model's image", "1", false, firmware112, false, 2, "model",
         "the device holds keys that model 14 does not have"},
        {"another model's image, forced", "1", false, firmware112, true, 0, nullptr, nullptr},
        {"firmware of another key count", "1", true, firmware112, false, 2, "model",
         "the device's firmware names 112 keys, model 14 has 84"},
        {"firmware of another key count, forced", "1", true, firmware112, true, 0, nullptr, nullptr},
        {"firmware of the file's key count", "1", true, "QEMP=KBD V2.14 USB 84K", false, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "device.bin");
        if (!c.erased) Apply(Till("till.qkbd", 4));
        const ScopedVariable firmware("QEMPMAN_FIRMWARE", c.firmware);
        const ScopedVariable connected("QEMPMAN_CONNECTED", c.connected);
        const Json report =
            Apply(smallFile, c.forceModel ? std::vector<std::string>{"--force-model"} : std::vector<std::string>{});
        EXPECT_EQ(last.code, c.code) << last.err;
        EXPECT_EQ(report["failed"], c.step != nullptr);
        if (c.step == nullptr) continue;
        EXPECT_EQ(report["step"], c.step);
        EXPECT_EQ(report["message"].get<std::string>().rfind(c.message, 0), 0u) << report["message"];
        EXPECT_FALSE(report["partialWrite"]);
    }
}

#ifndef _WIN32
// A write that stopped partway leaves erased units and a part of the blocks
// (here: the key table after its first layer, and the keylock); the next
// apply finds those parts different and makes the device hold the file.
TEST_F(ApplyCommandTest, AnApplyRepairsWhatAFailedWriteLeft) {
    const std::string till = Till("till.qkbd", 4);
    ASSERT_EQ(Korvelctl({"write", Till("old.qkbd", 7), "--device", Device()}).code, 0);
    sim::DeviceState state;
    ASSERT_EQ(sim::LoadDeviceState(folder / "device.bin", state).status, sim::StateFileStatus::Loaded);
    for (int layer = 1; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < protocol::SLOTS_PER_LAYER; ++slot) {
            std::fill_n(state.memory.begin() + protocol::SlotAddress(layer, slot), protocol::SLOT_SIZE,
                        sim::ERASED_BYTE);
            state.writtenLengths[slot][layer] = 0;
        }
    }
    std::error_code error;
    ASSERT_TRUE(sim::SaveDeviceState(folder / "device.bin", state, error)) << error.message();

    const Json repair = Apply(till);
    EXPECT_EQ(last.code, 0) << last.err;
    EXPECT_EQ(repair["partsWritten"], Json({"keyboard", "keylock"}));
    EXPECT_TRUE(repair["verified"]);
    EXPECT_FALSE(Apply(till)["changed"]);
}
#endif

// A state file that no save could replace: refused before anything is sent,
// so the report says nothing was written; a check still compares.
TEST_F(ApplyCommandTest, AStateThatCannotBeSavedIsRefusedBeforeAnythingIsSent) {
    namespace fs = std::filesystem;
    const std::string till = Till("till.qkbd", 4);
    Apply(till);
    const std::string changed = Till("changed.qkbd", 5);
    const fs::path state = folder / "device.bin";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> restore;
        const char* cause;
    };
    const Case cases[] = {
        {"read-only state file", [&] { fs::permissions(state, fs::perms::owner_read); },
         [&] { fs::permissions(state, fs::perms::owner_read | fs::perms::owner_write); }, "the file is read-only"},
#ifndef _WIN32
        // (Windows gives symbolic links to administrators only.)
        {"link to a missing folder",
         [&] {
             fs::rename(state, folder / "kept.bin");
             fs::create_symlink(folder / "gone" / "device.bin", state);
         },
         [&] {
             fs::remove(state);
             fs::rename(folder / "kept.bin", state);
         },
         "the folder does not exist"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const Json report = Apply(changed);
        const Json check = Apply(changed, {"--check"});
        const int checkCode = last.code;
        c.restore();
        EXPECT_TRUE(report["failed"]);
        EXPECT_EQ(report["step"], "open");
        EXPECT_FALSE(report["changed"]);
        EXPECT_FALSE(report["partialWrite"]);
        EXPECT_EQ(report["packets"], 0);
        EXPECT_NE(report["message"].get<std::string>().find(c.cause), std::string::npos) << report["message"];
        EXPECT_EQ(checkCode, 0);
        EXPECT_TRUE(check["changed"]);
    }
    EXPECT_FALSE(Apply(till)["changed"]);
}

// A file and its own read-back differ in what the device adds (keylock
// marks, the keylock in key slots 112..127); as the device holds them they
// are equal, and a changed key still shows.
TEST_F(ApplyCommandTest, DiffAsDeviceComparesAsVerifyDoes) {
    const std::string till = Till("till.qkbd", 4);
    ASSERT_EQ(Korvelctl({"write", till, "--device", Device()}).code, 0);
    const std::string readBack = (folder / "read.qkbd").string();
    ASSERT_EQ(Korvelctl({"read", till, "--device", Device(), "-o", readBack}).code, 0);
    EXPECT_EQ(Korvelctl({"diff", till, readBack}).code, 1);
    const Outcome asDevice = Korvelctl({"diff", till, readBack, "--as-device"});
    EXPECT_EQ(asDevice.code, 0);
    EXPECT_EQ(asDevice.out, "");
    const Outcome changed = Korvelctl({"diff", Till("changed.qkbd", 5), readBack, "--as-device"});
    EXPECT_EQ(changed.code, 1);
    EXPECT_EQ(changed.out, "layer 1, row 3, column 2: \"b c\" -> \"a b\"\n");
}

}  // namespace
}  // namespace korvel::ctl

namespace korvel::ctl {
namespace {

// What an inventory collects: an erased keyboard holds nothing; two devices
// that hold the same file give the same checksums, whatever they held before.
TEST_F(ApplyCommandTest, InfoJsonGivesPartsAndChecksumsAsTheDeviceHoldsThem) {
    const auto info = [this](const std::string& device) {
        last = Korvelctl({"info", "--device", device, "--json"});
        EXPECT_EQ(last.code, 0) << last.err;
        return Json::parse(last.out, nullptr, false);
    };
    const Json erased = info(Device());
    EXPECT_TRUE(erased["model"].is_null());
    for (const char* part : {"keyboard", "msr", "keylock"}) EXPECT_FALSE(erased["parts"][part]["holdsData"]) << part;

    const std::string till = Till("till.qkbd", 4);
    Apply(till);
    const std::string other = "sim:" + (folder / "other.bin").string();
    ASSERT_EQ(Korvelctl({"write", Till("old.qkbd", 9), "--device", other}).code, 0);
    ASSERT_EQ(Korvelctl({"apply", till, "--device", other}).code, 0);
    const Json first = info(Device());
    EXPECT_EQ(first["parts"], info(other)["parts"]);
    EXPECT_TRUE(first["parts"]["keyboard"]["holdsData"]);

    Apply(Till("changed.qkbd", 5));
    const Json changed = info(Device());
    EXPECT_NE(changed["parts"]["keyboard"]["crc32"], first["parts"]["keyboard"]["crc32"]);
    EXPECT_EQ(changed["parts"]["keylock"], first["parts"]["keylock"]);
}

TEST_F(ApplyCommandTest, LabelsAreNoDifferenceForTheDevice) {
    const std::string till = Till("till.qkbd", 4);
    Apply(till);
    ASSERT_EQ(last.code, 0) << last.err;
    const Outcome labelled = Korvelctl({"set", till, "--layer", "1", "--slot", "9", "--label", "TOTAL", "-o", till});
    ASSERT_EQ(labelled.code, 0) << labelled.err;

    const Json again = Apply(till);
    EXPECT_EQ(last.code, 0) << last.err;
    EXPECT_FALSE(again["changed"]);
    EXPECT_TRUE(again["differences"].empty());
    // A damaged labels file is not even read.
    std::error_code error;
    ASSERT_TRUE(WriteFileAtomically(folder / "till.qkbd.labels.json", std::vector<std::uint8_t>{'{'}, error));
    Apply(till);
    EXPECT_EQ(last.code, 0);
    EXPECT_EQ(last.err, "");
}

}  // namespace
}  // namespace korvel::ctl
