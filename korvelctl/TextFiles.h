#pragma once
// Configuration files in either form: the 23858-byte image or its text form
// (JSON, told apart by the extension .json).
#include <string_view>

#include "ConfigArguments.h"

namespace korvel::ctl {

bool IsTextPath(std::string_view path);

// A configuration file or its text form, checked against the catalogue; what
// is wrong has been printed when the image is null (exit 1 for a refused or
// invalid file, 2 for a missing one).
LoadedImage LoadImageOrText(const CommandContext& context, std::string_view path, const CModelCatalogue& catalogue);

// The same for a text form, whatever its extension.
LoadedImage LoadText(const CommandContext& context, std::string_view path, const CModelCatalogue& catalogue);

// Writes the text form to a path ending in .json, else the image; atomically.
bool SaveImageOrText(const CommandContext& context, CDevConfig& image, std::string_view path);

// Writes the text form of the image atomically; prints why on failure.
bool SaveText(const CommandContext& context, const CDevConfig& image, std::string_view path);

}  // namespace korvel::ctl
