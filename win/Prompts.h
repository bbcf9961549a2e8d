// Every message box, file dialog and modal run of the programs goes through
// one of these functions. The defaults show the real thing; GUI tests replace
// them to answer by script.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvel::win {

class CDialogBase;

struct MessageBoxRequest {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT style = MB_OK;
};
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a message box (or asks the installed handler) and returns the button.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
// Installs `handler` (an empty function restores the real box); returns the
// previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

enum class FileDialogKind { Open, Save };
struct FileDialogRequest {
    HWND owner = nullptr;
    FileDialogKind kind = FileDialogKind::Open;
    std::wstring title;
    std::wstring initialName;
    // Where the dialog opens when `initialName` names no folder; empty: the system's choice.
    std::wstring initialFolder;
    // Pairs of display text and pattern, e.g. {"All Files (*.*)", "*.*"}.
    std::vector<std::pair<std::wstring, std::wstring>> filters;
    // Appended by the dialog to a name typed without extension (no dot); empty: none.
    std::wstring defaultExtension;
};
using FileDialogHandler = std::function<std::wstring(const FileDialogRequest&)>;

// The chosen path, or an empty text when the user cancels.
std::wstring ShowFileDialog(const FileDialogRequest& request);
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// A popup menu shown with TPM_RETURNCMD: the chosen command, 0 when none.
struct PopupMenuRequest {
    HMENU menu = nullptr;
    UINT flags = 0;
    int x = 0;  // screen coordinates
    int y = 0;
    HWND owner = nullptr;
};
using PopupMenuHandler = std::function<int(const PopupMenuRequest&)>;

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);

// Called with every modal dialog once its window is initialised and shown,
// before its loop runs. A test's hook drives the dialog by messages; if it ends
// the dialog, the loop does not run at all.
using ModalRunHook = std::function<void(CDialogBase&)>;
ModalRunHook SetModalRunHook(ModalRunHook hook);
void RunModalHook(CDialogBase& dialog);

}  // namespace korvel::win
