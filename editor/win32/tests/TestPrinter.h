// A PostScript printer for the printing tests: Wine's own PostScript driver
// with a small description file of ours (A4 and Letter, 600 dpi, printable
// area inset 6 mm at the left and 4.2 mm at the top, so that a drawing that
// forgets the physical offset lands visibly off). Windows has no such
// driver; there the printer cannot be installed and the tests say so.
#pragma once

#include <windows.h>

#include <string>

#include "PrintDialog.h"

namespace korvel::editor::testing {

inline constexpr const wchar_t* kTestPrinterName = L"Korvel Test PostScript";

// Installs the printer (again: an existing one is kept) as the default
// printer; an empty text on success, else what failed.
std::wstring InstallTestPrinter();

// A Print dialog answer for the test printer as a user would give it: every
// page, one copy, the printer's default settings (portrait A4), printing to
// `output` (a file path).
win::PrintDialogAnswer TestPrinterAnswer(const std::wstring& output);

}  // namespace korvel::editor::testing
