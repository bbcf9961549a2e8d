#include "TextMetrics.h"

namespace korvel::legends {

namespace {

// Advance widths in thousandths of an em of the printable ASCII characters
// 32..126 of the regular Helvetica face.
constexpr short kAsciiWidths[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // space .. /
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0 .. ?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @ .. O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P .. _
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // ` .. o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584,       // p .. ~
};

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

double TextWidthEm(std::u16string_view text) {
    int thousandths = 0;
    for (const char16_t unit : text) {
        if (unit >= 32 && unit <= 126) {
            thousandths += kAsciiWidths[unit - 32];
        } else if (!IsLowSurrogate(unit)) {
            // Letters of other scripts and symbols: at most an em (a pair of
            // surrogates counts once).
            thousandths += 1000;
        }
    }
    return thousandths / 1000.0;
}

}  // namespace korvel::legends
