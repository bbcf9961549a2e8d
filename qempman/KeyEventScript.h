#pragma once
// Key events that the simulated device plays to an installed key handler,
// written as text: events separated by blanks or commas, each the scan code in
// hexadecimal, "E0" before it for an extended key and "-" before all for a
// key release. Example: "1E -1E E048 -E048".
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvel::sim {

struct KeyEvent {
    std::uint8_t scanCode = 0;
    bool released = false;
    bool extended = false;

    bool operator==(const KeyEvent&) const = default;
};

// False (and `events` untouched) when the text holds anything else.
bool ParseKeyEvents(std::string_view text, std::vector<KeyEvent>& events);

}  // namespace korvel::sim
