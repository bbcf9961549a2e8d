#pragma once
// A legend sheet as a PDF document, one paper page per sheet page. Only the
// Linux build draws PDF (through cairo, which has no Windows build in the
// distribution we build from); elsewhere PdfOutputAvailable() says so.
#include <cstdint>
#include <vector>

#include "LegendSheet.h"

namespace korvel::legends {

bool PdfOutputAvailable();

// The document's bytes; empty when this build has no PDF output or drawing failed.
std::vector<std::uint8_t> LegendSheetPdf(const LegendSheet& sheet);

}  // namespace korvel::legends
