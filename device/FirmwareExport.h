#pragma once
// The firmware export: a copy of a source firmware file with the device-memory
// images of the chosen parts of a configuration image patched in, the
// functions byte and the family's device id stamped, written as the target.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace korvel {

class CPOSDevice;

struct FirmwareParts {
    bool keyboard = false;
    bool msr = false;
    bool keylock = false;
};

// Offsets in the firmware file.
inline constexpr std::uintmax_t FIRMWARE_MAX_SOURCE_SIZE = 2097152;
inline constexpr std::size_t FIRMWARE_FUNCTIONS_OFFSET = 0x1000;
inline constexpr std::size_t FIRMWARE_DEVICE_ID_OFFSET = 0x1001;

// Bits of the functions byte of a firmware image.
inline constexpr std::uint8_t FW_KEYBOARD = 0x01;
inline constexpr std::uint8_t FW_MSR = 0x02;
inline constexpr std::uint8_t FW_KEYLOCK = 0x04;
inline constexpr std::uint8_t FW_TONE = 0x08;

// The firmware functions byte for an image's `functions` (whose bits are in
// another order).
std::uint8_t FirmwareFunctionsOf(std::uint8_t imageFunctions);

struct FirmwareExportRequest {
    std::filesystem::path source;
    std::filesystem::path target;
    FirmwareParts parts;
    std::uint8_t functions = 0;
};

struct FirmwareExportResult {
    bool succeeded = false;  // show IDS_DUMP_SUCCEEDED
    // On failure: the message to show first (206, 241, 239 or 240 naming
    // `messagePath` and, for 206, `systemError`; 213 without an image; 0 for
    // none); then IDS_DUMP_FAILED. (An empty image, 213 with the
    // target, cannot arise: every export needs a source of 0x1002 bytes.)
    int messageId = 0;
    std::filesystem::path messagePath;
    std::error_code systemError;
};

// The channel gives the image and its builders. The target is replaced
// atomically: a failed export leaves any previous target as it was.
FirmwareExportResult ExportFirmwareImage(CPOSDevice& channel, const FirmwareExportRequest& request);

}  // namespace korvel
