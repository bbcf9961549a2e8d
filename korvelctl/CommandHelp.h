#pragma once
// korvelctl help: the list of every command, and the help of one command
// (korvelctl help <command>, korvelctl <command> --help) with examples.
#include <ostream>
#include <span>
#include <string_view>

#include "Command.h"

namespace korvel::ctl {

inline constexpr OptionRule kHelpOption{"--help", false, false};
inline constexpr OptionRule kShortHelpOption{"-h", false, false};
inline constexpr std::string_view kVersionOption = "--version";

// One or two command lines that show the command at work.
std::span<const std::string_view> CommandExamples(std::string_view command);

// Every command's usage line, the devices and the exit codes.
void PrintUsage(std::ostream& stream);

// The command's usage, its options and its examples.
void PrintCommandHelp(const Command& command, std::ostream& stream);

}  // namespace korvel::ctl
