// How Korvel composes the texts of its message boxes, captions, version lines
// and status log. Portable: the window code only moves these into controls.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace korvel::editor {

// Shown in place of a string-table message that does not exist.
std::u16string MessageNotFoundText(int id);

// The message `id` (or its not-found text), a line break and the detail line;
// the break is there even when the detail line is empty.
std::u16string ComposeMessageText(const std::optional<std::u16string>& message, int id, std::u16string_view detailLine);

// Detail lines: "%s (Error Code: %d)" when a code is given (code != -1).
// A box by number alone shows no detail without a code; the main window's
// boxes show the bare detail then.
std::u16string MessageBoxByIdDetail(std::u16string_view detail, int code);
std::u16string ShowMessageDetail(std::u16string_view detail, int code);

// "<title>  Ver. <version>".
std::u16string BuildVersionText(std::u16string_view title, std::u16string_view version);
// "(QEMP Manager Ver. a.b.c.d)" from the four bytes the library reports, in
// buffer order.
std::u16string BuildLibraryVersionText(const std::array<std::uint8_t, 4>& version);

// Main window caption: "<name> - <title> <version>", or "<title> <version>"
// when there is no name. The name is the file name, else the model name of the
// current image (pass an empty one when there is no image).
std::u16string FormatCaption(std::u16string_view fileName, std::u16string_view modelName, std::u16string_view title,
                             std::u16string_view version);

// A status log line: a blank, "[%Y-%m-%d %H:%M:%S]", a blank and the text.
std::u16string FormatLogLine(const std::tm& localTime, std::u16string_view text);

// `pattern` with its first "%d"s replaced by `numbers`, in order. Nothing
// else of the pattern is read, so a translated text cannot make it misbehave
// (a "%s" or a surplus "%d" stays as it is).
std::u16string FormatWithNumbers(std::u16string_view pattern, std::initializer_list<int> numbers);

// "<text> (<name>)", the form of log lines that name a part or a file.
std::u16string WithNameInParentheses(std::u16string_view text, std::u16string_view name);

}  // namespace korvel::editor
