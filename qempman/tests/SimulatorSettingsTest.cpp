#include "SimulatorSettings.h"

#include <gtest/gtest.h>

#include <map>

namespace korvel::sim {
namespace {

// The map is moved into the lambda, so the reader owns its values after the caller's temporary is
// gone. A name missing from the map gives nullopt, which stands for an unset variable.
EnvironmentReader Environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
    };
}

TEST(SimulatorSettingsTest, DefaultsWithoutSettings) {
    const SimulatorSettings settings = SettingsFromEnvironment(Environment({{"HOME", "/home/u"}}));
    EXPECT_TRUE(settings.connected);
    EXPECT_EQ(settings.latency.count(), 0);
    EXPECT_EQ(settings.faultRate, 0.0);
    EXPECT_EQ(settings.firmwareVersion, DEFAULT_FIRMWARE_VERSION);
    EXPECT_EQ(settings.deviceFile, std::filesystem::path("/home/u/.local/share/QEMPMan/device.bin"));
    EXPECT_TRUE(settings.problem.empty());
}

TEST(SimulatorSettingsTest, DeviceFileFollowsOverrideThenLocalApplicationData) {
    EXPECT_EQ(
        SettingsFromEnvironment(Environment({{"QEMPMAN_DEVICE_FILE", "/x/d.bin"}, {"LOCALAPPDATA", "/l"}})).deviceFile,
        std::filesystem::path("/x/d.bin"));
    EXPECT_EQ(SettingsFromEnvironment(Environment({{"LOCALAPPDATA", "/l"}, {"HOME", "/h"}})).deviceFile,
              std::filesystem::path("/l/QEMPMan/device.bin"));
    EXPECT_TRUE(SettingsFromEnvironment(Environment({})).deviceFile.empty());
}

TEST(SimulatorSettingsTest, ReadsEverySetting) {
    const SimulatorSettings settings = SettingsFromEnvironment(Environment({{"QEMPMAN_CONNECTED", "0"},
                                                                            {"QEMPMAN_LATENCY_MS", "1"},
                                                                            {"QEMPMAN_FAULT_RATE", "0.25"},
                                                                            {"QEMPMAN_FIRMWARE", "A=B C"},
                                                                            {"QEMPMAN_KEY_EVENTS", "1E -1E"}}));
    EXPECT_FALSE(settings.connected);
    EXPECT_EQ(settings.latency.count(), 1);
    // 0.25 has an exact binary form, so comparing without a tolerance holds.
    EXPECT_EQ(settings.faultRate, 0.25);
    EXPECT_EQ(settings.firmwareVersion, "A=B C");
    EXPECT_EQ(settings.keyEvents, "1E -1E");
    EXPECT_TRUE(settings.problem.empty());
}

TEST(SimulatorSettingsTest, UnreadableValuesAreReported) {
    const std::pair<std::string, std::string> cases[] = {{"QEMPMAN_CONNECTED", "yes"},
                                                         {"QEMPMAN_LATENCY_MS", "-1"},
                                                         {"QEMPMAN_LATENCY_MS", "5ms"},
                                                         {"QEMPMAN_FAULT_RATE", "1.5"}};
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        const SimulatorSettings settings = SettingsFromEnvironment(Environment({{name, value}}));
        EXPECT_NE(settings.problem.find(name), std::string::npos);
    }
}

}  // namespace
}  // namespace korvel::sim
