#pragma once
// What a korvelctl command is. Each group of commands lives in a file of its
// own and hands its table to the dispatcher, which lists the groups (Korvelctl.cpp).
#include <ostream>
#include <span>
#include <string_view>

#include "CommandLine.h"

namespace korvel::ctl {

enum ExitCode : int {
    kExitOk = 0,
    kExitRefused = 1,  // the input was read and refused, or the device said no
    kExitError = 2,    // missing file, unknown model id, bad option, write failure
};

struct CommandContext {
    const ParsedArguments& args;
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    std::string_view name;
    std::string_view synopsis;  // the usage line after "korvelctl "
    int positionalCount;        // this many positional arguments
    std::span<const OptionRule> options;
    int (*run)(const CommandContext& context);
    int optionalPositionals = 0;  // of those, how many may be left out
};

// Prints "korvelctl: <message>" to the error stream and returns kExitError.
int Fail(const CommandContext& context, std::string_view message);

}  // namespace korvel::ctl
