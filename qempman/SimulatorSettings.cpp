#include "SimulatorSettings.h"

#include <charconv>
#include <cstdlib>

namespace korvel::sim {

namespace {

// Going through u8string makes the path read the bytes as UTF-8; a plain char string would be
// taken in the platform's narrow encoding, which on Windows need not be UTF-8.
std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The user's local application data: LOCALAPPDATA on Windows, the XDG data
// folder elsewhere.
std::filesystem::path DefaultDeviceFile(const EnvironmentReader& environment) {
    // The first variable found wins. With none of them the path stays empty, which Init reports as
    // having no place for the state.
    std::filesystem::path base;
    if (auto local = environment("LOCALAPPDATA")) {
        base = PathFromUtf8(*local);
    } else if (auto data = environment("XDG_DATA_HOME")) {
        base = PathFromUtf8(*data);
    } else if (auto home = environment("HOME")) {
        base = PathFromUtf8(*home) / ".local" / "share";
    } else {
        return {};
    }
    return base / "QEMPMan" / "device.bin";
}

// The number must fill the whole text: for "5ms" from_chars stops at the m, so stop differs from
// end and the value is refused. Leading spaces, a plus sign, empty text and values out of range
// fail too.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

}  // namespace

EnvironmentReader ProcessEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as not set, so the default applies.
        if (value == nullptr || *value == '\0') return std::nullopt;
        return std::string(value);
    };
}

SimulatorSettings SettingsFromEnvironment(const EnvironmentReader& environment) {
    SimulatorSettings settings;
    auto complain = [&](const char* name, const std::string& value) {
        settings.problem = std::string(name) + "=" + value + " is not understood";
    };
    if (auto file = environment("QEMPMAN_DEVICE_FILE")) {
        settings.deviceFile = PathFromUtf8(*file);
    } else {
        settings.deviceFile = DefaultDeviceFile(environment);
    }
    if (auto connected = environment("QEMPMAN_CONNECTED")) {
        if (*connected == "0" || *connected == "1") {
            settings.connected = *connected == "1";
        } else {
            complain("QEMPMAN_CONNECTED", *connected);
        }
    }
    const auto milliseconds = [&](const char* name, std::chrono::milliseconds& setting) {
        const auto text = environment(name);
        if (!text) return;
        int value = 0;
        if (ParseNumber(*text, value) && value >= 0) {
            setting = std::chrono::milliseconds(value);
        } else {
            complain(name, *text);
        }
    };
    milliseconds("QEMPMAN_LATENCY_MS", settings.latency);
    milliseconds("QEMPMAN_LOCK_WAIT_MS", settings.lockWait);
    if (auto rate = environment("QEMPMAN_FAULT_RATE")) {
        double share = 0;
        if (ParseNumber(*rate, share) && share >= 0.0 && share <= 1.0) {
            settings.faultRate = share;
        } else {
            complain("QEMPMAN_FAULT_RATE", *rate);
        }
    }
    if (auto firmware = environment("QEMPMAN_FIRMWARE")) settings.firmwareVersion = *firmware;
    if (auto events = environment("QEMPMAN_KEY_EVENTS")) settings.keyEvents = *events;
    return settings;
}

}  // namespace korvel::sim
