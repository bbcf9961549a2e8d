// Pixels for a window's display scale. Layouts are written for 96 dots per
// inch and scaled with the window's own DPI, so that a window moved to a
// monitor of another scale lays itself out again for that one. The program
// runs on systems without per-monitor calls too: there the system DPI counts.
#pragma once

#include <windows.h>

namespace korvel::win {

inline constexpr UINT kDefaultDpi = USER_DEFAULT_SCREEN_DPI;

// The DPI a window is shown at (the system's where the window cannot say).
UINT WindowDpi(HWND hwnd);

// `pixels` at 96 DPI scaled to `dpi`, rounded to the nearest pixel.
inline int ScaleForDpi(int pixels, UINT dpi) { return ::MulDiv(pixels, static_cast<int>(dpi), kDefaultDpi); }

// The work area of the monitor that shows most of `hwnd` (the primary one
// for a window not yet shown).
RECT WorkAreaOf(HWND hwnd);

// A font like `base` with its height set to `height96` pixels at 96 DPI,
// scaled to `dpi`; the caller deletes it.
HFONT ScaledFont(HFONT base, int height96, int weight, UINT dpi);

// A font of `tenthsOfPoint` tenths of a point at `dpi`; the caller deletes it.
HFONT PointFont(int tenthsOfPoint, const wchar_t* face, UINT dpi);

}  // namespace korvel::win
