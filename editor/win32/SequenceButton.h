// The prefix and suffix buttons of the MSR page. A disabled row shows empty
// captions, and an empty push button looks the same enabled or disabled, so
// the page draws these buttons itself: an enabled one as the system draws a
// push button, a disabled one flat in the face colour of the dialog, with
// only a thin frame, and its caption (if any) grey.
#pragma once

#include <windows.h>

namespace korvel::editor {

// Makes `button` an owner-drawn button; its parent then draws it with
// DrawSequenceButton.
void MakeSequenceButton(HWND button);

void DrawSequenceButton(const DRAWITEMSTRUCT& item);

}  // namespace korvel::editor
