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

// Writes the bytes to the temporary file and puts it in the target's place.
bool CommitTemporary(Temporary& temporary, std::span<const std::uint8_t> bytes, std::error_code& error);

// A new name for a temporary file beside the target, in the same folder so
// that the final rename stays on one file system.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// Removes the temporary files that saves of the target left behind more than
// a minute ago; what cannot be removed stays.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// How often a new temporary name is tried when the last one was taken.
inline constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

// The error an injected write failure gives once `written` bytes of a file
// are written (FileIO.h); empty without one.
std::error_code InjectedErrorAfter(std::uintmax_t written);

// Symbolic links followed at most, as the systems do.
inline constexpr int MAX_LINK_HOPS = 40;

}  // namespace korvel::detail
