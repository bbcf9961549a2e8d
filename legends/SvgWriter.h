#pragma once
// A legend sheet as one SVG document in millimetres: browsers and printers
// show it at true size. Its pages are stacked top to bottom, each exactly one
// sheet of paper high, so printing without page margins breaks between them.
#include <string>
#include <string_view>

#include "LegendSheet.h"

namespace korvel::legends {

std::string LegendSheetSvg(const LegendSheet& sheet);

// Text for XML character data and attribute values, in UTF-8: the five
// markup characters become entities, and what XML cannot carry at all
// (control characters, lone surrogates, U+FFFE and U+FFFF) becomes U+FFFD.
std::string EscapeXml(std::u16string_view text);

}  // namespace korvel::legends
