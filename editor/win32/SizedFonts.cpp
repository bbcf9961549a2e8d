#include "SizedFonts.h"

namespace korvel::editor {

void SizedFonts::SetBase(HFONT base) {
    if (base == base_) return;
    Clear();
    base_ = base;
}

HFONT SizedFonts::At(int emPx) {
    const HFONT base = base_ != nullptr ? base_ : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (emPx <= 0) return base;
    if (const auto found = fonts_.find(emPx); found != fonts_.end()) return found->second;
    LOGFONTW font{};
    if (::GetObjectW(base, sizeof(font), &font) == 0) return base;
    font.lfHeight = -emPx;  // negative: the character height, not the cell's
    font.lfWidth = 0;
    const HFONT made = ::CreateFontIndirectW(&font);
    if (made == nullptr) return base;
    fonts_.emplace(emPx, made);
    return made;
}

int SizedFonts::BaseEmPx(HDC dc) const {
    const HFONT base = base_ != nullptr ? base_ : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    const HGDIOBJ previous = ::SelectObject(dc, base);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    return static_cast<int>(metrics.tmHeight - metrics.tmInternalLeading);
}

void SizedFonts::Clear() {
    for (const auto& [size, font] : fonts_) ::DeleteObject(font);
    fonts_.clear();
}

}  // namespace korvel::editor
