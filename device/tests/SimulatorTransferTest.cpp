// Whole transfers against the simulated device: what is written reads back
// as the device keeps it.
#include <gtest/gtest.h>

#include <cstring>

#include "CPOSDevice.h"
#include "DeviceTransfer.h"
#include "ManualClock.h"
#include "ScriptedLibrary.h"
#include "SimulatedDeviceLibrary.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

class SimulatorTransferTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { settings.deviceFile = folder / "device.bin"; }

    TransferReport Run(CDevConfig& image, bool isRead, int partMask) {
        sim::SimulatedDeviceLibrary library([this] { return settings; }, clock, 7);
        CPOSDevice channel(library, clock);
        channel.Attach(&image);
        channel.progressWindow = &progress;
        TransferObserver observer;
        return RunDeviceTransfer(channel, clock, isRead, partMask, observer);
    }

    korvel::testing::TempFolder folder;
    sim::SimulatorSettings settings;
    ManualClock clock;
    RecordingProgress progress;
};

TEST_P(SimulatorTransferTest, WrittenImageReadsBackAsTheDeviceKeepsIt) {
    auto written = NewImage(GetParam());
    FillCompletely(*written);
    ASSERT_EQ(Run(*written, false, PART_MASK_ALL).outcome, TransferOutcome::Succeeded);

    auto read = NewImage(GetParam());
    ASSERT_EQ(Run(*read, true, PART_MASK_ALL).outcome, TransferOutcome::Succeeded);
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
    sim::SimulatedDeviceLibrary library([this] { return settings; }, clock, 11);
    auto read = NewImage(GetParam());
    CPOSDevice channel(library, clock);
    channel.Attach(read.get());
    channel.progressWindow = &progress;
    DeviceResult opened = DR_FAILED;
    for (int attempt = 0; attempt < 20 && opened != DR_SUCCESS; ++attempt) opened = channel.Open();
    ASSERT_EQ(opened, DR_SUCCESS);
    ASSERT_TRUE(channel.ReadKeyboard());
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            ASSERT_EQ(std::memcmp(read->GetKeyRecord(layer, slot), written->GetKeyRecord(layer, slot), 32), 0)
                << layer << "/" << slot;
        }
    }
}

TEST_P(SimulatorTransferTest, ErasedDeviceReadsAsAnEmptyImage) {
    auto read = NewImage(GetParam());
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
    settings.connected = false;
    auto image = NewImage(GetParam());
    const TransferReport report = Run(*image, true, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::OpenFailed);
    EXPECT_EQ(report.open.lastResult, DR_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(UsbAndPs2, SimulatorTransferTest, ::testing::Values(MODEL_ROWAN_USB, MODEL_ROWAN_PS2));

}  // namespace
}  // namespace korvel::test
