#include "Prompts.h"

#include <commdlg.h>

#include <algorithm>

namespace korvel::win {

namespace {

MessageBoxHandler& CurrentMessageBoxHandler() {
    static MessageBoxHandler handler;
    return handler;
}

FileDialogHandler& CurrentFileDialogHandler() {
    static FileDialogHandler handler;
    return handler;
}

PopupMenuHandler& CurrentPopupMenuHandler() {
    static PopupMenuHandler handler;
    return handler;
}

ModalRunHook& CurrentModalRunHook() {
    static ModalRunHook hook;
    return hook;
}

std::wstring RunCommonFileDialog(const FileDialogRequest& request) {
    std::wstring filter;
    for (const auto& [text, pattern] : request.filters) {
        filter += text;
        filter.push_back(L'\0');
        filter += pattern;
        filter.push_back(L'\0');
    }
    filter.push_back(L'\0');
    std::wstring path = request.initialName;
    path.resize(std::max<size_t>(path.size() + 1, MAX_PATH * 4), L'\0');

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = path.data();
    ofn.nMaxFile = static_cast<DWORD>(path.size());
    ofn.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
    ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    ofn.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
    BOOL chosen;
    if (request.kind == FileDialogKind::Open) {
        ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
        chosen = ::GetOpenFileNameW(&ofn);
    } else {
        ofn.Flags |= OFN_OVERWRITEPROMPT;
        chosen = ::GetSaveFileNameW(&ofn);
    }
    if (!chosen) return {};
    path.resize(wcsnlen(path.c_str(), path.size()));
    return path;
}

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
    // The handler runs in place, not from a copy as in RunModalHook, so it must not replace itself
    // during the call.
    if (const auto& handler = CurrentMessageBoxHandler()) {
        return handler(MessageBoxRequest{owner, text, caption, style});
    }
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(CurrentMessageBoxHandler(), std::move(handler));
}

std::wstring ShowFileDialog(const FileDialogRequest& request) {
    if (const auto& handler = CurrentFileDialogHandler()) return handler(request);
    return RunCommonFileDialog(request);
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    return std::exchange(CurrentFileDialogHandler(), std::move(handler));
}

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (const auto& handler = CurrentPopupMenuHandler()) return handler(PopupMenuRequest{menu, flags, x, y, owner});
    // TPM_RETURNCMD turns the result from a success flag into the chosen command. A handler gets
    // the flags as the caller passed them, without this addition.
    return static_cast<int>(::TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y, 0, owner, nullptr));
}

PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler) {
    return std::exchange(CurrentPopupMenuHandler(), std::move(handler));
}

ModalRunHook SetModalRunHook(ModalRunHook hook) { return std::exchange(CurrentModalRunHook(), std::move(hook)); }

void RunModalHook(CDialogBase& dialog) {
    // A copy, so that a hook may replace itself while it runs.
    if (ModalRunHook hook = CurrentModalRunHook()) hook(dialog);
}

}  // namespace korvel::win
