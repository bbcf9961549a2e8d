#pragma once
// Runs korvelctl in process and keeps what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "Korvelctl.h"

namespace korvel::ctl {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// With `input` as standard input (the file "-").
inline Outcome Korvelctl(const std::vector<std::string>& args, std::istream& input) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunKorvelctl(args, input, out, err);
    return {code, out.str(), err.str()};
}

inline Outcome Korvelctl(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunKorvelctl(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace korvel::ctl
