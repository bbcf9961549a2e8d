#pragma once
// What a korvelctl command is. Each group of commands lives in a file of its
// own and hands its table to the dispatcher, which lists the groups (Korvelctl.cpp).
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "MessageLog.h"

namespace korvel::ctl {

// The same in every command (the table in the README and the man page).
enum ExitCode : int {
    kExitOk = 0,
    kExitRefused = 1,  // the answer is no: a transfer or verify failed, a difference, check's refusal
    kExitError = 2,    // usage, a file that cannot be read, used or written, no device
};

struct CommandContext {
    const ParsedArguments& args;
    std::ostream& out;
    std::ostream& err;
    std::istream& in;            // standard input, the file "-"
    const MessageLog& messages;  // what went to err so far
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

// Every command, in the order of korvelctl help; null for an unknown name.
const Command* FindCommand(std::string_view name);
std::span<const std::span<const Command>> CommandGroups();

// Parses a command's arguments and checks their number; false with the
// reason, in the words korvelctl prints after "<command>: ".
bool ParseCommandArguments(const Command& command, std::span<const std::string> args, ParsedArguments& parsed,
                           std::string& error);

}  // namespace korvel::ctl
