#pragma once
// Import of the data files of the older tool: keyboard files (.kbd, .nkbd) into
// the key or keylock table, MSR files (.msr) into the MSR track settings. Old
// files are untrusted: any size up to 2 MiB, any content.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "DevConfig.h"

namespace korvel {

inline constexpr std::size_t kOldFileHeaderSize = 20;
inline constexpr std::uintmax_t kMaxOldFileSize = 2097152;
inline constexpr std::size_t kOldLayerBlockSize = 4096;  // 128 slots of 32 bytes
inline constexpr std::size_t kOldMsrTrackBlockSize = 96;
inline constexpr std::size_t kOldMsrFileMinimumSize = 308;  // header and three track blocks

// The data after the 20-byte header (empty for a shorter file).
std::span<const std::uint8_t> OldFileData(std::span<const std::uint8_t> fileBytes);

// Each returns true when something was imported; when nothing can be (the image
// lacks the function, or the data holds no complete layer block or track blocks)
// the image is left untouched.
bool ImportOldKeyboardData(CDevConfig& image, std::span<const std::uint8_t> data);
bool ImportOldKeylockData(CDevConfig& image, std::span<const std::uint8_t> data);
bool ImportOldMsrData(CDevConfig& image, std::span<const std::uint8_t> data, bool convert);

// A key record of the old layout in the current form: options, modifier flags
// and modifier codes.
void ConvertOldKeyRecord(KeyRecord& record);
// Modifier keys become their down codes; a following zero takes the pending up code.
void TranslateOldModifierCodes(std::span<std::uint8_t> codes);
// Set-2 scan codes (with 0xF0 break prefixes) become key codes.
void ConvertScanCodeSequence(std::span<std::uint8_t> codes);

enum class OldMsrContent {
    Convert,   // header bytes 16, 17 are 2, 1: old codes
    TakeOver,  // 0, 39: current codes
    Refused,   // any other pair, or too short for three track blocks
};
OldMsrContent ClassifyOldMsrFile(std::span<const std::uint8_t> fileBytes);

enum class OldFilePart { Keyboard, Keylock, Msr };

enum class MergeStatus {
    Merged,
    NothingImported,  // the image has no such part: nothing changed
    Refused,          // IDS_WRONG_FILE_CONTENTS
    CannotOpen,       // IDS_CANNOT_OPEN_FILE
    TooBig,           // IDS_SOURCE_TOO_BIG
    ShortRead,        // IDS_SOURCE_NOT_LOADED
};

struct MergeOutcome {
    MergeStatus status = MergeStatus::CannotOpen;
    std::error_code error;  // the system's reason for the read failures

    // The message to show; 0 for Merged and NothingImported.
    int MessageId() const;
};

// Merges the bytes of a whole old file (header included) into one part of the image.
MergeOutcome MergeOldFormatData(CDevConfig& image, OldFilePart part, std::span<const std::uint8_t> fileBytes);
// Reads the old file (at most 2 MiB) and merges it.
MergeOutcome MergeOldFormatFile(CDevConfig& image, OldFilePart part, const std::filesystem::path& path);

}  // namespace korvel
