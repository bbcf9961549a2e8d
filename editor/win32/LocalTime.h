// The local time now, for log lines and proposed file names.
#pragma once

#include <ctime>

namespace korvel::editor {

inline std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

}  // namespace korvel::editor
