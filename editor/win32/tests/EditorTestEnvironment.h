// What every editor test needs: GDI+, common controls, the application
// strings, unmanaged test windows, and helpers to drive the main window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Controls.h"
#include "Dialog.h"

namespace korvel::editor::testing {

// The tab texts of a tab control, in order.
std::vector<std::wstring> TabTexts(const win::CTabCtrl& tab);
// The lines of a list box, top first.
std::vector<std::wstring> ListLines(const win::CListBox& list);
// Folder of the running test program, with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace korvel::editor::testing
