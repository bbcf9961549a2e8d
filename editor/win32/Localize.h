// Services every dialog of Korvel uses: the application title and version,
// control texts from the string table, and message boxes by string number.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "KeyFunction.h"

namespace korvel::editor {

// String 103 and 104 of the active resources, read at start-up by
// LoadApplicationStrings; empty when missing.
const std::wstring& ApplicationTitle();
const std::wstring& ApplicationVersion();
void LoadApplicationStrings();

// The window that message boxes by number belong to (the main window once it
// exists; none before).
HWND ApplicationMainWindow();
void SetApplicationMainWindow(HWND window);

// Gives every direct child of `dialog` whose id has a string in the active
// string table that string as its text; the others keep their text.
void LocalizeDialogControls(HWND dialog);

// The text of message `id`, or the not-found text naming the number.
std::wstring MessageTextOrNotFound(UINT id);

// An error box (OK) with message `id` and, when `code` is not -1, the line
// "<detail> (Error Code: <code>)"; the application title is the caption.
int MessageBoxById(const wchar_t* detail, UINT id, int code);

// "<title>  Ver. <version>" of the application.
std::wstring BuildVersionText();

// A file dialog's filter: the description of string `textId` and `pattern`;
// "All Files (*.*)" with "*.*".
std::pair<std::wstring, std::wstring> FileFilterOf(UINT textId, const wchar_t* pattern);
std::pair<std::wstring, std::wstring> AllFilesFilter();

// "Layer 3" for key layer index 2, in the active language.
std::wstring LayerName(int layer);
// The words of key texts in the active language.
KeyTextWords LocalKeyTextWords();

}  // namespace korvel::editor
