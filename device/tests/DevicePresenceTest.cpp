// Whether a keyboard is there, asked of the simulated device's library.
#include "DevicePresence.h"

#include <gtest/gtest.h>

#include "CPOSDevice.h"
#include "ManualClock.h"
#include "SimulatedDeviceLibrary.h"
#include "TempFolder.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

// The library reads the settings through a lambda that captures the fixture, so the settings are
// declared before it and a test can change them while the library is in use.
class DevicePresenceTest : public ::testing::Test {
protected:
    void SetUp() override { settings.deviceFile = folder / "device.bin"; }

    korvel::testing::TempFolder folder;
    sim::SimulatorSettings settings;
    ManualClock clock;
    sim::SimulatedDeviceLibrary library{[this] { return settings; }, clock, 7};
    CPOSDevice channel{library, clock};
};

// Without an image the channel can't be opened, so the probe answers Unknown rather than Absent.
TEST_F(DevicePresenceTest, ConnectedAbsentAndWithoutAnImage) {
    EXPECT_EQ(ProbeDevicePresence(channel), DevicePresence::Unknown);
    auto image = NewImage(MODEL_ROWAN_USB);
    channel.Attach(image.get());
    EXPECT_EQ(ProbeDevicePresence(channel), DevicePresence::Present);
    // The probe closed its session again: a transfer can open its own.
    EXPECT_EQ(channel.Open(), DR_SUCCESS);
    EXPECT_EQ(channel.Close(), DR_SUCCESS);
    // The change reaches the existing library through the lambda, as if the cable had been pulled
    // between two probes.
    settings.connected = false;
    EXPECT_EQ(ProbeDevicePresence(channel), DevicePresence::Absent);
}

// The probe must not close a session it didn't open, or it would cut off a transfer in progress.
// Reading the version afterwards shows that the session still works.
TEST_F(DevicePresenceTest, AnOpenSessionIsLeftOpen) {
    auto image = NewImage(MODEL_ROWAN_PS2);
    channel.Attach(image.get());
    ASSERT_EQ(channel.Open(), DR_SUCCESS);
    EXPECT_EQ(ProbeDevicePresence(channel), DevicePresence::Present);
    EXPECT_FALSE(channel.GetFirmwareVersion().empty()) << "the session is still open";
    EXPECT_EQ(channel.Close(), DR_SUCCESS);
}

}  // namespace
}  // namespace korvel::test
