// "Save key legends..." of the main window's system menu: the legend sheet of
// the current image (all four layers) as an SVG file chosen in a save dialog.
#pragma once

#include <string>

namespace korvel::editor {

class CKorvelDlg;

// "Save key legends..." from the active resources; a language library made
// before the legend sheets lacks it, and the program's own text stands in.
std::wstring SaveKeyLegendsMenuText();

void SaveKeyLegends(CKorvelDlg& window);

}  // namespace korvel::editor
