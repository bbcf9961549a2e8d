// Builds without cairo: no PDF output.
#include "PdfWriter.h"

namespace korvel::legends {

bool PdfOutputAvailable() { return false; }

std::vector<std::uint8_t> LegendSheetPdf(const LegendSheet&) { return {}; }

}  // namespace korvel::legends
