// korvelctl apply: makes a device hold a file's parts, writing only the parts
// that differ and verifying them, so that configuration-management engines
// can run it on every terminal again and again (ApplyReport.h says what it
// reports, config/ApplyReport.schema.json the JSON form).
#include <algorithm>
#include <bit>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "ApplyReport.h"
#include "Command.h"
#include "ConfigArguments.h"
#include "ConfigDiff.h"
#include "ConnectedModel.h"
#include "DeviceCommands.h"
#include "DeviceHeldImage.h"
#include "DeviceMessages.h"
#include "DeviceSession.h"
#include "DeviceTimeLimit.h"
#include "ModelCatalogue.h"
#include "TextFiles.h"
#include "TextUtf16.h"

namespace korvel::ctl {

namespace {

// Both options are plain flags, neither required nor taking a value, so Parse refuses a form such
// as --check=1.
constexpr OptionRule kCheckOption{"--check", false, false};
constexpr OptionRule kForceModelOption{"--force-model", false, false};

// Fills in the differing parts and their differences; returns the key units
// that hold differing keys, the only ones a keyboard write has to erase.
KeyUnitMask FillDifferences(ApplyReport& report, const DevConfigData& device, const DevConfigData& file, int parts) {
    // The part mask, the listed differences and the key units are all worked out from these two
    // converted images, not from the raw ones, so they cannot contradict each other.
    const DevConfigData held = AsReadFromDevice(device, parts, file.msrLayout);
    const DevConfigData wanted = AsWrittenToDevice(file, parts);
    for (int part = PART_KEYBOARD; part < TRANSFER_PART_COUNT; ++part) {
        if ((parts & (1 << part)) && !SamePart(held, wanted, part)) report.differingParts |= 1 << part;
    }
    report.differences = DiffImages(held, wanted).differences;
    // No key units when the keyboard part is equal, so a write of other parts names none to erase.
    return (report.differingParts & (1 << PART_KEYBOARD)) ? DifferingKeyUnits(held, wanted) : 0;
}

// Fills the failure of a transfer into the report.
void TransferFailed(ApplyReport& report, const TransferReport& transfer, const std::string& libraryError,
                    bool isWrite) {
    report.failed = true;
    report.exitCode = kExitRefused;
    switch (transfer.outcome) {
    case TransferOutcome::OpenFailed:
    case TransferOutcome::NoFirmwareVersion:
        report.step = ApplyStep::Open;
        report.message =
            DeviceTextLine(IDS_FAILED_TO_OPEN_DEVICE) + " : " +
            (transfer.outcome == TransferOutcome::OpenFailed ? DeviceTextLine(ResultMessageId(transfer.open.lastResult))
                                                             : std::string("(Failure on reading device version.)"));
        if (!libraryError.empty()) report.message += " (" + libraryError + ")";
        // Nothing was sent yet: the device is as it was, or is not there.
        report.exitCode = isWrite ? kExitRefused : kExitError;
        return;
    case TransferOutcome::VerifyFailed:
        report.step = ApplyStep::Verify;
        report.message = "the parts read back differ from the file";
        for (const std::string& line : transfer.differences) report.message += "; " + line;
        report.partialWrite = true;
        return;
    case TransferOutcome::PartFailed:
    case TransferOutcome::Cancelled:
        report.message = (transfer.failedPart < 0 ? std::string(TransferStepText(TransferStep::Language))
                                                  : TransferPartName(transfer.failedPart)) +
                         " failed";
        if (transfer.failedStep == TransferStep::TransferProperty) {
            report.message += ", " + DeviceRefusalText(transfer, libraryError);
        } else if (!libraryError.empty()) {
            report.message += " (" + libraryError + ")";
        }
        break;
    case TransferOutcome::ClosingFailed: report.message = DeviceRefusalText(transfer, libraryError); break;
    case TransferOutcome::Declined: report.message = "the write was turned down before anything was sent"; break;
    case TransferOutcome::Succeeded: return;
    }
    report.step = transfer.duringVerify ? ApplyStep::Verify : isWrite ? ApplyStep::Write : ApplyStep::Read;
    // A write that stopped after its erase leaves the parts half written; the
    // next apply finds them different and writes them again.
    report.partialWrite = isWrite && !transfer.duringVerify;
}

// What an apply has found so far, for the report of a time limit that
// passes while it waits for the device (the watch's thread reads it).
class ApplyProgress {
public:
    void Reached(const ApplyReport& report, ApplyStep step) {
        std::lock_guard lock(mutex_);
        found_ = report;
        step_ = step;
    }
    ApplyReport Expired(std::chrono::seconds limit) const {
        std::lock_guard lock(mutex_);
        ApplyReport report = found_;
        report.failed = true;
        report.step = step_;
        report.message = DeviceTimeLimitText(limit);
        // Stopped while writing parts: they may be half written.
        report.partialWrite = step_ == ApplyStep::Write && report.changed;
        report.exitCode = kExitRefused;
        return report;
    }

private:
    mutable std::mutex mutex_;
    ApplyReport found_;
    ApplyStep step_ = ApplyStep::Read;
};

void Apply(const CommandContext& context, const CDevConfig& file, int parts, ApplyReport& report,
           ApplyProgress& progress) {
    const std::unique_ptr<DeviceConnection> connection = ConnectDevice(context);
    if (!connection) {
        report.exitCode = kExitError;
        return;
    }
    // A device that could not keep a write is refused before anything is
    // sent, so that no failure later says a part may be half written.
    if (const std::string why = report.check ? std::string() : connection->WhyWritesCannotBeKept(); !why.empty()) {
        report.failed = true;
        report.step = ApplyStep::Open;
        report.message = why;
        report.exitCode = kExitError;
        return;
    }
    CDevConfig device(file.Data());
    DeviceSession reading(*connection, device);
    const TransferReport read = reading.Run({true, parts, false});
    report.packets += reading.Packets();
    report.firmware = DeviceSentText(read.open.firmwareVersion);
    if (read.outcome != TransferOutcome::Succeeded) {
        TransferFailed(report, read, connection->LastError(), false);
        return;
    }
    if (!context.args.Has(kForceModelOption.name)) {
        const std::string model = std::to_string(file.Data().modelId);
        if (HoldsAnotherModel(device.Data(), file.Data(), parts)) {
            report.message = "the device holds keys that model " + model + " does not have: another model's image";
        } else if (ReportsAnotherModel(file.Data(), read.open.firmwareVersion)) {
            report.message = "the device's firmware names " +
                             std::to_string(*FirmwareKeyCount(read.open.firmwareVersion)) + " keys, model " + model +
                             " has " + std::to_string(file.Data().keyCount);
        }
        if (!report.message.empty()) {
            report.failed = true;
            report.step = ApplyStep::Model;
            report.message += " (--force-model writes over it)";
            report.exitCode = kExitError;
            return;
        }
    }
    const KeyUnitMask keyUnits = FillDifferences(report, device.Data(), file.Data(), parts);
    report.changed = report.differingParts != 0;
    if (report.check) return;
    // The device cannot be asked its key-name language, so an apply of the
    // keyboard that writes no part still tells it: one packet, and no change
    // that could be known (ApplyReport.h).
    const bool languageAlone = !report.changed && (parts & (1 << PART_KEYBOARD)) != 0;
    if (!report.changed && !languageAlone) return;

    progress.Reached(report, ApplyStep::Write);
    CDevConfig written(file.Data());
    DeviceSession writing(*connection, written);
    const TransferReport write = writing.Run({false, report.differingParts, !languageAlone, keyUnits, languageAlone});
    report.packets += writing.Packets();
    report.writtenParts = report.differingParts;
    report.keyUnitsWritten = report.changed ? std::popcount(keyUnits) : 0;
    if (write.outcome != TransferOutcome::Succeeded) {
        TransferFailed(report, write, connection->LastError(), true);
        return;
    }
    // Every part's write sends the language first.
    report.languageSent = true;
    report.verified = write.verified;
}

int RunApply(const CommandContext& context) {
    const auto started = std::chrono::steady_clock::now();
    ApplyReport report;
    report.check = context.args.Has(kCheckOption.name);
    const bool json = context.args.Has(kJsonOption.name);
    const auto print = [&](ApplyReport& printed) {
        printed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (json) {
            context.out << ApplyReportJson(printed) << '\n';
        } else {
            PrintApplyReport(context, printed);
        }
        return printed.exitCode;
    };
    const auto finish = [&] { return print(report); };

    // A fault of the command line has been printed; JSON has it as a report too.
    const auto usageFailed = [&]() -> int {
        if (!json) return kExitError;
        report.failed = true;
        report.step = ApplyStep::Usage;
        report.message = context.messages.Errors();
        report.exitCode = kExitError;
        return finish();
    };

    const auto limit = DeviceTimeLimitOption(context);
    if (!limit) return usageFailed();
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return usageFailed();
    if (ModelCatalogue().empty()) TheModelCatalogue() = catalogue;
    const LoadedImage loaded = LoadImageOrText(context, context.args.positional[0], catalogue);
    if (!loaded.image) {
        report.failed = true;
        report.step = ApplyStep::File;
        // The terminal has the reason on the line above; JSON has it here.
        report.message = "the file cannot be used";
        if (json) report.message += ": " + context.messages.Errors();
        report.exitCode = kExitError;
        return finish();
    }
    const DevConfigData& data = loaded.image->Data();
    report.modelId = data.modelId;
    report.modelName = ToUtf8(data.ModelName());
    const int parts = SelectedDeviceParts(context, *loaded.image);
    if (parts < 0) return usageFailed();
    report.comparedParts = parts;
    ApplyProgress progress;
    progress.Reached(report, ApplyStep::Read);
    {
        const DeviceTimeLimit watch(*limit, [&] {
            ApplyReport expired = progress.Expired(*limit);
            const int code = print(expired);
            context.out.flush();
            context.err.flush();
            return code;
        });
        Apply(context, *loaded.image, parts, report, progress);
    }
    if (report.exitCode == kExitError && report.step == ApplyStep::None) {
        // The options name no device, or its library cannot be bound: the
        // reason has been printed, and JSON has it as the open's failure.
        if (!json) return kExitError;
        report.failed = true;
        report.step = ApplyStep::Open;
        report.message = context.messages.Errors();
    }
    return finish();
}

constexpr OptionRule kApplyOptions[] = {kEditionOption, kDeviceOption, kLibraryOption,    kPartsOption,
                                        kCheckOption,   kJsonOption,   kForceModelOption, kTimeLimitOption};

constexpr Command kApplyCommands[] = {
    {"apply",
     "apply <file> [--device qempman|sim:<state-file>] [--library <dll>] [--parts keyboard,msr,keylock] [--check] "
     "[--json] [--force-model] [--time-limit <s>]\n"
     "      makes the device hold the file's parts (binary or .json): reads them, writes only the parts\n"
     "      that differ (of the keyboard only the 16-key units with changed keys) and verifies them. Exit 0 when the "
     "device holds them (already, or after a\n"
     "      verified write; with --check also when it would change: see \"changed\"), 1 when a transfer\n"
     "      or the verify failed, 2 for usage, file or device errors. A device that keeps keys the\n"
     "      file's model does not have holds another model's image: exit 2 unless --force-model.\n"
     "      An erased keyboard fits any model and differs in every part.\n"
     "      The device cannot report its key-name language: apply sends the file's with every part it\n"
     "      writes and, when the keyboard is selected and no part differs, alone (one packet; --check\n"
     "      sends nothing). A language sent is no change (\"languageSent\"), as nothing tells that it\n"
     "      differed, and the verify reads back the parts only.\n"
     "      --time-limit (seconds, default 300) bounds the work with the device: a device that stops\n"
     "      answering fails the apply (exit 1, step read or write) instead of holding it for ever.",
     1, kApplyOptions, RunApply},
};

}  // namespace

// The span refers to a static table, so it stays valid for the whole run.
std::span<const Command> ApplyCommands() { return kApplyCommands; }

}  // namespace korvel::ctl
