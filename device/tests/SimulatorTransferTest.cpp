// Whole transfers against the simulated device: what is written reads back
// as the device keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "CPOSDevice.h"
#include "DeviceStateFile.h"
#include "DeviceTransfer.h"
#include "ManualClock.h"
#include "ScriptedLibrary.h"
#include "SimulatedDeviceLibrary.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

// Each test runs once per model id. The simulated device lives on between transfers only through
// its state file: Run builds a new library and channel each time, and what an earlier Run saved is
// what a later one finds.
class SimulatorTransferTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { settings.deviceFile = folder / "device.bin"; }

    // Runs one transfer without a verify, with an observer that keeps the base class behaviour.
    // The image must outlive the call, since the channel gets only its address.
    TransferReport Run(CDevConfig& image, bool isRead, int partMask) {
        // The library asks for the settings through this function, so a test can change them
        // between transfers, as the disconnected case does.
        sim::SimulatedDeviceLibrary library([this] { return settings; }, clock, 7);
        CPOSDevice channel(library, clock);
        channel.Attach(&image);
        channel.progressWindow = &progress;
        TransferObserver observer;
        return RunDeviceTransfer(channel, clock, {isRead, partMask}, observer);
    }

    korvel::testing::TempFolder folder;
    sim::SimulatorSettings settings;
    ManualClock clock;
    RecordingProgress progress;
};

TEST_P(SimulatorTransferTest, WrittenImageReadsBackAsTheDeviceKeepsIt) {
    auto written = NewImage(GetParam());
    FillCompletely(*written);
    // "Notify keylock position on keyboard reset" must survive the round trip.
    written->GetKeylockRecord(kKeylockSettingsPosition)->codes[1] = 1;
    // An ASSERT, because the read below would say nothing about a write that did not succeed.
    ASSERT_EQ(Run(*written, false, PART_MASK_ALL).outcome, TransferOutcome::Succeeded);

    auto read = NewImage(GetParam());
    ASSERT_EQ(Run(*read, true, PART_MASK_ALL).outcome, TransferOutcome::Succeeded);
    // The image as written is not the right yardstick: the device marks keylock records and shows
    // them in key slots too, which ExpectedReadBack works into a copy.
    const DevConfigData expected = ExpectedReadBack(*written);
    EXPECT_EQ(std::memcmp(&read->Data(), &expected, sizeof(expected)), 0);
    EXPECT_TRUE(read->modified);
}

TEST_P(SimulatorTransferTest, KeyboardReadRetriesRideOverLostPackets) {
    auto written = NewImage(GetParam());
    FillCompletely(*written);
    ASSERT_EQ(Run(*written, false, 1 << PART_KEYBOARD).outcome, TransferOutcome::Succeeded);

    // Every packet of a keyboard read has ten attempts; a fifth of them is lost.
    settings.faultRate = 0.2;
    // Built only after the write, which therefore ran without losses. The channel is driven
    // directly here, not through RunDeviceTransfer.
    sim::SimulatedDeviceLibrary library([this] { return settings; }, clock, 11);
    auto read = NewImage(GetParam());
    CPOSDevice channel(library, clock);
    channel.Attach(read.get());
    channel.progressWindow = &progress;
    DeviceResult opened = DR_FAILED;
    // Opening can lose packets too, so it gets up to twenty attempts instead of the three a
    // transfer makes. The loop ends at the first success.
    for (int attempt = 0; attempt < 20 && opened != DR_SUCCESS; ++attempt) opened = channel.Open();
    ASSERT_EQ(opened, DR_SUCCESS);
    ASSERT_TRUE(channel.ReadKeyboard());
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            // The written image can be compared directly, because the marks and keylock copies
            // that ExpectedReadBack adds lie outside these key slots.
            ASSERT_EQ(std::memcmp(read->GetKeyRecord(layer, slot), written->GetKeyRecord(layer, slot), 32), 0)
                << layer << "/" << slot;
        }
    }
}

TEST_P(SimulatorTransferTest, ErasedDeviceReadsAsAnEmptyImage) {
    auto read = NewImage(GetParam());
    // The image starts full so that the empty values checked below can only come from the read.
    // Nothing was written to the device before, so its memory is still erased.
    FillCompletely(*read);
    ASSERT_EQ(Run(*read, true, PART_MASK_ALL).outcome, TransferOutcome::Succeeded);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        EXPECT_EQ(read->GetKeyRecord(layer, 0)->options, 0);
    }
    EXPECT_EQ(read->Data().tracks[0].prefixBlock[0], 0xFF);  // erased memory, as read
    EXPECT_EQ(read->Data().tracks[0].readLength, 0);
    EXPECT_EQ(read->GetKeylockRecord(0, nullptr, 0)->codes[0], 0);
}

TEST_P(SimulatorTransferTest, DisconnectedDeviceFailsToOpenAfterThreeAttempts) {
    // Set before Run, whose library looks the settings up through the fixture.
    settings.connected = false;
    auto image = NewImage(GetParam());
    const TransferReport report = Run(*image, true, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::OpenFailed);
    EXPECT_EQ(report.open.lastResult, DR_NOT_FOUND);
}

// Changes the device's memory between the write and its read-back, as a
// device that lost a byte would.
class ChangingDeviceObserver final : public TransferObserver {
public:
    ChangingDeviceObserver(std::filesystem::path stateFile, int address)
        : stateFile_(std::move(stateFile)), address_(address) {}

    // Loads the saved state, flips the lowest bit of one byte and saves it again. The flip changes
    // the byte whatever its value. A failed ASSERT leaves only this method, not the test, so
    // verifyStarted stays false and the test must check it.
    void VerifyStarted() override {
        sim::DeviceState state;
        ASSERT_EQ(sim::LoadDeviceState(stateFile_, state).status, sim::StateFileStatus::Loaded);
        state.memory[static_cast<std::size_t>(address_)] ^= 0x01;
        std::error_code error;
        ASSERT_TRUE(sim::SaveDeviceState(stateFile_, state, error)) << error.message();
        verifyStarted = true;
    }

    bool verifyStarted = false;

private:
    std::filesystem::path stateFile_;
    int address_;
};

TEST_P(SimulatorTransferTest, VerifyAfterWriteMatchesWhatTheDeviceKeeps) {
    // Both layouts go through the same state file, the second write replacing what the first one
    // left.
    for (const std::uint8_t layout : {MSR_LAYOUT_1, std::uint8_t{2}}) {
        SCOPED_TRACE(layout);
        auto written = NewImage(GetParam());
        FillCompletely(*written);
        written->Data().msrLayout = layout;
        // Erased bytes travel as the default; the verify expects what was sent.
        std::fill(std::begin(written->Data().tracks[2].prefixBlock), std::end(written->Data().tracks[2].prefixBlock),
                  std::uint8_t{0xFF});
        sim::SimulatedDeviceLibrary library([this] { return settings; }, clock, 7);
        CPOSDevice channel(library, clock);
        channel.Attach(written.get());
        channel.progressWindow = &progress;
        TransferObserver observer;
        const TransferReport report = RunDeviceTransfer(channel, clock, {false, PART_MASK_ALL, true}, observer);
        EXPECT_EQ(report.outcome, TransferOutcome::Succeeded);
        EXPECT_TRUE(report.verified);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(report.differences.empty()) << report.differences.front();
        // After the verify the channel must point to the caller's image again.
        EXPECT_EQ(channel.config, written.get());
    }
}

TEST_P(SimulatorTransferTest, VerifyNamesWhatTheDeviceLostAfterTheWrite) {
    struct Case {
        int address;
        std::string difference;
    };
    const Case cases[] = {
        {protocol::SlotAddress(1, 10) + 2,
         "key on layer 2, row 4, column 2 differs at byte 2"},  // bottom row drawn on top
        {protocol::MsrSuffixAddress(1) + 3, "MSR track 2 suffix differs at byte 3"},
        {protocol::SlotAddress(2, 112 + 4) + 2, "keylock on layer 3, position 5 differs at byte 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        auto written = NewImage(GetParam());
        FillCompletely(*written);
        sim::SimulatedDeviceLibrary library([this] { return settings; }, clock, 7);
        CPOSDevice channel(library, clock);
        channel.Attach(written.get());
        channel.progressWindow = &progress;
        ChangingDeviceObserver observer(settings.deviceFile, c.address);
        const TransferReport report = RunDeviceTransfer(channel, clock, {false, PART_MASK_ALL, true}, observer);
        EXPECT_TRUE(observer.verifyStarted);
        EXPECT_EQ(report.outcome, TransferOutcome::VerifyFailed);
        EXPECT_FALSE(report.verified);
        ASSERT_EQ(report.differences.size(), 1u);
        EXPECT_EQ(report.differences[0].substr(0, c.difference.size()), c.difference);
    }
}

// A device that cannot keep its state (here: its state file was made
// read-only) refuses the end of the write; nothing is reported as stored.
TEST_P(SimulatorTransferTest, WriteFailsWhenTheDeviceCannotKeepItsState) {
    auto written = NewImage(GetParam());
    // This first write creates the state file, which must exist before its permissions can be
    // changed.
    ASSERT_EQ(Run(*written, false, 1 << PART_KEYBOARD).outcome, TransferOutcome::Succeeded);
    std::filesystem::permissions(settings.deviceFile, std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    FillCompletely(*written);
    const TransferReport report = Run(*written, false, 1 << PART_KEYBOARD);
    EXPECT_EQ(report.outcome, TransferOutcome::PartFailed);
    // The packets themselves are accepted. The refusal comes when the transfer property is
    // cleared, because that is when the simulated device saves its state.
    EXPECT_EQ(report.failedStep, TransferStep::TransferProperty);
    EXPECT_EQ(report.deviceResult, DR_FAILED);
}

// Runs the whole suite for the USB and the PS/2 model, as their packets are encoded differently.
INSTANTIATE_TEST_SUITE_P(UsbAndPs2, SimulatorTransferTest, ::testing::Values(MODEL_ROWAN_USB, MODEL_ROWAN_PS2));

}  // namespace
}  // namespace korvel::test
