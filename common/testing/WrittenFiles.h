#pragma once
// Test helpers for files a command wrote: the whole content as text, and how
// often a piece occurs in it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korvel::testing {

inline std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int CountOccurrences(const std::string& text, const std::string& piece) {
    int count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

}  // namespace korvel::testing
