// The accessible object of a key grid: a grouping whose children are its
// keys, each a push button whose name says where the key is and what it does.
// Keys are painted, not windows, so without it a screen reader would find
// none of them.
#pragma once

#include <windows.h>
#include <oleacc.h>

namespace korvel::editor {

// A new object for the grid window `grid` (one reference, the caller's).
// It asks the window for everything, so it may outlive it: then each call
// fails.
IAccessible* CreateKeyGridAccessible(HWND grid);

// The answer to the grid's WM_GETOBJECT for its client object; 0 (the
// default answer) when it could not be handed over.
LRESULT AnswerWithKeyGridAccessible(HWND grid, WPARAM flags);

}  // namespace korvel::editor
