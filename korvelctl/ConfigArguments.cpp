#include "ConfigArguments.h"

#include <string>

#include "StandardStreams.h"
#include "ConfigFile.h"
#include "ConfigMessages.h"
#include "TextUtf16.h"

namespace korvel::ctl {

// Going through u8string makes the path read the bytes as UTF-8 rather than in the system's code
// page.
std::filesystem::path PathFromArgument(std::string_view argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

bool LoadEditionCatalogue(const CommandContext& context, CModelCatalogue& catalogue) {
    // Leaving the option out is the same as naming default. Names match by exact case, so orl is
    // refused.
    const std::string_view edition = context.args.Value(kEditionOption.name).value_or("default");
    if (edition == "default") {
        catalogue.Load(kDefaultEditionName);
    } else if (edition == "ORL" || edition == "DUV") {
        catalogue.Load(FromUtf8(edition));
    } else {
        Fail(context, "unknown edition " + std::string(edition) + " (default, ORL or DUV)");
        return false;
    }
    return true;
}

std::string MessageLine(int messageId) {
    std::string line = ToUtf8(DefaultConfigMessageText(messageId));
    // Line breaks inside a message become single spaces, which keeps each error on one line.
    for (std::size_t at = line.find("\r\n"); at != std::string::npos; at = line.find("\r\n", at)) {
        line.replace(at, 2, " ");
    }
    return line;
}

int Refuse(const CommandContext& context, int messageId, std::string_view detail) {
    context.err << "korvelctl: " << MessageLine(messageId) << " (" << detail << ")\n";
    return kExitError;
}

int ReportCannotOpen(const CommandContext& context, std::string_view path, const std::error_code& error) {
    if (IsStandardStream(path)) return Fail(context, "cannot read standard input: " + error.message());
    std::error_code ignored;
    if (!std::filesystem::exists(PathFromArgument(path), ignored)) {
        return Fail(context, "no such file: " + std::string(path));
    }
    return Refuse(context, IDS_CANNOT_OPEN_FILE, std::string(path) + ": " + error.message());
}

ConfigFileRead ReadConfigurationInput(const CommandContext& context, std::string_view path,
                                      const CModelCatalogue& catalogue) {
    // One byte more than a record is enough to see that the size is wrong.
    return CheckConfigurationRead(ReadCommandInput(context, path, kDevConfigSize + 1), catalogue);
}

LoadedImage ConfigurationImageOf(const CommandContext& context, std::string_view path, const ReadResult& file,
                                 const CModelCatalogue& catalogue) {
    LoadedImage loaded;
    const auto read = std::make_unique<ConfigFileRead>(CheckConfigurationRead(file, catalogue));
    switch (read->check.status) {
    case ConfigFileStatus::CannotOpen: loaded.exitCode = ReportCannotOpen(context, path, read->error); return loaded;
    case ConfigFileStatus::Refused: loaded.exitCode = Refuse(context, read->check.MessageId(), path); return loaded;
    case ConfigFileStatus::Accepted:
    case ConfigFileStatus::OldFashioned: break;
    }
    loaded.image = std::make_unique<CDevConfig>(read->record);
    loaded.model = read->check.model;
    loaded.oldFashioned = read->check.status == ConfigFileStatus::OldFashioned;
    return loaded;
}

LoadedImage LoadConfigurationImage(const CommandContext& context, std::string_view path,
                                   const CModelCatalogue& catalogue) {
    return ConfigurationImageOf(context, path, ReadCommandInput(context, path, kDevConfigSize + 1), catalogue);
}

}  // namespace korvel::ctl
