// Test helpers: answer message boxes and file dialogs by script, run a hook on
// modal dialogs, and pump the messages a test has caused.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Prompts.h"

namespace korvel::win::testing {

// Installs itself as the message box handler for its lifetime. Each box takes
// the next scripted answer; a box without one is answered IDCANCEL and counted.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    void Answer(int button) { answers_.push_back(button); }
    const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
    int Unanswered() const { return unanswered_; }
    void Clear() { shown_.clear(); }

private:
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
    int unanswered_ = 0;
    MessageBoxHandler previous_;
};

// The same for file dialogs: each takes the next scripted path ("" cancels).
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void Answer(std::wstring path) { answers_.push_back(std::move(path)); }
    const std::vector<FileDialogRequest>& Shown() const { return shown_; }

private:
    std::deque<std::wstring> answers_;
    std::vector<FileDialogRequest> shown_;
    FileDialogHandler previous_;
};

// The same for popup menus: each takes the next scripted command (0: the user
// clicks beside the menu). What each menu offered is kept.
struct ShownMenuItem {
    UINT id = 0;  // 0 for a separator
    std::wstring text;
    bool enabled = true;
};
class ScriptedPopupMenus {
public:
    ScriptedPopupMenus();
    ~ScriptedPopupMenus();
    ScriptedPopupMenus(const ScriptedPopupMenus&) = delete;
    ScriptedPopupMenus& operator=(const ScriptedPopupMenus&) = delete;

    void Answer(int command) { answers_.push_back(command); }
    const std::vector<std::vector<ShownMenuItem>>& Shown() const { return shown_; }

private:
    std::deque<int> answers_;
    std::vector<std::vector<ShownMenuItem>> shown_;
    PopupMenuHandler previous_;
};

// Runs `hook` on every modal dialog while it lives.
class ScopedModalRunHook {
public:
    explicit ScopedModalRunHook(ModalRunHook hook) : previous_(SetModalRunHook(std::move(hook))) {}
    ~ScopedModalRunHook() { SetModalRunHook(std::move(previous_)); }
    ScopedModalRunHook(const ScopedModalRunHook&) = delete;
    ScopedModalRunHook& operator=(const ScopedModalRunHook&) = delete;

private:
    ModalRunHook previous_;
};

// Dispatches every message waiting in this thread's queue (posted messages
// and the ones they cause), at most `limit` of them.
void PumpMessages(int limit = 10000);

}  // namespace korvel::win::testing

namespace korvel::win::testing {

// Under Wine without a window manager, hiding a top-level window waits two
// seconds for the manager's answer. Test binaries call this before their first
// window so that Wine leaves their windows unmanaged. Harmless on Windows.
void PrepareTestDisplay();

}  // namespace korvel::win::testing
