// The accessible object of a key button: a push button whose name says where
// the key is and what it does. A button's window text is its short caption, painted
// on it, so the name cannot live there.
#pragma once

#include <windows.h>

#include <string>

namespace korvel::editor {

// The answer to a button's WM_GETOBJECT for its client object: a push
// button named `name`; 0 (the default answer) when it could not be handed over.
LRESULT AnswerWithAccessibleName(HWND button, WPARAM flags, const std::wstring& name);

}  // namespace korvel::editor
