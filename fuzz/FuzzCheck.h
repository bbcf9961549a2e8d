#pragma once
// Properties the harnesses hold their targets to. A violated one aborts, so
// that libFuzzer keeps the input as a crash with its reproducer.
#include <cstdio>
#include <cstdlib>

namespace korvel::fuzz {

inline void Require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property violated: %s\n", property);
    std::abort();
}

}  // namespace korvel::fuzz
