#include "CommandHelp.h"

#include "DeviceConnection.h"

namespace korvel::ctl {

namespace {

struct Examples {
    std::string_view command;
    std::string_view lines[2];
};

// Each line is a whole command line; the test of the help parses every one
// with its command's rules.
constexpr Examples kExamples[] = {
    {"new", {"korvelctl new 18 -o till.qkbd"}},
    {"check", {"korvelctl check till.qkbd", "korvelctl check - < till.qkbd"}},
    {"show", {"korvelctl show till.qkbd", "korvelctl show -- -till.qkbd"}},
    {"merge", {"korvelctl merge till.qkbd old.kbd --part keyboard -o merged.qkbd"}},
    {"write",
     {"korvelctl write till.qkbd --device sim:kbd.bin", "korvelctl write till.qkbd --parts keyboard --no-verify"}},
    {"read", {"korvelctl read till.qkbd --device sim:kbd.bin -o from-device.qkbd"}},
    {"info",
     {"korvelctl info till.qkbd --device sim:kbd.bin", "korvelctl info --device sim:kbd.bin --json --parts keyboard"}},
    {"export-firmware", {"korvelctl export-firmware till.qkbd --source fw.bin -o patched.bin --functions 0x07"}},
    {"apply",
     {"korvelctl apply till.json --device sim:kbd.bin --json", "korvelctl apply till.qkbd --parts keyboard --check"}},
    {"legends",
     {"korvelctl legends till.qkbd -o till.pdf",
      "korvelctl legends till.qkbd --layer 1 -o - --format svg > layer1.svg"}},
    {"export", {"korvelctl export till.qkbd -o till.json", "korvelctl export till.qkbd -o - | less"}},
    {"import", {"korvelctl import till.json -o till.qkbd", "korvelctl import - -o copy.qkbd < till.json"}},
    {"diff", {"korvelctl diff till.qkbd store-12.json", "korvelctl diff - from-device.qkbd --as-device < till.qkbd"}},
    {"set",
     {"korvelctl set till.qkbd --layer 2 --row 3 --column 5 --keys \"ShiftDn a ShiftUp\" -o till.qkbd",
      "korvelctl set till.qkbd --key F1 --label \"Cash\" -o till.qkbd"}},
};

constexpr std::string_view kExitCodes =
    "exit codes (the same in every command):\n"
    "  0  done: the command did what it was asked; diff: no difference; check: the file is usable\n"
    "  1  the answer is no: a transfer or the verify failed, diff found differences, check refused the file\n"
    "  2  usage, a file that cannot be read, used or written (also standard output), no device\n";

}  // namespace

std::span<const std::string_view> CommandExamples(std::string_view command) {
    for (const Examples& examples : kExamples) {
        if (examples.command == command) return {examples.lines, examples.lines[1].empty() ? 1u : 2u};
    }
    return {};
}

void PrintUsage(std::ostream& stream) {
    stream << "usage:\n";
    for (const auto group : CommandGroups()) {
        for (const auto& command : group) stream << "  korvelctl " << command.synopsis << '\n';
    }
    stream << "  korvelctl help [<command>]    (also korvelctl <command> --help: its options and examples)\n"
              "  korvelctl --version\n"
              "A file \"-\" is standard input, -o - standard output; \"--\" ends the options.\n";
    stream << DeviceHelp() << '\n' << kExitCodes;
}

void PrintCommandHelp(const Command& command, std::ostream& stream) {
    stream << "usage: korvelctl " << command.synopsis << "\n\noptions:";
    for (const OptionRule& option : command.options) stream << ' ' << option.name;
    stream << ' ' << kHelpOption.name << "\n\nexamples:\n";
    for (const std::string_view example : CommandExamples(command.name)) stream << "  " << example << '\n';
    stream << '\n' << kExitCodes;
}

}  // namespace korvel::ctl
