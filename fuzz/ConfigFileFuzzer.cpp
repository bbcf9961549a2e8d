// A configuration file from a customer: the check of Open, and for a file
// that passes it the image, its report (korvelctl show) and its saved bytes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>

#include "ConfigFile.h"
#include "FuzzCheck.h"
#include "ImageReport.h"
#include "ModelCatalogue.h"

namespace {

using korvel::fuzz::Require;

void CheckWithCatalogue(std::span<const std::uint8_t> file, const korvel::CModelCatalogue& catalogue) {
    const korvel::ConfigFileCheck check = korvel::CheckConfigurationFile(file, catalogue);
    Require(check.Usable() == (check.model != nullptr), "a usable file names its catalogue model");
    Require(check.Usable() == (check.MessageId() == 0), "a refused file names its message");
    if (!check.Usable()) return;
    Require(file.size() == korvel::kDevConfigSize, "only a file of one record is usable");

    korvel::DevConfigData record{};
    std::copy(file.begin(), file.end(), korvel::BytesOf(record).begin());
    const korvel::CDevConfig image(record);
    std::ostringstream report;
    korvel::ctl::WriteImageReport(image, korvel::KeyLabels(), report);
    const auto saved = korvel::ConfigurationFileBytes(image);
    Require(std::equal(saved.begin(), saved.end(), file.begin(), file.end()),
            "an accepted file saves back to the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Files of every edition meet every catalogue: a file of another edition
    // must be refused, not misread.
    static const korvel::CModelCatalogue catalogues[] = {korvel::CModelCatalogue(korvel::kDefaultEditionName),
                                                         korvel::CModelCatalogue(u"ORL"),
                                                         korvel::CModelCatalogue(u"DUV")};
    for (const auto& catalogue : catalogues) CheckWithCatalogue({data, size}, catalogue);
    return 0;
}
