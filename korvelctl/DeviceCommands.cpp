// Commands over a device: write, read and info through the device of
// --device (DeviceConnection.h), and the firmware export.
// Transfers run as the transfer dialog runs them (DeviceTransfer.h).
#include <charconv>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "CPOSDevice.h"
#include "Command.h"
#include "ConfigFile.h"
#include "DeviceCommands.h"
#include "DeviceInventory.h"
#include "ConfigArguments.h"
#include "ConfigMessages.h"
#include "DeviceConnection.h"
#include "DeviceMessages.h"
#include "DeviceProgress.h"
#include "DeviceTimeLimit.h"
#include "DeviceTransfer.h"
#include "EscapedText.h"
#include "FileIO.h"
#include "FirmwareExport.h"
#include "PacketTrace.h"
#include "PathText.h"
#include "StandardStreams.h"
#include "TextUtf16.h"

namespace korvel::ctl {

namespace {

// Not owned. Null stands for the system clock; a clock set here must live as long as commands may
// use it.
Clock* deviceClock = nullptr;

}  // namespace

// Looked up anew on each call. A transfer asks for it more than once, for the channel and for the
// run, so it should not be exchanged while a command is running.
Clock& DeviceCommandClock() { return deviceClock ? *deviceClock : SystemClock(); }
void SetDeviceCommandClock(Clock* clock) { deviceClock = clock; }

namespace {

constexpr OptionRule kTraceOption{"--trace"};
constexpr OptionRule kSourceOption{"--source", true};
constexpr OptionRule kFunctionsOption{"--functions"};
// A write verifies unless told --no-verify; --verify stays for the scripts
// that said it when it was not the default.
constexpr OptionRule kVerifyOption{"--verify", false, false};
constexpr OptionRule kNoVerifyOption{"--no-verify", false, false};
// The firmware export's failure names its caption and the "bad format" code.
constexpr std::string_view kExportFailureDetail = "Binay Update, Error Code: 11";

// A message of the program's own texts on one line.
std::string TextLine(int messageId) {
    // The device texts are tried first, and an empty one means the number belongs to the general
    // messages.
    const std::u16string_view deviceText = DefaultDeviceMessageText(messageId);
    if (deviceText.empty()) return MessageLine(messageId);
    std::string line = ToUtf8(deviceText);
    // The search goes on from the space just put in, so each line break becomes one space:
    // "A\r\n\r\nB" turns into "A \r\nB" and then into "A" and "B" with two spaces between. A lone
    // "\n" is kept.
    for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) {
        line.replace(at, 2, " ");
    }
    return line;
}

// A part number other than the keyboard's or the MSR's gets the keylock text, so callers must pass
// a valid one.
std::string PartName(int part) {
    switch (part) {
    case PART_KEYBOARD: return TextLine(IDS_KEYBOARD);
    case PART_MSR: return "MSR";
    default: return TextLine(IDS_KEYLOCK);
    }
}

// "keyboard,msr,keylock" in any order and number; false for anything else.
bool ParseParts(std::string_view text, int& mask) {
    // Takes one name off the front per round. For "keyboard,msr" the comma is at 8, nine
    // characters are removed, and "msr" is the last name. A repeated name sets the same bit again.
    // An empty name is refused, so "" and "msr," both fail; mask may then hold the bits of the
    // names before it.
    mask = 0;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        if (name == "keyboard") {
            mask |= 1 << PART_KEYBOARD;
        } else if (name == "msr") {
            mask |= 1 << PART_MSR;
        } else if (name == "keylock") {
            mask |= 1 << PART_KEYLOCK;
        } else {
            return false;
        }
        // Must come before the removal: without a comma the position is npos, and npos + 1 wraps
        // to 0, which would leave the text unchanged and repeat the round for ever.
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}

// The part mask of --parts, `fallback` without it; -1 (after printing why)
// when it cannot be read.
int PartsOption(const CommandContext& context, int fallback) {
    // Checks the spelling alone, not whether a model has the parts. A mask is built from part bits
    // and is not negative, which leaves -1 free to mean failure.
    const auto parts = context.args.Value(kPartsOption.name);
    if (!parts) return fallback;
    int mask = 0;
    if (!ParseParts(*parts, mask)) {
        Fail(context, "unknown parts " + std::string(*parts) + " (keyboard, msr, keylock, separated by commas)");
        return -1;
    }
    return mask;
}

// The parts of --parts, or all the model has; -1 (after printing why) when
// the option cannot be used.
int SelectedParts(const CommandContext& context, const CDevConfig& image) {
    // Used twice: as the choice when --parts is absent, and as the limit on what may be chosen.
    const int available = AvailablePartMask(image);
    const int mask = PartsOption(context, available);
    if (mask < 0) return -1;
    for (int part = PART_KEYBOARD; part < TRANSFER_PART_COUNT; ++part) {
        // The bits asked for that the model lacks. With keyboard and msr asked for and the
        // keyboard alone available, the msr bit remains and that part is named. The first such
        // part ends the command, so one message is printed even if several are missing.
        if ((mask & ~available) & (1 << part)) {
            Fail(context, "the model of " + context.args.positional[0] + " has no " + PartName(part));
            return -1;
        }
    }
    return mask;
}

// A null image means the reason has been printed and exitCode is what the command should return;
// with an image the code is of no interest.
struct DeviceImage {
    std::unique_ptr<CDevConfig> image;
    int exitCode = kExitOk;
};

// The image of the first argument, with the process-wide catalogue set up for
// the channel, which looks the model's device code up there.
DeviceImage LoadDeviceImage(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return {nullptr, kExitError};
    // Filled while still empty, so a catalogue set up earlier in the process is kept. This has to
    // happen before the image is attached to a channel and used.
    if (ModelCatalogue().empty()) TheModelCatalogue() = catalogue;
    LoadedImage loaded = LoadConfigurationImage(context, context.args.positional[0], catalogue);
    // The matched model belongs to the local catalogue, which ends with this function, so the
    // image and the exit code are passed on without it.
    return {std::move(loaded.image), loaded.exitCode};
}

class ConsoleObserver final : public TransferObserver {
public:
    explicit ConsoleObserver(const CommandContext& context) : context_(context) {}

    void FirmwareVersionRead(std::u16string_view version) override { context_.out << DeviceSentText(version) << '\n'; }
    void PartDone(int part, bool isRead) override {
        context_.out << TextLine(isRead ? IDS_CONFIG_LOADED_FROM_DEVICE : IDS_CONFIG_STORED_TO_DEVICE) << " ("
                     << PartName(part) << ")\n";
    }

private:
    const CommandContext& context_;
};

// Gives one line of the form "text : reason (library error)"; the parentheses are dropped when the
// library had nothing to say.
void ReportOpenFailure(const CommandContext& context, const std::string& reason, const std::string& libraryError) {
    context.err << "korvelctl: " << TextLine(IDS_FAILED_TO_OPEN_DEVICE) << " : " << reason;
    if (!libraryError.empty()) context.err << " (" << libraryError << ")";
    context.err << '\n';
}

// The device's refusal of a step: its result's text and what the library said.
std::string DeviceRefusal(const TransferReport& report, const std::string& libraryError) {
    std::string text =
        std::string(TransferStepText(report.failedStep)) + ": " + TextLine(ResultMessageId(report.deviceResult));
    if (!libraryError.empty()) text += " (" + libraryError + ")";
    return text;
}

int ReportTransferFailure(const CommandContext& context, const TransferReport& report, bool isRead,
                          const std::string& libraryError) {
    const std::string during = report.duringVerify ? "verify: " : "";
    // A device that did not open is a device error (exit 2), as in apply:
    // nothing was sent.
    int code = kExitRefused;
    switch (report.outcome) {
    case TransferOutcome::OpenFailed:
        ReportOpenFailure(context, TextLine(ResultMessageId(report.open.lastResult)), libraryError);
        code = kExitError;
        break;
    case TransferOutcome::NoFirmwareVersion:
        ReportOpenFailure(context, "(Failure on reading device version.)", libraryError);
        code = kExitError;
        break;
    case TransferOutcome::PartFailed:
    case TransferOutcome::Cancelled:
        context.err << "korvelctl: " << during << PartName(report.failedPart) << " failed";
        if (report.failedStep == TransferStep::TransferProperty) {
            context.err << ", " << DeviceRefusal(report, libraryError);
        }
        context.err << '\n';
        break;
    case TransferOutcome::ClosingFailed:
        context.err << "korvelctl: " << during << DeviceRefusal(report, libraryError) << '\n';
        break;
    case TransferOutcome::VerifyFailed:
        for (const std::string& difference : report.differences) {
            context.err << "korvelctl: verify: " << difference << '\n';
        }
        break;
    case TransferOutcome::Declined:
        context.err << "korvelctl: the write was turned down before anything was sent\n";
        break;
    case TransferOutcome::Succeeded: return kExitOk;
    }
    context.err << "korvelctl: " << TextLine(isRead ? IDS_READ_ERROR : IDS_WRITE_ERROR) << '\n';
    return code;
}

// Opens the output file of an option; false after printing why.
bool OpenOutput(const CommandContext& context, std::string_view option, PendingFile& file) {
    const std::string_view path = *context.args.Value(option);
    if (!OutputIsAFile(context, path)) return false;
    std::error_code error;
    if (file.Open(PathFromArgument(path), error)) return true;
    Fail(context, "cannot write " + std::string(path) + ": " + error.message());
    return false;
}

// Puts the bytes in the place of the output file of an option; false after printing why.
bool CommitOutput(const CommandContext& context, std::string_view option, PendingFile& file,
                  std::span<const std::uint8_t> bytes) {
    // Until this call the new bytes are not in place. The option is read again here just to name
    // the path in the message.
    std::error_code error;
    if (file.Commit(bytes, error)) return true;
    Fail(context, "cannot write " + std::string(*context.args.Value(option)) + ": " + error.message());
    return false;
}

// No output may be a file the device keeps itself in, the configuration
// file of the command, or the other output: writing it would destroy what
// the command works with. False after printing why.
bool OutputsAreTheirOwnFiles(const CommandContext& context, const DeviceConnection& connection, bool isRead) {
    std::vector<std::string_view> options;
    if (context.args.Has(kTraceOption.name)) options.push_back(kTraceOption.name);
    if (isRead) options.push_back(kOutputOption.name);
    const std::filesystem::path input = PathFromArgument(context.args.positional[0]);
    for (const std::string_view option : options) {
        const std::string_view argument = *context.args.Value(option);
        if (argument.empty()) continue;  // opening it says so
        const std::filesystem::path path = PathFromArgument(argument);
        std::string reason;
        if (connection.IsDeviceFile(path)) {
            reason = "it is the simulated keyboard's own file";
        } else if (option == kTraceOption.name && SameFile(path, input)) {
            reason = "it is the configuration file " + context.args.positional[0];
        } else if (option == kTraceOption.name && isRead &&
                   SameFile(path, PathFromArgument(*context.args.Value(kOutputOption.name)))) {
            reason = "it is the file of -o as well";
        }
        if (!reason.empty()) {
            Fail(context, "cannot write " + std::string(argument) + ": " + reason);
            return false;
        }
    }
    return true;
}

// The failure of a command whose device stopped answering; on the watch's
// thread, which ends the process (DeviceTimeLimit.h).
int ReportDeviceTimeLimit(const CommandContext& context, std::chrono::seconds limit, int failureMessageId) {
    context.out.flush();
    context.err << "korvelctl: " << DeviceTimeLimitText(limit) << '\n';
    if (failureMessageId != 0) context.err << "korvelctl: " << TextLine(failureMessageId) << '\n';
    context.err.flush();
    return kExitRefused;
}

int RunTransfer(const CommandContext& context, bool isRead) {
    if (context.args.Has(kVerifyOption.name) && context.args.Has(kNoVerifyOption.name)) {
        return Fail(context, "write: --verify and --no-verify exclude each other");
    }
    const DeviceImage loaded = LoadDeviceImage(context);
    if (!loaded.image) return loaded.exitCode;
    const int parts = SelectedParts(context, *loaded.image);
    if (parts < 0) return kExitError;
    const auto limit = DeviceTimeLimitOption(context);
    if (!limit) return kExitError;
    const auto connection = ConnectDevice(context);
    if (!connection) return kExitError;
    // Every output is opened before the device is touched: one that cannot be
    // written refuses the command before anything is sent. So does a device
    // that could not keep what a write sends.
    if (!OutputsAreTheirOwnFiles(context, *connection, isRead)) return kExitError;
    const bool traced = context.args.Has(kTraceOption.name);
    PendingFile traceFile;
    PendingFile imageFile;
    if ((traced && !OpenOutput(context, kTraceOption.name, traceFile)) ||
        (isRead && !OpenOutput(context, kOutputOption.name, imageFile))) {
        return kExitError;
    }
    if (const std::string why = isRead ? std::string() : connection->WhyWritesCannotBeKept(); !why.empty()) {
        return Fail(context, why);
    }

    PacketTraceLibrary trace(connection->Library());
    SilentProgressSink progress;
    CPOSDevice channel(trace, DeviceCommandClock());
    channel.Attach(loaded.image.get());
    channel.progressWindow = &progress;
    ConsoleObserver observer(context);
    const TransferRequest request{isRead, parts, !isRead && !context.args.Has(kNoVerifyOption.name)};
    TransferReport report;
    {
        const DeviceTimeLimit watch(
            *limit, [&] { return ReportDeviceTimeLimit(context, *limit, isRead ? IDS_READ_ERROR : IDS_WRITE_ERROR); });
        report = RunDeviceTransfer(channel, DeviceCommandClock(), request, observer);
    }

    const std::string& traceText = trace.Text();
    if (traced && !CommitOutput(context, kTraceOption.name, traceFile,
                                {reinterpret_cast<const std::uint8_t*>(traceText.data()), traceText.size()})) {
        return kExitError;
    }
    if (report.outcome != TransferOutcome::Succeeded) {
        return ReportTransferFailure(context, report, isRead, connection->LastError());
    }
    if (isRead && !CommitOutput(context, kOutputOption.name, imageFile, ConfigurationFileBytes(*loaded.image))) {
        return kExitError;
    }
    if (report.verified) context.out << "verified\n";
    return kExitOk;
}

int RunWrite(const CommandContext& context) { return RunTransfer(context, false); }
int RunRead(const CommandContext& context) { return RunTransfer(context, true); }

// As the main window's Info command: one attempt, closed only after a
// successful open.
int RunInfo(const CommandContext& context) {
    if (context.args.Has(kJsonOption.name)) return RunDeviceInventory(context);
    if (context.args.positional.empty()) return Fail(context, "info: the file is needed without --json");
    const DeviceImage loaded = LoadDeviceImage(context);
    if (!loaded.image) return loaded.exitCode;
    const auto limit = DeviceTimeLimitOption(context);
    if (!limit) return kExitError;
    const auto connection = ConnectDevice(context);
    if (!connection) return kExitError;

    CPOSDevice channel(connection->Library(), DeviceCommandClock());
    channel.Attach(loaded.image.get());
    const DeviceTimeLimit watch(*limit, [&] { return ReportDeviceTimeLimit(context, *limit, 0); });
    const DeviceResult result = channel.Open();
    if (result != DR_SUCCESS) {
        ReportOpenFailure(context, TextLine(ResultMessageId(result)), connection->LastError());
        return kExitError;
    }
    std::u16string version = channel.GetFirmwareVersion();
    channel.Close();
    if (!CPOSDevice::FormatFirmwareVersion(version)) {
        ReportOpenFailure(context, "(Failure on reading device version.) (Error Code: 219)", {});
        return kExitError;
    }
    context.out << DeviceSentText(version) << '\n';
    return kExitOk;
}

// "0xNN" or a decimal number of the four function bits; false otherwise.
bool ParseFunctions(std::string_view text, std::uint8_t& functions) {
    // "0x0B" loses its prefix and is read in base 16 as 11, which is accepted; "16" is read in
    // base 10 and is above 15, the sum of the four bits. A leading zero does not mean octal: "010"
    // is ten. A bare "0x" leaves nothing to read and is refused, as is a sign. functions is
    // written on success alone.
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        value > (FW_KEYBOARD | FW_MSR | FW_KEYLOCK | FW_TONE)) {
        return false;
    }
    functions = static_cast<std::uint8_t>(value);
    return true;
}

int RunExportFirmware(const CommandContext& context) {
    const DeviceImage loaded = LoadDeviceImage(context);
    if (!loaded.image) return loaded.exitCode;
    if (!OutputIsAFile(context, *context.args.Value(kOutputOption.name))) return kExitError;
    FirmwareExportRequest request;
    request.source = PathFromArgument(*context.args.Value(kSourceOption.name));
    request.target = PathFromArgument(*context.args.Value(kOutputOption.name));
    request.functions = FirmwareFunctionsOf(loaded.image->Data().functions);
    if (const auto functions = context.args.Value(kFunctionsOption.name);
        functions && !ParseFunctions(*functions, request.functions)) {
        return Fail(context, "export-firmware: functions " + std::string(*functions) + " is not 0x00..0x0F");
    }
    // As in the dialog, any part may be chosen, not only those the model has.
    const int mask = PartsOption(context, AvailablePartMask(*loaded.image));
    if (mask < 0) return kExitError;
    request.parts = {(mask & (1 << PART_KEYBOARD)) != 0, (mask & (1 << PART_MSR)) != 0,
                     (mask & (1 << PART_KEYLOCK)) != 0};

    // The builders need a channel but no device.
    const auto connection = ConnectSimulatedDevice({});
    CPOSDevice channel(connection->Library(), DeviceCommandClock());
    channel.Attach(loaded.image.get());
    const FirmwareExportResult result = ExportFirmwareImage(channel, request);
    if (result.succeeded) {
        context.out << TextLine(IDS_DUMP_SUCCEEDED) << '\n';
        return kExitOk;
    }
    if (result.messageId != 0) {
        std::string detail = PathText(result.messagePath);
        if (result.systemError) detail += ": " + result.systemError.message();
        context.err << "korvelctl: " << TextLine(result.messageId) << " (" << detail << ")\n";
    }
    context.err << "korvelctl: " << TextLine(IDS_DUMP_FAILED) << " (" << kExportFailureDetail << ")\n";
    // The source cannot be read or used, or the target written: a file error.
    return kExitError;
}

constexpr OptionRule kWriteOptions[] = {kEditionOption, kDeviceOption, kLibraryOption,  kPartsOption,
                                        kTraceOption,   kVerifyOption, kNoVerifyOption, kTimeLimitOption};
constexpr OptionRule kReadOptions[] = {kEditionOption, kDeviceOption, kLibraryOption,  kPartsOption,
                                       kTraceOption,   kOutputOption, kTimeLimitOption};
constexpr OptionRule kInfoOptions[] = {kEditionOption, kDeviceOption, kLibraryOption,
                                       kPartsOption,   kJsonOption,   kTimeLimitOption};
constexpr OptionRule kExportOptions[] = {kEditionOption, kSourceOption, kOutputOption, kPartsOption, kFunctionsOption};

constexpr Command kDeviceCommands[] = {
    {"write",
     "write <file> [--device qempman|sim:<state-file>] [--library <dll>] [--parts keyboard,msr,keylock] "
     "[--trace <log>] [--no-verify] [--time-limit <s>]\n"
     "      (reads the written parts back and compares them unless --no-verify)",
     1, kWriteOptions, RunWrite},
    {"read",
     "read <file> [--device qempman|sim:<state-file>] [--library <dll>] [--parts keyboard,msr,keylock] "
     "[--trace <log>] -o <out> [--time-limit <s>]",
     1, kReadOptions, RunRead},
    {"info",
     "info <file> [--device qempman|sim:<state-file>] [--library <dll>] [--time-limit <s>]\n"
     "  korvelctl info [<file>] [--device ...] --json [--parts ...]   (firmware, parts holding data,\n"
     "      a CRC-32 of each part as the device holds it; with a file, whether the device fits its model)",
     1, kInfoOptions, RunInfo, 1},
    {"export-firmware",
     "export-firmware <file> --source <fw.bin> -o <target.bin> [--parts keyboard,msr,keylock] [--functions 0xNN]", 1,
     kExportOptions, RunExportFirmware},
};

}  // namespace

std::span<const Command> DeviceCommands() { return kDeviceCommands; }

// These functions give other sources the helpers that are local to this one, so apply and the
// inventory choose parts and word their messages as the commands here do.
int SelectedDeviceParts(const CommandContext& context, const CDevConfig& image) {
    return SelectedParts(context, image);
}

int PartsOptionMask(const CommandContext& context, int fallback) { return PartsOption(context, fallback); }

std::string DeviceTextLine(int messageId) { return TextLine(messageId); }
std::string TransferPartName(int part) { return PartName(part); }

std::string DeviceSentText(std::u16string_view text) { return EscapeControlCharacters(ToUtf8(text)); }

std::string DeviceRefusalText(const TransferReport& report, const std::string& libraryError) {
    return DeviceRefusal(report, libraryError);
}

}  // namespace korvel::ctl
