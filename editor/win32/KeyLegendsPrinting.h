// "Print key legends..." and "Preview key legends..." of the main window's
// system menu: the legend sheet through the system's Print dialog onto the
// printer's paper at true size, and its pages on screen.
#pragma once

#include <string>

namespace korvel::editor {

class CKorvelDlg;

std::wstring PrintKeyLegendsMenuText();
std::wstring PreviewKeyLegendsMenuText();

void PrintKeyLegends(CKorvelDlg& window);
// Prints from the preview when the user asks it to.
void PreviewKeyLegends(CKorvelDlg& window);

}  // namespace korvel::editor
