// The text form (korvelctl export) of any configuration file that Open
// accepts must carry every byte back through korvelctl import.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "ConfigFile.h"
#include "ConfigText.h"
#include "FuzzCheck.h"
#include "ModelCatalogue.h"

// Puts the input through CheckConfigurationFile and takes an accepted one from record to text and
// back, with one catalogue for the check and the import.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::Require;
    static const korvel::CModelCatalogue catalogue(korvel::kDefaultEditionName);

    const std::span<const std::uint8_t> file(data, size);
    if (korvel::CheckConfigurationFile(file, catalogue).status != korvel::ConfigFileStatus::Accepted) return 0;
    korvel::DevConfigData record{};
    // Copies as many bytes as the file has, so the check above has to come first; a longer file
    // would run past the record.
    std::copy(file.begin(), file.end(), korvel::BytesOf(record).begin());

    const korvel::ConfigTextExport exported = korvel::ExportConfigText(record);
    Require(exported.ok, "an accepted file has a text form");
    const korvel::ConfigTextImport imported = korvel::ImportConfigText(exported.text, catalogue);
    // Compares the record's full size, so a byte the text leaves out shows up unless the import
    // restores it.
    Require(imported.ok && std::memcmp(&imported.data, &record, korvel::kDevConfigSize) == 0,
            "the text form of an accepted file imports to the same bytes");
    return 0;
}
