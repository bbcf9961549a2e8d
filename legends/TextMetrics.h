#pragma once
// How wide a text prints, without a font library: the advance widths of the
// usual sans-serif face (Helvetica, and Arial and Liberation Sans, which share
// its widths) for ASCII, and a full em for anything wider that may come from a
// key name. The sheets give every line exactly this width when they draw it,
// so a text that fits by this measure fits on paper.
#include <string_view>

namespace korvel::legends {

// Width of `text` in units of the font size (1.0 = one em).
double TextWidthEm(std::u16string_view text);

}  // namespace korvel::legends
