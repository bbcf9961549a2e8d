#pragma once
// The sequence of a device transfer, shared by the transfer dialog and
// korvelctl: open the device (three attempts), read its firmware version, run
// the chosen parts in the order keyboard, MSR, keylock, send the closing
// commands after a complete success, close, and on request read the written
// parts back to compare them. A transfer succeeds only when the device
// confirmed every step, the closing ones included.
#include <string>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "DeviceResult.h"
#include "KeyUnits.h"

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
    // The image's key-name language alone, which every part's write sends
    // first; the device cannot be asked which one it has.
    TASK_WRITE_LANGUAGE = 6,
};

constexpr int TransferTaskFor(int part, bool isRead) { return isRead ? part : part + TRANSFER_PART_COUNT; }

// The parts that the image's model has, as a part mask.
int AvailablePartMask(const CDevConfig& image);

// What one task gave: the channel's transfer and the library's answers to
// the transfer property set around it (the simulated device saves its state
// when the property is cleared).
struct TaskResult {
    bool transferred = false;
    DeviceResult propertyResult = DR_SUCCESS;  // the first refusal of the property, if any

    bool Succeeded() const { return transferred && propertyResult == DR_SUCCESS; }
};

// One task on the channel, with the library's transfer property set around
// it: the body of the transfer dialog's worker thread. A refused property
// start runs no transfer.
TaskResult RunTransferTask(CPOSDevice& channel, int task);

struct OpenOutcome {
    bool opened = false;
    DeviceResult lastResult = DR_SUCCESS;  // of the last Open attempt
    std::u16string firmwareVersion;        // formatted; empty when none came
};

// Up to three Open attempts, 300 ms apart, then the formatted firmware
// version; `opened` is false when every attempt failed or no version came.
OpenOutcome OpenDeviceForTransfer(CPOSDevice& channel, Clock& clock);

// What the caller of a transfer sees happen. Every call but RunTask comes on
// the thread that called RunDeviceTransfer.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    virtual void FirmwareVersionRead(std::u16string_view /*formattedVersion*/) {}
    // Before a write sends anything: false leaves the device as it is (the
    // user turned down writing to this device).
    virtual bool WriteToDevice(std::u16string_view /*formattedVersion*/) { return true; }
    // The part went through; after a read it is already in the image.
    virtual void PartDone(int /*part*/, bool /*isRead*/) {}
    // Every selected part went through; the closing commands follow, so the
    // transfer is not done yet.
    virtual void AllPartsDone() {}
    // The write is done and the written parts are being read back.
    virtual void VerifyStarted() {}
    // Runs one task; the dialog runs it on a worker thread and keeps its
    // messages flowing meanwhile. During a read the channel's image is a
    // scratch copy, so the worker never touches the caller's image.
    virtual TaskResult RunTask(CPOSDevice& channel, int task) { return RunTransferTask(channel, task); }
};

struct TransferRequest {
    bool isRead = false;
    int partMask = PART_MASK_ALL;
    // After a complete write, read the written parts back into a scratch
    // image and compare them with the image.
    bool verify = false;
    // The key units that a keyboard write erases, writes and verifies; the
    // caller knows the others to hold the image's keys already.
    KeyUnitMask keyUnits = ALL_KEY_UNITS;
    // A write that sends the image's key-name language (TASK_WRITE_LANGUAGE)
    // before its parts, for a write of no part that must still set it. Such
    // a write ends with the closing command only: the post-write commands
    // follow written memory.
    bool sendLanguage = false;
};

enum class TransferOutcome {
    Succeeded,
    OpenFailed,         // every Open attempt failed: OpenOutcome::lastResult says why
    NoFirmwareVersion,  // the device opened but gave no version text
    Declined,           // the observer turned the write down before anything was sent
    PartFailed,         // failedPart (-1: the language of sendLanguage), and failedStep / deviceResult when the library
                        // refused the property
    Cancelled,          // a part stopped because cancellation was requested
    ClosingFailed,      // every part went through, but the device refused a closing step
    VerifyFailed,       // the parts read back differ from the image: differences
};

// The step of a transfer that the device refused.
enum class TransferStep {
    None,
    Part,              // the channel's transfer of failedPart
    Language,          // the key-name language of sendLanguage
    TransferProperty,  // the library's transfer property around failedPart
    FinishSession,     // the closing command
    FinishWrite,       // the post-write commands
    Close,             // closing the library (the simulated device saves there)
};

// The step in words, for a message ("the post-write commands").
std::string_view TransferStepText(TransferStep step);

struct TransferReport {
    TransferOutcome outcome = TransferOutcome::Succeeded;
    OpenOutcome open;
    int failedPart = -1;
    TransferStep failedStep = TransferStep::None;
    DeviceResult deviceResult = DR_SUCCESS;  // of failedStep, when the library gave one
    // The failure came while the written parts were read back for the verify.
    bool duringVerify = false;
    // The written parts were read back and matched.
    bool verified = false;
    // VerifyFailed: the first differences in words (TransferVerify.h).
    std::vector<std::string> differences;
};

// The whole transfer of the request's parts on the channel's image. A read
// runs into a scratch copy of the image; each part that arrived whole is
// copied into the image before PartDone, so a failed or cancelled part
// leaves the image's part as it was. The device is closed on every path out.
TransferReport RunDeviceTransfer(CPOSDevice& channel, Clock& clock, const TransferRequest& request,
                                 TransferObserver& observer);

}  // namespace korvel
