#pragma once
// What the platforms' halves of WriteFileAtomically share.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

#include "FileIO.h"

namespace korvel::detail {

using TemporaryFile = std::unique_ptr<Temporary, TemporaryDeleter>;

// Checks the target (links followed) and creates the temporary file beside
// it; null with the reason when the target cannot be written.
TemporaryFile CreateTemporaryFor(const std::filesystem::path& path, std::error_code& error);

// Writes the bytes to the temporary file, flushes it to the disk and closes it.
bool WriteTemporary(Temporary& temporary, std::span<const std::uint8_t> bytes, std::error_code& error);

// The file the temporary replaces, links followed.
const std::filesystem::path& TargetOf(const Temporary& temporary);

// Puts the written temporary file in the target's place.
bool ReplaceWithTemporary(Temporary& temporary, std::error_code& error);

// A new name for a temporary file beside the target, in the same folder so
// that the final rename stays on one file system.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// How often a new temporary name is tried when the last one was taken.
inline constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

// Counts a file whose writing begins, for an injected write failure.
void CountFileWritten();
// The error an injected write failure gives once `written` bytes of a file
// are written (FileIO.h); empty without one.
std::error_code InjectedErrorAfter(std::uintmax_t written);

// Symbolic links followed at most, as the systems do.
inline constexpr int MAX_LINK_HOPS = 40;

}  // namespace korvel::detail
