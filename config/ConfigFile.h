#pragma once
// Configuration files: exactly one DevConfigData record, with nothing before or
// after it. These are the decisions of the Open and Save commands; the window
// (or korvelctl) only asks the user and shows the message they name.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "DevConfig.h"
#include "FileIO.h"

namespace korvel {

class CModelCatalogue;

enum class ConfigFileStatus {
    Accepted,      // the model and its name match the catalogue
    OldFashioned,  // the model was found by name only: ask IDS_OLD_FILE_FORMAT
    Refused,       // wrong size, unknown model or other name: IDS_WRONG_FILE_CONTENTS
    CannotOpen,    // the file could not be read: IDS_CANNOT_OPEN_FILE
};

struct ConfigFileCheck {
    ConfigFileStatus status = ConfigFileStatus::Refused;
    const ModelInfo* model = nullptr;  // the catalogue model unless refused

    bool Usable() const { return status == ConfigFileStatus::Accepted || status == ConfigFileStatus::OldFashioned; }
    // The message to show for a refusal; 0 when the file is usable.
    int MessageId() const;
};

// Size, model by id then by exact name, then the trimmed names compared.
ConfigFileCheck CheckConfigurationFile(std::span<const std::uint8_t> fileBytes, const CModelCatalogue& catalogue);

struct ConfigFileRead {
    ConfigFileCheck check;
    DevConfigData record{};  // the file's record when check.Usable()
    std::error_code error;   // the reason when the file could not be read
};

// Reads and checks a configuration file; the record is filled when usable.
ConfigFileRead ReadConfigurationFile(const std::filesystem::path& path, const CModelCatalogue& catalogue);
// The same for a file already read, at most kDevConfigSize + 1 bytes of it
// (or a stream read as far).
ConfigFileRead CheckConfigurationRead(const ReadResult& file, const CModelCatalogue& catalogue);

// The 23858 bytes of the file of an image.
std::vector<std::uint8_t> ConfigurationFileBytes(const CDevConfig& image);

// Writes the image's file atomically, reads it back to see every byte, and
// clears `modified` on success. When the write fails the previous file is
// unchanged; on any failure the image stays modified.
bool SaveConfigurationFile(CDevConfig& image, const std::filesystem::path& path, std::error_code& error);

// "qmsr" for an image of MSR layout 1, "qkbd" for every other.
std::u16string_view ConfigFileExtension(const DevConfigData& record);

// "<trimmed model name>_<%Y%m%d-%H%M%S>.<extension>" with every "/" as ",".
std::u16string ProposedConfigFileName(const DevConfigData& record, const std::tm& localTime);

// The chosen save path, with "." and the extension appended unless it already
// ends in ".qmsr" or ".qkbd" (case-sensitive).
std::u16string WithConfigFileExtension(std::u16string_view path, const DevConfigData& record);

}  // namespace korvel
