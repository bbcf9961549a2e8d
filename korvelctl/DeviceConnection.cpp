#include "DeviceConnection.h"

#include <random>

#include "ConfigArguments.h"
#include "DeviceCommands.h"
#include "DeviceStateFile.h"
#include "SimulatedDeviceLibrary.h"
#include "StateFileLock.h"

namespace korvel::ctl {

namespace {

constexpr std::string_view kLibraryDevice = "qempman";
constexpr std::string_view kSimulatedDevicePrefix = "sim:";

#ifdef _WIN32
// A terminal's keyboard is reached through the maker's library.
constexpr bool kLibraryIsDefault = true;
#else
// There is no device library here: only the simulated keyboard.
constexpr bool kLibraryIsDefault = false;
#endif

class SimulatedConnection final : public DeviceConnection {
public:
    explicit SimulatedConnection(const std::filesystem::path& stateFile)
        : stateFile_(stateFile),
          library_(
              [stateFile] {
                  sim::SimulatorSettings settings = sim::SettingsFromEnvironment(sim::ProcessEnvironment());
                  settings.deviceFile = stateFile;
                  return settings;
              },
              // Each run loses other packets, as a real line does; a fixed
              // seed would fail the same block on every retry of a command.
              DeviceCommandClock(), std::random_device{}()) {
        // apply's read, write and verify are one use of the keyboard: no
        // other program may change it in between.
        library_.KeepLockAcrossSessions();
    }

    DeviceLibrary& Library() override { return library_; }
    std::string LastError() const override { return library_.LastError(); }
    std::string WhyWritesCannotBeKept() const override {
        std::error_code error;
        if (stateFile_.empty() || sim::CanSaveDeviceState(stateFile_, error)) return {};
        const std::u8string path = stateFile_.u8string();
        return "cannot save the simulated keyboard's state to " + std::string(path.begin(), path.end()) + ": " +
               error.message();
    }
    bool IsDeviceFile(const std::filesystem::path& path) const override {
        return !stateFile_.empty() && (SameFile(path, stateFile_) || SameFile(path, sim::StateLockFile(stateFile_)));
    }

private:
    std::filesystem::path stateFile_;
    sim::SimulatedDeviceLibrary library_;
};

}  // namespace

bool SameFile(const std::filesystem::path& first, const std::filesystem::path& second) {
    std::error_code error;
    if (std::filesystem::equivalent(first, second, error)) return true;
    return sim::ResolvedFilePath(first) == sim::ResolvedFilePath(second);
}

std::unique_ptr<DeviceConnection> ConnectSimulatedDevice(const std::filesystem::path& stateFile) {
    return std::make_unique<SimulatedConnection>(stateFile);
}

std::unique_ptr<DeviceConnection> ConnectDevice(const CommandContext& context) {
    const auto device = context.args.Value(kDeviceOption.name);
    const auto library = context.args.Value(kLibraryOption.name);
    // An explicit --device decides by its name; without one the platform does. "sim:a.bin"
    // therefore passes on to the checks below on both platforms.
    if (device ? *device == kLibraryDevice : kLibraryIsDefault) {
#ifdef _WIN32
        return ConnectLibrary(context, library.value_or(std::string_view()));
#else
        Fail(context, "there is no device library on this system; use --device sim:<state-file>");
        return nullptr;
#endif
    }
    // From here on the keyboard is simulated or the name is unknown, so a library path would have
    // no effect; it is refused instead of ignored.
    if (library) {
        Fail(context, "--library goes with --device qempman");
        return nullptr;
    }
    // Reached where the library is not the default. The note goes to the error stream, which keeps
    // the command's own output free of it.
    if (!device) {
        const std::filesystem::path stateFile = sim::SettingsFromEnvironment(sim::ProcessEnvironment()).deviceFile;
        context.err << "korvelctl: note: the keyboard is simulated, its state in " << stateFile.string()
                    << " (there is no device library on this system)\n";
        return ConnectSimulatedDevice(stateFile);
    }
    // "sim:" alone is refused, since its empty path would mean a keyboard without memory. For
    // "sim:a.bin" the four characters of the prefix are cut off and "a.bin" remains.
    if (!device->starts_with(kSimulatedDevicePrefix) || device->size() == kSimulatedDevicePrefix.size()) {
        Fail(context, "unknown device " + std::string(*device) + " (qempman or sim:<state-file>)");
        return nullptr;
    }
    return ConnectSimulatedDevice(PathFromArgument(device->substr(kSimulatedDevicePrefix.size())));
}

std::string_view DeviceHelp() {
    return "\ndevices of write, read, info and apply (--device):\n"
           "  qempman           the keyboard through QEMPMan.dll, the keyboard maker's device library, found\n"
           "                    as Korvel finds it (the program's folder, the Windows system folders, PATH)\n"
           "                    or given with --library <path>; Windows only\n"
           "  sim:<state-file>  our simulated keyboard, its memory kept in the state file\n"
           "The default on Windows is qempman: a terminal's keyboard is there. The default on Linux, which\n"
           "has no device library, is the simulated keyboard in QEMPMAN_DEVICE_FILE or\n"
           "~/.local/share/QEMPMan/device.bin. A simulated keyboard that was not asked for with sim: is\n"
           "named on standard error.\n";
}

}  // namespace korvel::ctl
