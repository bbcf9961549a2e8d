// The accessible object of a key button: the button's own (what the system
// makes of a push button), except for its name, which says where the key
// is and what it does. A button's window text is its short caption, painted
// on it, so the name cannot live there.
#pragma once

#include <windows.h>

#include <string>

namespace korvel::editor {

// The answer to a button's WM_GETOBJECT for its client object: the system's
// object of the button with `name` as its name; 0 (the default answer)
// when no object could be made.
LRESULT AnswerWithAccessibleName(HWND button, WPARAM flags, const std::wstring& name);

}  // namespace korvel::editor
