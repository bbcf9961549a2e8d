#pragma once
// Configuration files in either form: the 23858-byte image or its text form
// (JSON, told apart by the extension .json).
#include <string_view>

#include "ConfigArguments.h"

namespace korvel::ctl {

bool IsTextPath(std::string_view path);

// A configuration file or its text form, checked against the catalogue; what
// is wrong has been printed when the image is null (exit 2). Of standard
// input ("-"), a record of exactly the image's size is an image, anything
// else the text form.
LoadedImage LoadImageOrText(const CommandContext& context, std::string_view path, const CModelCatalogue& catalogue);

// The same for a text form, whatever its extension; with its labels.
LoadedImage LoadText(const CommandContext& context, std::string_view path, const CModelCatalogue& catalogue);

// Gives a loaded configuration file the labels of the labels file beside it.
// A labels file that cannot be used is a note on the error output, never a
// failure.
void AddLabelFile(const CommandContext& context, std::string_view path, LoadedImage& loaded);

// LoadImageOrText with the labels: those of the text form, or those of the
// labels file beside a configuration file (AddLabelFile).
LoadedImage LoadLabelledConfiguration(const CommandContext& context, std::string_view path,
                                      const CModelCatalogue& catalogue);

// Writes the text form to a path ending in .json, else the image and its
// labels file; atomically.
bool SaveImageOrText(const CommandContext& context, CDevConfig& image, const KeyLabels& labels, std::string_view path);

// Writes the image and its labels file (LabelFile.h); prints why on failure.
bool SaveLabelledImage(const CommandContext& context, CDevConfig& image, const KeyLabels& labels,
                       std::string_view path);

// Writes the text form of the image atomically; prints why on failure.
bool SaveText(const CommandContext& context, const CDevConfig& image, const KeyLabels& labels, std::string_view path);

}  // namespace korvel::ctl
