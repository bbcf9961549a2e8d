#pragma once
// The sequence of a device transfer, shared by the transfer dialog and
// korvelctl: open the device (three attempts), read its firmware version, run
// the chosen parts in the order keyboard, MSR, keylock, send the closing
// commands after a complete success, and close.
#include <string>
#include <string_view>

#include "Clock.h"
#include "DeviceResult.h"

namespace korvel {

class CDevConfig;
class CPOSDevice;

enum TransferPart : int { PART_KEYBOARD = 0, PART_MSR = 1, PART_KEYLOCK = 2 };
inline constexpr int TRANSFER_PART_COUNT = 3;
inline constexpr int PART_MASK_ALL = 7;  // bit n selects part n

// Task k reads part k; task k + 3 writes it.
enum TransferTask : int {
    TASK_READ_KEYBOARD = 0,
    TASK_READ_MSR = 1,
    TASK_READ_KEYLOCK = 2,
    TASK_WRITE_KEYBOARD = 3,
    TASK_WRITE_MSR = 4,
    TASK_WRITE_KEYLOCK = 5,
};

constexpr int TransferTaskFor(int part, bool isRead) { return isRead ? part : part + TRANSFER_PART_COUNT; }

// The parts that the image's model has, as a part mask.
int AvailablePartMask(const CDevConfig& image);

// One task on the channel, with the library's transfer property set around
// it: the body of the transfer dialog's worker thread.
bool RunTransferTask(CPOSDevice& channel, int task);

struct OpenOutcome {
    bool opened = false;
    DeviceResult lastResult = DR_SUCCESS;  // of the last Open attempt
    std::u16string firmwareVersion;        // formatted; empty when none came
};

// Up to three Open attempts, 300 ms apart, then the formatted firmware
// version; `opened` is false when every attempt failed or no version came.
OpenOutcome OpenDeviceForTransfer(CPOSDevice& channel, Clock& clock);

// What the caller of a transfer sees happen.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    virtual void FirmwareVersionRead(std::u16string_view /*formattedVersion*/) {}
    virtual void PartDone(int /*part*/, bool /*isRead*/) {}
    // Every selected part is done; the closing commands follow.
    virtual void AllPartsDone() {}
    // Runs one task; the dialog runs it on a worker thread and keeps its
    // messages flowing meanwhile.
    virtual bool RunTask(CPOSDevice& channel, int task) { return RunTransferTask(channel, task); }
};

enum class TransferOutcome {
    Succeeded,
    OpenFailed,         // every Open attempt failed: OpenOutcome::lastResult says why
    NoFirmwareVersion,  // the device opened but gave no version text
    PartFailed,
    Cancelled,          // a part stopped because cancellation was requested
};

struct TransferReport {
    TransferOutcome outcome = TransferOutcome::Succeeded;
    OpenOutcome open;
    int failedPart = -1;
};

// The whole transfer of the parts in `partMask`. The device is closed on every
// path out.
TransferReport RunDeviceTransfer(CPOSDevice& channel, Clock& clock, bool isRead, int partMask,
                                 TransferObserver& observer);

}  // namespace korvel
