// The transfer dialog's decisions, kept out of its window procedure: which
// controls show in which state, the percent of a progress position, the
// part mask of the Read and Write commands. Portable and plain.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "DeviceTransfer.h"
#include "MainWindowLogic.h"

namespace korvel::editor {

inline constexpr int kPartCount = 3;  // keyboard, MSR, keylock

enum class TransferState : int { Idle = 0, Running = 1, CancelRequested = 2, Finished = 3 };

struct PartSelection {
    std::array<bool, kPartCount> available{};
    std::array<bool, kPartCount> selected{};
    std::array<bool, kPartCount> done{};
};

struct PartControls {
    bool checkVisible = false;
    bool checkEnabled = false;
    bool iconVisible = false;
};

struct TransferControls {
    std::array<PartControls, kPartCount> parts{};
    bool progressVisible = false;  // the bar and the percent text
    bool startVisible = true;
    bool startEnabled = false;
    bool cancelVisible = true;
    bool okVisible = false;
    bool verifyEnabled = false;
    int promptId = 0;  // string to show as the prompt; 0: leave it
};

// Nothing is decided in the cancel-requested state: the controls stay as
// they are.
std::optional<TransferControls> PlanTransferControls(TransferState state, bool isRead, const PartSelection& parts);

// What the progress shows for one position. The stored upper bound is <= 0
// until a range has been set; positions are ignored then.
struct ProgressShown {
    int position = 0;
    int percent = 0;
};
std::optional<ProgressShown> ProgressFor(int position, int upper);
// The upper bound to keep for a range: one <= 0 becomes lower + 100.
int ProgressUpperFor(int lower, int upper);

// The parts that Read and Write transfer: every part with All Devices, else
// the part of the page on display; 0 (nothing to do) on any other page.
int TransferPartMask(bool allDevices, PageKind page);

// Whether a write that ended this way may have left the device with part of
// the image: it stopped (cancelled, failed) after the device was opened, or
// the device refused a closing step or holds other bytes than were sent.
bool WriteMayLeavePartialConfiguration(TransferOutcome outcome);

// What the status log keeps of a transfer that failed, as it keeps each part
// that went through: the part, the step the device refused and its answer.
struct TransferFailureLog {
    int part = -1;                     // the part under way; -1 when none was
    std::string_view step;             // in words; empty for the part's own transfer
    DeviceResult result = DR_SUCCESS;  // the device's answer; DR_SUCCESS when it gave none
    bool noFirmwareVersion = false;    // the device opened but named no version
    std::string firstDifference;       // a verify that found other bytes
};
// Nothing for a transfer that succeeded, and for one the user stopped or
// turned down: the log has no failure to tell then.
std::optional<TransferFailureLog> PlanTransferFailureLog(const TransferReport& report);

}  // namespace korvel::editor
