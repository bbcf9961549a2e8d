#include "DeviceIOLogic.h"

#include <algorithm>

#include "resource.h"

namespace korvel::editor {

std::optional<TransferControls> PlanTransferControls(TransferState state, bool isRead, const PartSelection& parts) {
    TransferControls controls;
    switch (state) {
    case TransferState::CancelRequested: return std::nullopt;
    case TransferState::Idle: {
        bool anySelected = false;
        for (int part = 0; part < kPartCount; ++part) {
            const auto k = static_cast<size_t>(part);
            // A selection left on an unavailable part does not count: if only part 0 is available
            // and only part 1 is selected, Start stays disabled.
            controls.parts[k] = {parts.available[k], parts.available[k], false};
            anySelected = anySelected || (parts.available[k] && parts.selected[k]);
        }
        controls.startEnabled = anySelected;
        controls.verifyEnabled = !isRead;
        controls.promptId = isRead ? IDS_START_READ_PROMPT : IDS_START_WRITE_PROMPT;
        return controls;
    }
    case TransferState::Running:
    case TransferState::Finished:
        for (int part = 0; part < kPartCount; ++part) {
            const auto k = static_cast<size_t>(part);
            // An unavailable part keeps its defaults, all hidden. For the others the done icon
            // takes the place of the check box, which is locked from the start of the transfer.
            if (!parts.available[k]) continue;
            const bool doneHere = parts.selected[k] && parts.done[k];
            controls.parts[k] = {!doneHere, false, doneHere};
        }
        controls.progressVisible = true;
        if (state == TransferState::Finished) {
            controls.startVisible = false;
            controls.cancelVisible = false;
            controls.okVisible = true;
        }
        return controls;
    }
    return std::nullopt;
}

std::optional<ProgressShown> ProgressFor(int position, int upper) {
    if (upper <= 0) return std::nullopt;
    if (position == -1) return ProgressShown{upper, 100};
    // The product is 64-bit because position * 100 would overflow an int above 21,474,836. Only
    // the percent is clamped: position 300 of 200 comes back as 300 with 100 percent.
    const long long percent = static_cast<long long>(position) * 100 / upper;
    return ProgressShown{position, static_cast<int>(std::clamp(percent, 0LL, 100LL))};
}

int ProgressUpperFor(int lower, int upper) { return upper <= 0 ? lower + 100 : upper; }

int TransferPartMask(bool allDevices, PageKind page) {
    if (allDevices) return 7;
    switch (page) {
    case PageKind::Keyboard: return 1;
    case PageKind::Msr: return 2;
    case PageKind::Keylock: return 4;
    default: return 0;
    }
}

bool WriteMayLeavePartialConfiguration(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::PartFailed:
    case TransferOutcome::Cancelled:
    case TransferOutcome::ClosingFailed:
    case TransferOutcome::VerifyFailed: return true;
    case TransferOutcome::Succeeded:
    case TransferOutcome::OpenFailed:
    case TransferOutcome::NoFirmwareVersion:
    case TransferOutcome::Declined: return false;
    }
    return false;
}

std::optional<TransferFailureLog> PlanTransferFailureLog(const TransferReport& report) {
    TransferFailureLog log;
    switch (report.outcome) {
    case TransferOutcome::Succeeded:
    case TransferOutcome::Declined:
    case TransferOutcome::Cancelled: return std::nullopt;
    case TransferOutcome::OpenFailed: log.result = report.open.lastResult; return log;
    case TransferOutcome::NoFirmwareVersion: log.noFirmwareVersion = true; return log;
    case TransferOutcome::VerifyFailed:
        if (!report.differences.empty()) log.firstDifference = report.differences.front();
        return log;
    case TransferOutcome::PartFailed:
    case TransferOutcome::ClosingFailed: break;
    }
    log.part = report.failedPart;
    if (report.failedStep != TransferStep::Part) log.step = TransferStepText(report.failedStep);
    log.result = report.deviceResult;
    return log;
}

}  // namespace korvel::editor
