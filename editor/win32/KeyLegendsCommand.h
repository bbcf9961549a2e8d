// "Save key legends..." of the main window's system menu: the legend sheet of
// the current image (all four layers) as an SVG file chosen in a save dialog;
// and the sheet as the printing and preview commands lay it out.
#pragma once

#include <string>

#include "LegendSheet.h"

namespace korvel::editor {

class CKorvelDlg;

// "Save key legends..." from the active resources; a language library made
// before the legend sheets lacks it, and the program's own text stands in.
std::wstring SaveKeyLegendsMenuText();

void SaveKeyLegends(CKorvelDlg& window);

// The sheet of the window's image as every legend command lays it out: the
// locale's paper, the program's keylock words, the file's name and today's date.
legends::LegendOptions KeyLegendOptions(CKorvelDlg& window);
// Lays out the sheet of the window's image (which must be there); false after
// telling the user why it cannot be printed.
bool BuildKeyLegends(CKorvelDlg& window, const legends::LegendOptions& options, legends::LegendSheet& sheet);

}  // namespace korvel::editor
