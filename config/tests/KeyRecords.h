#pragma once
// Key records for tests, written as their code bytes.
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "DevConfig.h"

namespace korvel::test {

// The codes from the first code byte on, the rest zero.
inline KeyRecord RecordOf(std::initializer_list<std::uint8_t> codes, std::uint8_t options = 0,
                          std::uint8_t reserved = 0) {
    KeyRecord record{};
    record.options = options;
    record.reserved = reserved;
    std::copy(codes.begin(), codes.end(), record.codes);
    return record;
}

}  // namespace korvel::test
