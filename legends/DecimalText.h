#pragma once
// Numbers for the sheets: a point whatever the C locale says, at most the
// given decimals, no trailing zeros ("19.05", "14", "-0.5").
#include <string>

namespace korvel::legends {

std::string DecimalText(double value, int maxDecimals);

}  // namespace korvel::legends
