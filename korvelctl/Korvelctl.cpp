/*
 * Dispatches a command line: the first argument selects a command from the groups, the rest is
 * parsed against that command's options, the positional arguments are counted, and the command's
 * run function supplies the exit code. The stream overload of RunKorvelctl puts the escaping
 * buffer in front of `err`; the C stream overload wraps `out`, goes through the stream overload
 * and checks the output afterwards.
 */
#include "Korvelctl.h"

#include <span>

#include "Command.h"
#include "DeviceConnection.h"
#include "EscapedMessages.h"
#include "FileOutput.h"

namespace korvel::ctl {

// The groups of commands, each defined in a file of its own.
std::span<const Command> ApplyCommands();
std::span<const Command> ConfigCommands();
std::span<const Command> DeviceCommands();
std::span<const Command> LegendCommands();
std::span<const Command> TextCommands();
std::span<const Command> SetCommands();

namespace {

// The order here is the order of the help text. FindCommand takes the first match, so a name used
// twice would hide the later command.
const std::span<const Command> kCommandGroups[] = {
    ConfigCommands(),
    DeviceCommands(),
    ApplyCommands(),
    LegendCommands(),
    TextCommands(),
    SetCommands(),
};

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

void PrintUsage(std::ostream& stream) {
    stream << "usage:\n";
    for (const auto group : kCommandGroups) {
        for (const auto& command : group) stream << "  korvelctl " << command.synopsis << '\n';
    }
    stream << DeviceHelp();
}

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintUsage(err);
        return kExitError;
    }
    if (args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(out);
        return kExitOk;
    }
    const Command* command = FindCommand(args[0]);
    if (!command) {
        err << "korvelctl: unknown command " << args[0] << " (korvelctl help lists them)\n";
        return kExitError;
    }
    ParsedArguments parsed;
    std::string error;
    const CommandContext context{parsed, out, err};
    if (!parsed.Parse(std::span(args).subspan(1), command->options, error)) {
        return Fail(context, std::string(command->name) + ": " + error + "; usage: korvelctl " +
                                 std::string(command->synopsis));
    }
    const int positionals = static_cast<int>(parsed.positional.size());
    // With positionalCount 2 and optionalPositionals 1, one or two arguments pass, while none or
    // three are refused.
    if (positionals > command->positionalCount ||
        positionals < command->positionalCount - command->optionalPositionals) {
        return Fail(context, std::string(command->name) + ": wrong number of arguments; usage: korvelctl " +
                                 std::string(command->synopsis));
    }
    return command->run(context);
}

}  // namespace

int Fail(const CommandContext& context, std::string_view message) {
    context.err << "korvelctl: " << message << '\n';
    return kExitError;
}

int RunKorvelctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Destroyed on return, after the command has run; its destructor writes a message that did not
    // end in a newline.
    EscapedMessages messages(err);
    std::ostream escapedErr(&messages);
    return RunCommand(args, out, escapedErr);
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
