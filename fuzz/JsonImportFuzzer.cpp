// The text form (JSON) of a configuration, as korvelctl import reads it.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ConfigFile.h"
#include "ConfigText.h"
#include "FuzzCheck.h"
#include "ModelCatalogue.h"

// Imports the input as text, puts the resulting image through the check for binary files, then
// exports and imports it again to compare both results.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::Require;
    static const korvel::CModelCatalogue catalogue(korvel::kDefaultEditionName);

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korvel::ConfigTextImport imported = korvel::ImportConfigText(text, catalogue);
    if (!imported.ok) {
        Require(!imported.error.empty(), "a refused text says where and why");
        return 0;
    }
    Require(korvel::CheckConfigurationFile(korvel::BytesOf(imported.data), catalogue).Usable(),
            "an imported image passes the open check");

    // Labels travel beside the image, so they are passed on here; without them the last check
    // would fail for a text that has some.
    const korvel::ConfigTextExport exported = korvel::ExportConfigText(imported.data, imported.labels);
    Require(exported.ok, "an imported image has a text form");
    const korvel::ConfigTextImport again = korvel::ImportConfigText(exported.text, catalogue);
    // The reference is the first import and not the input, which may be laid out differently from
    // the exported text.
    Require(again.ok && std::memcmp(&again.data, &imported.data, korvel::kDevConfigSize) == 0,
            "the text form of an imported image imports to the same bytes");
    Require(again.labels == imported.labels, "the text form of an imported image keeps its labels");
    return 0;
}
