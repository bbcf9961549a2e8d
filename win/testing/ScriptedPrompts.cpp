#include "ScriptedPrompts.h"

namespace korvel::win::testing {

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
          if (answers_.empty()) return std::wstring();
          std::wstring answer = answers_.front();
          answers_.pop_front();
          return answer;
      })) {}

ScriptedFileDialogs::~ScriptedFileDialogs() { SetFileDialogHandler(std::move(previous_)); }

void PumpMessages(int limit) {
    MSG msg;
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
