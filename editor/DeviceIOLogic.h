// The transfer dialog's decisions, kept out of its window procedure: which
// controls show in which state, the percent of a progress position, the
// part mask of the Read and Write commands. Portable and plain.
#pragma once

#include <array>
#include <optional>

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

}  // namespace korvel::editor
