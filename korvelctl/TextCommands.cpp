// Commands over the text form of configurations: export, import, diff.
#include <memory>
#include <string>

#include "Command.h"
#include "StandardStreams.h"
#include "ConfigArguments.h"
#include "ConfigDiff.h"
#include "ConfigText.h"
#include "DeviceHeldImage.h"
#include "DeviceTransfer.h"
#include "TextFiles.h"

namespace korvel::ctl {

namespace {

// Export may run without -o, and the text then goes to the output stream instead of a file.
constexpr OptionRule kOptionalOutput{"-o"};
// Compares what a device would hold after a write of each side (DeviceHeldImage.h),
// so that a file and its own read-back come out equal.
constexpr OptionRule kAsDeviceOption{"--as-device", false, false};

int RunExport(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    LoadedImage loaded = LoadConfigurationImage(context, context.args.positional[0], catalogue);
    if (!loaded.image) return loaded.exitCode;
    AddLabelFile(context, context.args.positional[0], loaded);
    if (const auto out = context.args.Value(kOptionalOutput.name); out && !IsStandardStream(*out)) {
        return SaveText(context, *loaded.image, loaded.labels, *out) ? kExitOk : kExitError;
    }
    const ConfigTextExport exported = ExportConfigText(loaded.image->Data(), loaded.labels);
    if (!exported.ok) return Fail(context, "export: cannot give this image as text: " + exported.error);
    context.out << exported.text;
    return kExitOk;
}

int RunImport(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    const LoadedImage loaded = LoadText(context, context.args.positional[0], catalogue);
    if (!loaded.image) return loaded.exitCode;
    // The dereference needs -o to be present, so import must keep a required output option in
    // kImportOptions. The output is written as an image with its labels file, whatever extension
    // the path has.
    return SaveLabelledImage(context, *loaded.image, loaded.labels, *context.args.Value(kOutputOption.name))
               ? kExitOk
               : kExitError;
}

// Here 1 means that the sides differ, so errors need a code of their own. A script can then tell a
// difference from a failure.
enum DiffExit : int { kDiffEqual = 0, kDiffDiffer = 1, kDiffError = 2 };

int RunDiff(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kDiffError;
    if (IsStandardStream(context.args.positional[0]) && IsStandardStream(context.args.positional[1])) {
        Fail(context, "diff: standard input (-) can be one side only");
        return kDiffError;
    }
    const LoadedImage before = LoadLabelledConfiguration(context, context.args.positional[0], catalogue);
    if (!before.image) return kDiffError;
    const LoadedImage after = LoadLabelledConfiguration(context, context.args.positional[1], catalogue);
    if (!after.image) return kDiffError;
    const bool asDevice = context.args.Has(kAsDeviceOption.name);
    // A device holds no labels: --as-device compares the images alone.
    const auto diff = std::make_unique<ConfigDiff>(
        asDevice ? DiffImages(AsWrittenToDevice(before.image->Data(), PART_MASK_ALL),
                              AsWrittenToDevice(after.image->Data(), PART_MASK_ALL))
                 : DiffImages(before.image->Data(), after.image->Data(), before.labels, after.labels));
    if (!diff->ok) {
        Fail(context, "diff: " + diff->error);
        return kDiffError;
    }
    for (const ConfigDifference& difference : diff->differences) context.out << difference.Line() << '\n';
    return diff->differences.empty() ? kDiffEqual : kDiffDiffer;
}

constexpr OptionRule kExportOptions[] = {kEditionOption, kOptionalOutput};
constexpr OptionRule kImportOptions[] = {kEditionOption, kOutputOption};
constexpr OptionRule kDiffOptions[] = {kEditionOption, kAsDeviceOption};

constexpr Command kTextCommands[] = {
    {"export",
     "export <file> [--edition default|ORL|DUV] [-o <out.json>|-]   (standard output without -o or with -o -)", 1,
     kExportOptions, RunExport},
    {"import", "import <file.json>|- [--edition default|ORL|DUV] -o <out>", 1, kImportOptions, RunImport},
    {"diff",
     "diff <a> <b> [--edition default|ORL|DUV] [--as-device]   (each a configuration file or its .json;\n"
     "      --as-device compares what a device holds after a write of each, as verify and apply do)",
     2, kDiffOptions, RunDiff},
};

}  // namespace

std::span<const Command> TextCommands() { return kTextCommands; }

}  // namespace korvel::ctl
