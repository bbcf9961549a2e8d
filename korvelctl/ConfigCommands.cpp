// Commands over configuration files: new, check, show, merge.
#include <charconv>
#include <memory>
#include <string>

#include "Command.h"
#include "ConfigArguments.h"
#include "ConfigFile.h"
#include "ImageReport.h"
#include "OldFormatImport.h"
#include "TextFiles.h"

namespace korvel::ctl {

namespace {

constexpr OptionRule kPartOption{"--part", true};

// The whole text has to be a number: from_chars stops at the first character it cannot use, so
// "12a" leaves end before the "a" and is refused, though id already holds 12. Use id after a true
// result alone. An empty text, a leading space or a plus sign is refused too.
bool ParseModelId(std::string_view text, int& id) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size();
}

int RunNew(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    const std::string& idText = context.args.positional[0];
    int id = 0;
    const ModelInfo* model = ParseModelId(idText, id) ? catalogue.FindById(id) : nullptr;
    if (!model) return Fail(context, "new: unknown model id " + idText + " in this edition");
    auto image = std::make_unique<CDevConfig>(*model);
    return SaveLabelledImage(context, *image, KeyLabels(), *context.args.Value(kOutputOption.name)) ? kExitOk
                                                                                                    : kExitError;
}

int RunCheck(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    const std::string& path = context.args.positional[0];
    const auto read = std::make_unique<ConfigFileRead>(ReadConfigurationInput(context, path, catalogue));
    switch (read->check.status) {
    case ConfigFileStatus::Accepted: context.out << "ok\n"; return kExitOk;
    case ConfigFileStatus::OldFashioned: context.out << "ok old-fashioned\n"; return kExitOk;
    case ConfigFileStatus::Refused:
        // The check's answer "no", as diff's "they differ", is exit 1.
        context.err << "korvelctl: " << MessageLine(read->check.MessageId()) << '\n';
        return kExitRefused;
    case ConfigFileStatus::CannotOpen: break;
    }
    return ReportCannotOpen(context, path, read->error);
}

int RunShow(const CommandContext& context) {
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    LoadedImage loaded = LoadConfigurationImage(context, context.args.positional[0], catalogue);
    if (!loaded.image) return loaded.exitCode;
    // Must follow the null check and precede the report, which takes its key labels from the
    // loaded struct.
    AddLabelFile(context, context.args.positional[0], loaded);
    WriteImageReport(*loaded.image, loaded.labels, context.out);
    // The image keeps the id stored in its file, so the id the catalogue has for that name is
    // printed apart from the report.
    if (loaded.oldFashioned) {
        context.out << "old-fashioned: the catalogue knows this model by name as id " << loaded.model->id << '\n';
    }
    return kExitOk;
}

// The words are matched exactly, in lower case; part is left untouched when the result is false.
bool ParsePart(std::string_view text, OldFilePart& part) {
    if (text == "keyboard") {
        part = OldFilePart::Keyboard;
    } else if (text == "keylock") {
        part = OldFilePart::Keylock;
    } else if (text == "msr") {
        part = OldFilePart::Msr;
    } else {
        return false;
    }
    return true;
}

int RunMerge(const CommandContext& context) {
    OldFilePart part{};
    const std::string_view partText = *context.args.Value(kPartOption.name);
    if (!ParsePart(partText, part)) {
        return Fail(context, "merge: unknown part " + std::string(partText) + " (keyboard, keylock or msr)");
    }
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    LoadedImage loaded = LoadConfigurationImage(context, context.args.positional[0], catalogue);
    if (!loaded.image) return loaded.exitCode;
    AddLabelFile(context, context.args.positional[0], loaded);

    const std::string& oldPath = context.args.positional[1];
    const MergeOutcome outcome = MergeOldFormatFile(*loaded.image, part, PathFromArgument(oldPath));
    switch (outcome.status) {
    case MergeStatus::Merged: break;
    case MergeStatus::NothingImported:
        return Fail(context, "merge: the model of " + context.args.positional[0] + " has no " + std::string(partText));
    case MergeStatus::CannotOpen: return ReportCannotOpen(context, oldPath, outcome.error);
    case MergeStatus::Refused:
    case MergeStatus::TooBig:
    case MergeStatus::ShortRead: return Refuse(context, outcome.MessageId(), oldPath);
    }
    return SaveLabelledImage(context, *loaded.image, loaded.labels, *context.args.Value(kOutputOption.name))
               ? kExitOk
               : kExitError;
}

constexpr OptionRule kNewOptions[] = {kEditionOption, kOutputOption};
constexpr OptionRule kReadOptions[] = {kEditionOption};
constexpr OptionRule kMergeOptions[] = {kEditionOption, kOutputOption, kPartOption};

// The number after the usage text is the count of positional arguments. The handlers index
// positional[0], and merge also positional[1], without looking at the size, so the count has to
// match what a handler reads.
constexpr Command kConfigCommands[] = {
    {"new", "new <model-id> [--edition default|ORL|DUV] -o <file>", 1, kNewOptions, RunNew},
    {"check", "check <file> [--edition default|ORL|DUV]", 1, kReadOptions, RunCheck},
    {"show", "show <file> [--edition default|ORL|DUV]", 1, kReadOptions, RunShow},
    {"merge", "merge <file> <old-file> --part keyboard|keylock|msr [--edition default|ORL|DUV] -o <out>", 2,
     kMergeOptions, RunMerge},
};

}  // namespace

std::span<const Command> ConfigCommands() { return kConfigCommands; }

}  // namespace korvel::ctl
