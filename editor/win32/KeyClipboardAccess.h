// Puts a key on the system clipboard and takes it back: the record in
// Korvel's own format and, beside it, its text for other programs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "KeyClipboard.h"

namespace korvel::editor {

// False when the clipboard cannot be opened or filled (another program holds it).
bool PutKeyOnClipboard(HWND owner, const ClipboardKey& key, const std::wstring& text);
// The key Korvel put there, or nothing when the clipboard holds none.
std::optional<ClipboardKey> KeyOnClipboard(HWND owner);

}  // namespace korvel::editor
