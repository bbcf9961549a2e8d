#include "ScriptedPrintDialogs.h"

#include <utility>

namespace korvel::win::testing {

ScriptedPrintDialogs::ScriptedPrintDialogs()
    : previous_(SetPrintDialogHandler([this](const PrintDialogRequest& request) {
          shown_.push_back(request);
          if (answers_.empty()) return PrintDialogAnswer{};
          PrintDialogAnswer answer = std::move(answers_.front());
          answers_.pop_front();
          return answer;
      })) {}

ScriptedPrintDialogs::~ScriptedPrintDialogs() { SetPrintDialogHandler(std::move(previous_)); }

}  // namespace korvel::win::testing
