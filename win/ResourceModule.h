// The module that resources come from: the program itself, or a language
// library that replaces its texts, dialogs and pictures.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace korvel::win {

// The executable's own module.
HMODULE ProgramModule();

// Icon `id` of the program's own module, `size` pixels square; shared, so
// never destroyed.
HICON LoadProgramIcon(int id, int size);

// The module whose string table is in force: the language library when one is
// active, else the program.
HMODULE ResourceModule();

// Makes `module` the resource source (nullptr returns to the program's own).
void SetResourceModule(HMODULE module);

// The module to take a dialog, bitmap or picture from: the active module when
// it has the resource, else the program (a language library may carry less).
HMODULE FindResourceModule(LPCWSTR name, LPCWSTR type);

// String `id` of the active module's string table. A number without a string
// gives nullopt; a string that is present but empty (stored as "\0", since
// the table format cannot hold a zero-length entry) gives "".
std::optional<std::wstring> LoadResString(UINT id, HMODULE module);
std::optional<std::wstring> LoadResString(UINT id);

// The string, or an empty text when it is missing.
std::wstring LoadStringOrEmpty(UINT id);

// A string that language libraries made before it existed may lack: the
// active module's, else the program's own (English) text.
std::wstring LoadStringOrProgramText(UINT id);

}  // namespace korvel::win
