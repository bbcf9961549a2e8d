#pragma once
// "-" as a file: standard input of the commands that read a file, standard
// output of export and legends. The input files: a pipe or a
// device named as a file (/dev/stdin, a FIFO) is read as a stream, as "-"
// is; a regular file is read whole. Each at most up to a bound, beyond which
// nothing more is read.
#include <cstdint>
#include <string_view>

#include "Command.h"
#include "FileIO.h"

namespace korvel::ctl {

inline constexpr std::string_view kStandardStream = "-";

inline bool IsStandardStream(std::string_view path) { return path == kStandardStream; }

// TooLarge when more than maxBytes came.
ReadResult ReadCommandInput(const CommandContext& context, std::string_view path, std::uintmax_t maxBytes);

// False, after printing why, for "-" as an output that must be a file
// (configuration images, traces): such a command would otherwise make a
// file named "-" without a word.
bool OutputIsAFile(const CommandContext& context, std::string_view path);

}  // namespace korvel::ctl
