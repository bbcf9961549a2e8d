/*
 * Replaces the real prompts in tests with queued answers. Each constructor installs a lambda that
 * records the request and takes the front answer, and each destructor puts the previous handler
 * back. The lambdas hold the address of their object, so nested objects of one kind must be
 * destroyed in reverse order of creation. The remaining functions pump the message queue and set
 * up the display under Wine.
 */
#include "ScriptedPrompts.h"

#include <iterator>

namespace korvel::win::testing {

// previous_ is declared last, so the queue and the records the lambda uses exist before the
// handler is installed.
ScriptedMessageBoxes::ScriptedMessageBoxes()
    : previous_(SetMessageBoxHandler([this](const MessageBoxRequest& request) {
          shown_.push_back(request);
          if (answers_.empty()) {
              ++unanswered_;
              return IDCANCEL;
          }
          const int answer = answers_.front();
          answers_.pop_front();
          return answer;
      })) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler(std::move(previous_)); }

ScriptedFileDialogs::ScriptedFileDialogs()
    : previous_(SetFileDialogHandler([this](const FileDialogRequest& request) {
          shown_.push_back(request);
          // An empty path is what a cancelled dialog returns, so running out of answers acts as a
          // cancel.
          if (answers_.empty()) return std::wstring();
          std::wstring answer = answers_.front();
          answers_.pop_front();
          return answer;
      })) {}

ScriptedFileDialogs::~ScriptedFileDialogs() { SetFileDialogHandler(std::move(previous_)); }

namespace {

std::vector<ShownMenuItem> MenuItems(HMENU menu) {
    std::vector<ShownMenuItem> items;
    // For an invalid menu the count is -1, so the loop does not run and the list stays empty.
    for (int position = 0; position < ::GetMenuItemCount(menu); ++position) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING | MIIM_FTYPE;
        info.dwTypeData = text;
        // The call overwrites cch with the text length, so it must be set anew for each item.
        info.cch = static_cast<UINT>(std::size(text));
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
        const bool separator = (info.fType & MFT_SEPARATOR) != 0;
        items.push_back({separator ? 0 : info.wID, text, (info.fState & MFS_GRAYED) == 0});
    }
    return items;
}

}  // namespace

ScriptedPopupMenus::ScriptedPopupMenus()
    : previous_(SetPopupMenuHandler([this](const PopupMenuRequest& request) {
          // Copies the items now, since the caller may change or destroy the menu after the
          // prompt.
          shown_.push_back(MenuItems(request.menu));
          if (answers_.empty()) return 0;
          const int answer = answers_.front();
          answers_.pop_front();
          return answer;
      })) {}

ScriptedPopupMenus::~ScriptedPopupMenus() { SetPopupMenuHandler(std::move(previous_)); }

void PumpMessages(int limit) {
    MSG msg;
    // The limit ends the loop even when handlers keep posting new messages.
    for (int i = 0; i < limit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

}  // namespace korvel::win::testing

namespace korvel::win::testing {

void PrepareTestDisplay() {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", REG_SZ, L"N", 2 * sizeof(wchar_t));
}

}  // namespace korvel::win::testing
