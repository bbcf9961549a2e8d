#include "Korvelctl.h"

#include <iostream>
#include <span>

#include "ApplyReport.h"
#include "Command.h"
#include "CommandHelp.h"
#include "DeviceCommands.h"
#include "DeviceConnection.h"
#include "DeviceInventory.h"
#include "EscapedMessages.h"
#include "FileOutput.h"
#include "MessageLog.h"
#include "ToolVersion.h"

namespace korvel::ctl {

// The groups of commands, each defined in a file of its own.
std::span<const Command> ApplyCommands();
std::span<const Command> ConfigCommands();
std::span<const Command> DeviceCommands();
std::span<const Command> LegendCommands();
std::span<const Command> TextCommands();
std::span<const Command> SetCommands();

namespace {

const std::span<const Command> kCommandGroups[] = {
    ConfigCommands(), DeviceCommands(), ApplyCommands(), LegendCommands(), TextCommands(), SetCommands(),
};

// The report of a --json command whose command line was wrong: an engine
// that reads standard output finds one object there, as after any failure.
struct JsonUsageFailure {
    std::string_view command;
    std::string (*report)(std::span<const std::string> args, std::string_view message);
};

constexpr JsonUsageFailure kJsonUsageFailures[] = {
    {"apply",
     [](std::span<const std::string> args, std::string_view message) {
         const Command& apply = *FindCommand("apply");
         return ApplyFailureJson(ApplyStep::Usage, message, ParsedArguments::Gives(args, apply.options, "--check"));
     }},
    {"info",
     [](std::span<const std::string>, std::string_view message) { return InventoryFailureJson("usage", message); }},
};

// Prints the command line's fault; as JSON on standard output too when the
// command was asked for JSON.
int UsageFailure(const Command& command, std::span<const std::string> args, std::ostream& out, std::ostream& err,
                 const std::string& error) {
    const std::string message = std::string(command.name) + ": " + error;
    err << "korvelctl: " << message << "; usage: korvelctl " << command.synopsis << '\n';
    if (ParsedArguments::Gives(args, command.options, kJsonOption.name)) {
        for (const JsonUsageFailure& failure : kJsonUsageFailures) {
            if (failure.command == command.name) {
                out << failure.report(args, message + " (korvelctl " + std::string(command.name) + " --help)") << '\n';
            }
        }
    }
    return kExitError;
}

int RunHelp(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintUsage(out);
        return kExitOk;
    }
    const Command* command = args.size() == 1 ? FindCommand(args[0]) : nullptr;
    if (!command) {
        err << "korvelctl: help: " << (args.size() == 1 ? "unknown command " + args[0] : "name one command")
            << " (korvelctl help lists them)\n";
        return kExitError;
    }
    PrintCommandHelp(*command, out);
    return kExitOk;
}

int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
               const MessageLog& messages) {
    if (args.empty()) {
        PrintUsage(err);
        return kExitError;
    }
    const std::span<const std::string> rest = std::span(args).subspan(1);
    if (args[0] == "help" || args[0] == kHelpOption.name || args[0] == kShortHelpOption.name) {
        return RunHelp(rest, out, err);
    }
    if (args[0] == kVersionOption) {
        out << VersionText();
        return kExitOk;
    }
    const Command* command = FindCommand(args[0]);
    if (!command) {
        err << "korvelctl: unknown command " << args[0] << " (korvelctl help lists them)\n";
        return kExitError;
    }
    if (ParsedArguments::Gives(rest, command->options, kHelpOption.name) ||
        ParsedArguments::Gives(rest, command->options, kShortHelpOption.name)) {
        PrintCommandHelp(*command, out);
        return kExitOk;
    }
    ParsedArguments parsed;
    std::string error;
    if (!ParseCommandArguments(*command, rest, parsed, error)) {
        return UsageFailure(*command, rest, out, err, error);
    }
    const CommandContext context{parsed, out, err, in, messages};
    return command->run(context);
}

}  // namespace

const Command* FindCommand(std::string_view name) {
    for (const auto group : kCommandGroups) {
        for (const auto& command : group) {
            // `group` is a copy of the span, but `command` refers to the element itself, so the
            // pointer stays valid after the loop.
            if (command.name == name) return &command;
        }
    }
    return nullptr;
}

std::span<const std::span<const Command>> CommandGroups() { return kCommandGroups; }

bool ParseCommandArguments(const Command& command, std::span<const std::string> args, ParsedArguments& parsed,
                           std::string& error) {
    if (!parsed.Parse(args, command.options, error)) return false;
    const int positionals = static_cast<int>(parsed.positional.size());
    if (positionals > command.positionalCount || positionals < command.positionalCount - command.optionalPositionals) {
        error = "wrong number of arguments";
        return false;
    }
    return true;
}

int Fail(const CommandContext& context, std::string_view message) {
    context.err << "korvelctl: " << message << '\n';
    return kExitError;
}

int RunKorvelctl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    EscapedMessages escaped(err);
    std::ostream escapedErr(&escaped);
    MessageLog messages(escapedErr);
    std::ostream loggedErr(&messages);
    return RunCommand(args, in, out, loggedErr, messages);
}

int RunKorvelctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return RunKorvelctl(args, std::cin, out, err);
}

int RunKorvelctl(const std::vector<std::string>& args, std::FILE* out, std::ostream& err) {
    FileOutput output(out);
    std::ostream stream(&output);
    // std::cerr flushes std::cout before each message, and that flushes the
    // C stream of standard output behind our back: a failure there would
    // lose its reason.
    std::ostream* const tied = err.tie(nullptr);
    const int code = RunKorvelctl(args, stream, err);
    // Checked whatever the command returned, so lost output also replaces the code of a command
    // that had failed by itself.
    const std::string failure = output.Finish();
    err.tie(tied);
    if (failure.empty()) return code;
    err << "korvelctl: could not write the output: " << failure << '\n';
    return kExitError;
}

}  // namespace korvel::ctl
