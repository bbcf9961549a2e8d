// One font at the pixel sizes that key labels are set in, each made once and
// kept until the font changes.
#pragma once

#include <windows.h>

#include <map>

namespace korvel::editor {

class SizedFonts {
public:
    SizedFonts() = default;
    ~SizedFonts() { Clear(); }
    SizedFonts(const SizedFonts&) = delete;
    SizedFonts& operator=(const SizedFonts&) = delete;

    // The fonts from now on are of `base`; null: the default GUI font.
    void SetBase(HFONT base);
    // `base` with characters `emPx` pixels high (the cell less its internal
    // leading); the base itself for 0 or when none can be made.
    HFONT At(int emPx);
    // The em height of the base font in `dc`'s pixels.
    int BaseEmPx(HDC dc) const;

private:
    void Clear();

    HFONT base_ = nullptr;
    std::map<int, HFONT> fonts_;
};

}  // namespace korvel::editor
