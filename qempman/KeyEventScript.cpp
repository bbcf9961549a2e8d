/*
 * Splits the text into tokens and turns each into a KeyEvent, collecting them in a local list that
 * replaces the caller's only at the end. Empty text succeeds with no events.
 */
#include "KeyEventScript.h"

#include <charconv>

namespace korvel::sim {

namespace {

bool ParseOne(std::string_view token, KeyEvent& event) {
    event = {};
    if (token.starts_with('-')) {
        event.released = true;
        token.remove_prefix(1);
    }
    // The length test keeps a lone "E0" as scan code 0xE0.
    if (token.size() == 4 && (token.starts_with("E0") || token.starts_with("e0"))) {
        event.extended = true;
        token.remove_prefix(2);
    }
    if (token.size() != 2) return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), event.scanCode, 16);
    // Checking `end` refuses "1G", where from_chars stops after the 1.
    return error == std::errc() && end == token.data() + token.size();
}

}  // namespace

bool ParseKeyEvents(std::string_view text, std::vector<KeyEvent>& events) {
    std::vector<KeyEvent> parsed;
    constexpr std::string_view separators = " ,\t";
    std::size_t position = text.find_first_not_of(separators);
    while (position != std::string_view::npos) {
        const std::size_t end = text.find_first_of(separators, position);
        KeyEvent event;
        // For the last token `end` is npos; substr then takes the rest.
        if (!ParseOne(text.substr(position, end - position), event)) return false;
        parsed.push_back(event);
        position = text.find_first_not_of(separators, end);
    }
    events = std::move(parsed);
    return true;
}

}  // namespace korvel::sim
