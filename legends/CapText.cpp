#include "CapText.h"

#include <cmath>
#include <optional>

#include "CharacterClusters.h"
#include "TextMetrics.h"

namespace korvel::legends {

namespace {

constexpr double kFontSizeStep = 0.1;
// Absorbs rounding errors, so that text or lines that fill the box exactly still count as fitting.
constexpr double kTolerance = 1e-9;

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

bool Fits(std::u16string_view text, double widthEm) { return TextWidthEm(text) <= widthEm + kTolerance; }

// Units of `text` that fit into `widthEm`, at least one character with its
// marks, never half a surrogate pair or a letter without its accent.
std::size_t FittingPrefix(std::u16string_view text, double widthEm) {
    std::size_t length = 0;
    while (length < text.size()) {
        const std::size_t next = ClusterEnd(text, length);
        if (length > 0 && !Fits(text.substr(0, next), widthEm)) break;
        length = next;
    }
    return length;
}

// Paragraphs split at line breaks, each as its words.
std::vector<std::vector<std::u16string>> Paragraphs(std::u16string_view text) {
    std::vector<std::vector<std::u16string>> paragraphs(1);
    std::u16string word;
    const auto endWord = [&] {
        if (!word.empty()) paragraphs.back().push_back(std::move(word));
        word.clear();
    };
    for (const char16_t unit : text) {
        // A carriage return counts as a blank, so CR LF ends one paragraph, not two.
        if (unit == u'\n') {
            endWord();
            paragraphs.emplace_back();
        } else if (IsBlank(unit)) {
            endWord();
        } else {
            word += unit;
        }
    }
    endWord();
    // Blank lines are dropped, and text of nothing but blanks gives an empty list, which
    // FitCapText tests for.
    std::erase_if(paragraphs, [](const auto& words) { return words.empty(); });
    return paragraphs;
}

// Fills lines word by word. A word wider than a line is broken between
// characters when `breakWords` allows it, and otherwise makes the wrap fail.
std::optional<std::vector<std::u16string>> Wrap(const std::vector<std::vector<std::u16string>>& paragraphs,
                                                double widthEm, bool breakWords) {
    std::vector<std::u16string> lines;
    for (const auto& words : paragraphs) {
        std::u16string line;
        for (const std::u16string& word : words) {
            if (!line.empty()) {
                if (Fits(line + u' ' + word, widthEm)) {
                    line += u' ' + word;
                    continue;
                }
                lines.push_back(std::move(line));
            }
            std::u16string_view rest = word;
            if (!breakWords && !Fits(rest, widthEm)) return std::nullopt;
            while (!Fits(rest, widthEm)) {
                const std::size_t prefix = FittingPrefix(rest, widthEm);
                lines.emplace_back(rest.substr(0, prefix));
                rest.remove_prefix(prefix);
            }
            // The last piece of a broken word starts the next line, and following words may still
            // join it.
            line = std::u16string(rest);
        }
        // The line is empty when the last character of a word was itself too wide and has already
        // been put on a line of its own.
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// Each paragraph on one line, when every one fits into `widthEm`.
std::optional<std::vector<std::u16string>> GivenLines(const std::vector<std::vector<std::u16string>>& paragraphs,
                                                      double widthEm) {
    std::vector<std::u16string> lines;
    for (const auto& words : paragraphs) {
        std::u16string line;
        // Words are joined by one space, so runs of blanks in the text shrink to one.
        for (const std::u16string& word : words) line += (line.empty() ? u"" : u" ") + word;
        if (!Fits(line, widthEm)) return std::nullopt;
        lines.push_back(std::move(line));
    }
    return lines;
}

int LinesThatFit(double height, double fontSize) {
    // The tolerance comes before rounding down: a quotient of 2.9999999999 still gives 3 lines.
    return static_cast<int>(std::floor(height / (fontSize * kLineHeightEm) + kTolerance));
}

// Cuts the last line so that it and an ellipsis fit.
void EndWithEllipsis(std::u16string& line, double widthEm) {
    while (!line.empty() && (!Fits(line + kEllipsis, widthEm) || IsBlank(line.back()))) {
        line.resize(LastClusterStart(line));
    }
    line += kEllipsis;
}

FittedCapText Finish(std::vector<std::u16string> lines, double fontSize, bool shortened) {
    FittedCapText fitted;
    fitted.fontSize = fontSize;
    fitted.shortened = shortened;
    for (std::u16string& line : lines) {
        const double width = TextWidthEm(line) * fontSize;
        fitted.lines.push_back(FittedLine{std::move(line), width});
    }
    return fitted;
}

}  // namespace

std::vector<std::u16string> WrapText(std::u16string_view text, double width, double fontSize) {
    // With word breaking allowed, Wrap has no failing path, so the result can be dereferenced.
    return *Wrap(Paragraphs(text), width / fontSize, true);
}

FittedCapText FitCapText(std::u16string_view text, const CapTextBox& box) {
    const auto paragraphs = Paragraphs(text);
    if (paragraphs.empty()) return {};
    // Whole words at a smaller size read better than broken ones at a larger.
    const int steps = static_cast<int>(std::round((box.largestFontSize - box.smallestFontSize) / kFontSizeStep));
    for (int step = 0; box.keepLines && step <= steps; ++step) {
        // Computed from the step number rather than by repeated subtraction, so that rounding
        // errors do not add up.
        const double fontSize = box.largestFontSize - step * kFontSizeStep;
        auto lines = GivenLines(paragraphs, box.width / fontSize);
        if (lines && static_cast<int>(lines->size()) <= LinesThatFit(box.height, fontSize)) {
            return Finish(std::move(*lines), fontSize, false);
        }
    }
    // The outer loop is the choice of breaking, so whole words are tried at each size down to the
    // smallest before any word is broken at the largest.
    for (const bool breakWords : {false, true}) {
        for (int step = 0; step <= steps; ++step) {
            const double fontSize = box.largestFontSize - step * kFontSizeStep;
            // A smaller font makes the line wider in em: a width of 40 is 5 em at size 8 and 8 em
            // at size 5.
            auto lines = Wrap(paragraphs, box.width / fontSize, breakWords);
            if (lines && static_cast<int>(lines->size()) <= LinesThatFit(box.height, fontSize)) {
                return Finish(std::move(*lines), fontSize, false);
            }
        }
    }
    const double fontSize = box.smallestFontSize;
    const double widthEm = box.width / fontSize;
    auto lines = *Wrap(paragraphs, widthEm, true);
    // At least one line is kept even where the box is too low for one, so there is a last line to
    // take the ellipsis.
    lines.resize(std::max(1, LinesThatFit(box.height, fontSize)));
    EndWithEllipsis(lines.back(), widthEm);
    return Finish(std::move(lines), fontSize, true);
}

}  // namespace korvel::legends
