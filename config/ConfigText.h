#pragma once
// The text form of a configuration image: JSON laid out for people and for
// line diffs (one key, keylock position or MSR track per line), complete and
// exact. Export then import gives back every byte of every image: what the
// named fields do not give travels as a "rest" (hex) beside them.
#include <string>
#include <string_view>

#include "DevConfig.h"
#include "KeyLabels.h"

namespace korvel {

class CModelCatalogue;

struct ConfigTextExport {
    bool ok = false;
    std::string text;   // the document, ending in a line break
    std::string error;  // why not, when !ok
};

// Labels stand beside the keys and keylock positions they belong to.
ConfigTextExport ExportConfigText(const DevConfigData& data, const KeyLabels& labels = {});

struct ConfigTextImport {
    bool ok = false;
    DevConfigData data{};
    KeyLabels labels;  // of the keys and keylock positions that have one
    // Where and what, when !ok: "line 3, column 7: ..." for text that is no
    // JSON, else the JSON pointer of the place ("/keyboard/layers/0/keys/4/sequence/2: ...").
    std::string error;
};

// Strict: an unknown field, key name or place, a value out of range, a
// sequence longer than its record holds, or a model the catalogue does not
// know is an error; so is a label that is too long (CheckLabel).
ConfigTextImport ImportConfigText(std::string_view text, const CModelCatalogue& catalogue);

}  // namespace korvel
