#pragma once
// PS/2 answers carry every byte as two scan-code-set-1 make codes of
// hexadecimal digits, low half first.
#include <cstdint>
#include <vector>

namespace korvel {

// Decodes `length` received bytes in place and returns the decoded length;
// the bytes after the decoded ones are set to 0.
int DecodePs2Answer(std::uint8_t* answer, int length);

// The encoding of plain answer bytes, as a PS/2 device sends them.
std::vector<std::uint8_t> EncodePs2Answer(const std::vector<std::uint8_t>& plain);

}  // namespace korvel
