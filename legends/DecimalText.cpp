/*
 * Formats a number with std::to_chars, which ignores the locale, then trims trailing zeros and a
 * bare point.
 */
#include "DecimalText.h"

#include <charconv>

namespace korvel::legends {

std::string DecimalText(double value, int maxDecimals) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, maxDecimals);
    if (error != std::errc()) return "0";
    std::string text(buffer, end);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    // At two decimals -0.001 becomes "-0.00" and is trimmed to "-0".
    if (text == "-0") text = "0";
    return text;
}

}  // namespace korvel::legends
