#pragma once
// Fits a key's text onto its insert: wrapped at blanks (a word wider than the
// insert is broken between characters, CharacterClusters.h), set in the largest font size that
// lets every line fit, and when even the smallest size cannot hold it all,
// cut after the last line that fits with an ellipsis.
#include <string>
#include <string_view>
#include <vector>

namespace korvel::legends {

struct CapTextBox {
    double width = 0;  // the insert's inner area in millimetres
    double height = 0;
    double largestFontSize = 3.2;   // millimetres (about 9 pt)
    double smallestFontSize = 1.6;  // about 4.5 pt, still readable on a key
    // Keep the text's own lines (a label as its owner broke it) at any size
    // that holds them, and wrap only when none does.
    bool keepLines = false;
};

struct FittedLine {
    std::u16string text;
    double width = 0;  // millimetres at the fitted font size
};

struct FittedCapText {
    std::vector<FittedLine> lines;  // empty for an empty text
    double fontSize = 0;            // millimetres
    bool shortened = false;         // the last line ends in an ellipsis in place of the rest
};

inline constexpr double kLineHeightEm = 1.15;
inline constexpr char16_t kEllipsis = u'\u2026';

// `text` may hold "\r\n" line breaks that are kept as such.
FittedCapText FitCapText(std::u16string_view text, const CapTextBox& box);

// The lines of `text` at one font size, as many as it takes (for notes).
std::vector<std::u16string> WrapText(std::u16string_view text, double width, double fontSize);

}  // namespace korvel::legends
