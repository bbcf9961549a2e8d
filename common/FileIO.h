#pragma once
// Whole-file reads with a size bound, and writes that never leave a
// half-written target: the bytes go to a temporary file in the same folder,
// which then replaces the target.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace korvel {

enum class ReadStatus {
    Ok,
    CannotOpen,  // missing, unreadable or a folder
    TooLarge,    // larger than the bound; nothing was read
    ShortRead,   // fewer bytes arrived than the size promised
};

struct ReadResult {
    ReadStatus status = ReadStatus::CannotOpen;
    std::vector<std::uint8_t> bytes;
    std::uintmax_t size = 0;  // the file's size as the system reported it
    std::error_code error;
};

ReadResult ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// Returns false (and the reason in `error`) when the target could not be
// replaced; the previous target, if any, is then unchanged.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error);

}  // namespace korvel
