#pragma once
// The labels of a configuration file live beside it, in "<file>.labels.json"
// (format: LabelFile.schema.json): the 23858-byte file has no room for them.
// The labels file names the configuration it was saved with by the CRC-32
// of its bytes. A labels file that is missing, damaged, made for another
// model or saved with another configuration never stops the configuration
// from opening: the reader says why and gives no labels.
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
    Ignored,  // unreadable, damaged, for another model or key count or another configuration: `note` says which
};

struct LabelFileRead {
    LabelFileStatus status = LabelFileStatus::Absent;
    KeyLabels labels;
    std::string note;  // when Ignored: "<path>: <why>; the configuration opens without labels"
};

// The labels file's text checked against the image it belongs to.
LabelFileRead ParseLabelFile(std::string_view text, const DevConfigData& image);
LabelFileRead ReadLabelFile(const std::filesystem::path& configPath, const DevConfigData& image);

// Saves the image's file and its labels file as a pair: both are written to
// temporary files (WriteFileAtomically) before either replaces its target,
// then the image's file is replaced and then the labels file; with no labels
// a labels file left from before is removed. When a step after the first
// replacement fails, the image's file is put back, so that a failed save
// leaves both old files (or, when even that fails, a pair the next open
// refuses by the CRC-32). A labels file that would be ignored with the
// configuration it stands beside is not lost: it becomes
// "<file>.labels.json.old". Every save removes what killed saves of the
// labels file left behind. False with the reason when the pair could not be
// written; the image then stays modified.
bool SaveConfigurationWithLabels(CDevConfig& image, const KeyLabels& labels, const std::filesystem::path& path,
                                 std::error_code& error);

}  // namespace korvel
