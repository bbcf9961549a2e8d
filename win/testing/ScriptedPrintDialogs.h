// Test helper: answers the Print dialog by script, as ScriptedPrompts.h does
// the other prompts.
#pragma once

#include <deque>
#include <vector>

#include "PrintDialog.h"

namespace korvel::win::testing {

// Installs itself as the Print dialog's handler for its lifetime. Each dialog
// takes the next scripted answer; one without an answer is cancelled.
class ScriptedPrintDialogs {
public:
    ScriptedPrintDialogs();
    ~ScriptedPrintDialogs();
    ScriptedPrintDialogs(const ScriptedPrintDialogs&) = delete;
    ScriptedPrintDialogs& operator=(const ScriptedPrintDialogs&) = delete;

    void Answer(PrintDialogAnswer answer) { answers_.push_back(std::move(answer)); }
    const std::vector<PrintDialogRequest>& Shown() const { return shown_; }

private:
    std::deque<PrintDialogAnswer> answers_;
    std::vector<PrintDialogRequest> shown_;
    PrintDialogHandler previous_;
};

}  // namespace korvel::win::testing
