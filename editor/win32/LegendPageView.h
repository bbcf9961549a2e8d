// The page area of the legend preview: a window class of its own that draws
// one sheet page at screen scale (a millimetre is the display's DPI / 25.4
// pixels) and scrolls it with the bars, the wheel and the arrow keys.
#pragma once

#include <windows.h>

#include "LegendSheet.h"

namespace korvel::editor {

inline constexpr const wchar_t* kLegendPageClass = L"KorvelLegendPage";

// Registers the class once per process; dialogs that hold the page area call it first.
void RegisterLegendPageView();

// Shows `page` of `sheet` (which must outlive the window) from its top left corner.
void ShowLegendPage(HWND view, const legends::LegendSheet& sheet, std::size_t page);

// The page's top left corner in the view's client area, for tests.
POINT LegendPageOrigin(HWND view);

}  // namespace korvel::editor
