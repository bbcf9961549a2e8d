#pragma once
// What the platforms' halves of WriteFileAtomically share.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace korvel::detail {

// A name for the temporary file beside the target, in the same folder so that
// the final rename stays on one file system.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target);

// The error an injected write failure gives once `written` bytes of a file
// are written (FileIO.h); empty without one.
std::error_code InjectedErrorAfter(std::uintmax_t written);

// Symbolic links followed at most, as the systems do.
inline constexpr int MAX_LINK_HOPS = 40;

}  // namespace korvel::detail
