// Folders of the user's own, for dialogs that must not start where the
// program runs.
#pragma once

#include <string>

namespace korvel::win {

// The user's Documents folder; empty when the system names none.
std::wstring DocumentsFolder();

}  // namespace korvel::win
