#pragma once
// The device of korvelctl's write, read and info, from --device and
// --library: the keyboard behind QEMPMan.dll, the maker's device library
// ("qempman", Windows only), or our simulated keyboard whose memory lives in a
// state file ("sim:<state-file>").
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "Command.h"
#include "DeviceLibrary.h"

namespace korvel::ctl {

inline constexpr OptionRule kDeviceOption{"--device"};
inline constexpr OptionRule kLibraryOption{"--library"};

class DeviceConnection {
public:
    virtual ~DeviceConnection() = default;
    virtual DeviceLibrary& Library() = 0;
    // Why the device's last step failed, when the library can tell; else empty.
    virtual std::string LastError() const = 0;
    // Why what a write sends could not be kept (the simulated keyboard's
    // state file cannot be replaced), told before anything is sent; empty
    // when it can, or when nobody can tell.
    virtual std::string WhyWritesCannotBeKept() const { return {}; }
    // Whether a file is one the device keeps itself in (the simulated
    // keyboard's state and its lock, by any path or link): no output may be.
    virtual bool IsDeviceFile(const std::filesystem::path& /*path*/) const { return false; }
};

// Whether two paths name one file: links, hard links, "..", or a file not
// made yet that both would create.
bool SameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// The device the options name, or the platform's default. Null, after
// printing why, when the options are wrong or the library or one of its
// calls is missing. When the keyboard is simulated though the user did not
// ask for sim:, says so once on the error stream.
std::unique_ptr<DeviceConnection> ConnectDevice(const CommandContext& context);

// Our simulated keyboard in process; an empty path keeps no state.
std::unique_ptr<DeviceConnection> ConnectSimulatedDevice(const std::filesystem::path& stateFile);

// What `korvelctl help` says about the devices and the default of each platform.
std::string_view DeviceHelp();

#ifdef _WIN32
// QEMPMan.dll by the system's search order, or the library file of `path`.
std::unique_ptr<DeviceConnection> ConnectLibrary(const CommandContext& context, std::string_view path);
#endif

}  // namespace korvel::ctl
