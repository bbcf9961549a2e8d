#pragma once
// The labels of a configuration file live beside it, in "<file>.labels.json"
// (format: LabelFile.schema.json): the 23858-byte file has no room for them.
// A labels file that is missing, damaged or made for another model never
// stops the configuration from opening: the reader says why and gives no
// labels.
#include <filesystem>
#include <string>
#include <system_error>

#include "DevConfig.h"
#include "KeyLabels.h"

namespace korvel {

std::filesystem::path LabelFilePath(const std::filesystem::path& configPath);

// The text of a labels file for the image's model and key count.
std::string LabelFileText(const DevConfigData& image, const KeyLabels& labels);

enum class LabelFileStatus {
    Absent,   // no labels file: no labels, nothing to say
    Read,     // the labels of the file
    Ignored,  // unreadable, damaged or for another model or key count: `note` says which
};

struct LabelFileRead {
    LabelFileStatus status = LabelFileStatus::Absent;
    KeyLabels labels;
    std::string note;  // when Ignored: "<path>: <why>; the configuration opens without labels"
};

// The labels file's text checked against the image it belongs to.
LabelFileRead ParseLabelFile(std::string_view text, const DevConfigData& image);
LabelFileRead ReadLabelFile(const std::filesystem::path& configPath, const DevConfigData& image);

// Saves the image's file and then its labels file, each atomically
// (WriteFileAtomically): the labels file is checked writable before the
// image is written, and with no labels a labels file left from before is
// removed. A labels file that ReadLabelFile would ignore is not lost: it
// becomes "<file>.labels.json.old". False with the reason when either could not be written; the image
// stays modified unless its own file was written.
bool SaveConfigurationWithLabels(CDevConfig& image, const KeyLabels& labels, const std::filesystem::path& path,
                                 std::error_code& error);

}  // namespace korvel
