#pragma once
// What the commands over configuration files share: the --edition and -o
// options, loading a checked configuration file, saving an image, and printing
// a refusal with the text of its message number.
#include <filesystem>
#include <memory>
#include <string_view>

#include "Command.h"
#include "ConfigFile.h"
#include "DevConfig.h"
#include "FileIO.h"
#include "KeyLabels.h"
#include "ModelCatalogue.h"

namespace korvel::ctl {

inline constexpr OptionRule kEditionOption{"--edition"};
inline constexpr OptionRule kOutputOption{"-o", true};

// Arguments are UTF-8 on every platform.
std::filesystem::path PathFromArgument(std::string_view argument);

// The catalogue of --edition: "default" (also when absent), "ORL" or "DUV".
// False (after printing why) for any other value.
bool LoadEditionCatalogue(const CommandContext& context, CModelCatalogue& catalogue);

// The text of a message number on one line.
std::string MessageLine(int messageId);

// Prints the message, with the detail in parentheses, and returns kExitError:
// a file that cannot be used.
int Refuse(const CommandContext& context, int messageId, std::string_view detail);

struct LoadedImage {
    std::unique_ptr<CDevConfig> image;  // null when the file was not usable
    const ModelInfo* model = nullptr;   // the catalogue model the file matched
    bool oldFashioned = false;          // matched by name only
    int exitCode = kExitOk;             // why not, when image is null
    KeyLabels labels;                   // filled by LoadLabelledConfiguration only
};

// Reads and checks a configuration file (or "-") as Open does; a refusal or
// a missing file has been printed when the image is null. An old-fashioned
// file keeps its own model id: nothing is converted without being asked.
LoadedImage LoadConfigurationImage(const CommandContext& context, std::string_view path,
                                   const CModelCatalogue& catalogue);

// The same for bytes already read from `path`.
LoadedImage ConfigurationImageOf(const CommandContext& context, std::string_view path, const ReadResult& file,
                                 const CModelCatalogue& catalogue);

// Reads and checks a configuration file (or "-") without printing anything.
ConfigFileRead ReadConfigurationInput(const CommandContext& context, std::string_view path,
                                      const CModelCatalogue& catalogue);

// Prints that a file could not be opened: a missing one as an error, any other
// failure with the text of IDS_CANNOT_OPEN_FILE. Returns kExitError.
int ReportCannotOpen(const CommandContext& context, std::string_view path, const std::error_code& error);

}  // namespace korvel::ctl
