#pragma once
// A test of device commands against the simulated keyboard in a folder of its
// own, its state in device.bin, with the device's waits on a manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "ConfigFile.h"
#include "DevConfig.h"
#include "DeviceCommands.h"
#include "FileIO.h"
#include "ManualClock.h"
#include "TempFolder.h"

namespace korvel::ctl {

class SimulatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { SetDeviceCommandClock(&clock); }
    void TearDown() override { SetDeviceCommandClock(nullptr); }

    std::string SaveImage(CDevConfig& image, const std::string& name) {
        std::error_code error;
        EXPECT_TRUE(SaveConfigurationFile(image, folder / name, error)) << error.message();
        return (folder / name).string();
    }

    std::string Device() const { return "sim:" + (folder / "device.bin").string(); }
    std::vector<std::uint8_t> DeviceState() const { return ReadWholeFile(folder / "device.bin", 1 << 20).bytes; }

    ManualClock clock;
    korvel::testing::TempFolder folder;
};

}  // namespace korvel::ctl
