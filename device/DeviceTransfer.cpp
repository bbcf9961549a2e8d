#include "DeviceTransfer.h"

#include "CPOSDevice.h"
#include "DevConfig.h"
#include "ImageParts.h"
#include "TransferVerify.h"

namespace korvel {

namespace {

constexpr int OPEN_ATTEMPTS = 3;
constexpr std::chrono::milliseconds WAIT_BETWEEN_OPEN_ATTEMPTS{300};
constexpr int PROPERTY_TRANSFER = 1;

bool RunChannelTask(CPOSDevice& channel, int task) {
    switch (task) {
    case TASK_READ_KEYBOARD: return channel.ReadKeyboard();
    case TASK_READ_MSR: return channel.ReadMsr();
    case TASK_READ_KEYLOCK: return channel.ReadKeylock();
    case TASK_WRITE_KEYBOARD: return channel.WriteKeyboard();
    case TASK_WRITE_MSR:
        return channel.config && channel.config->Data().msrLayout == MSR_LAYOUT_1 ? channel.WriteMsrLayout1()
                                                                                  : channel.WriteMsrLayout2();
    case TASK_WRITE_KEYLOCK: return channel.WriteKeylock();
    case TASK_WRITE_LANGUAGE:
        return channel.config && channel.SetKeyboardLanguage(channel.config->Data().keyNameLanguage) == DR_SUCCESS;
    default: return false;
    }
}

// Points the channel at another image for a while and back on every path out.
class AttachedImage {
public:
    // The old pointer is saved before the body replaces it, so guards can nest: in a verify, the
    // session's scratch gives way to the read-back image, and that to the caller's image.
    AttachedImage(CPOSDevice& channel, CDevConfig& image) : channel_(channel), previous_(channel.config) {
        channel_.config = &image;
    }
    ~AttachedImage() { channel_.config = previous_; }
    AttachedImage(const AttachedImage&) = delete;
    AttachedImage& operator=(const AttachedImage&) = delete;

private:
    CPOSDevice& channel_;
    CDevConfig* previous_;
};

// The read-back of a verify: the caller's worker runs the tasks, but the parts
// are not the caller's news.
class VerifyReadObserver final : public TransferObserver {
public:
    explicit VerifyReadObserver(TransferObserver& caller) : caller_(caller) {}
    // Only this call is forwarded. The others fall to the base class's empty defaults, so the
    // caller gets no second PartDone or AllPartsDone.
    TaskResult RunTask(CPOSDevice& channel, int task) override { return caller_.RunTask(channel, task); }

private:
    TransferObserver& caller_;
};

// Limits the channel's keyboard transfers to some key units for a while.
class LimitedKeyUnits {
public:
    LimitedKeyUnits(CPOSDevice& channel, KeyUnitMask units) : channel_(channel), previous_(channel.keyUnits) {
        channel_.keyUnits = units;
    }
    ~LimitedKeyUnits() { channel_.keyUnits = previous_; }
    LimitedKeyUnits(const LimitedKeyUnits&) = delete;
    LimitedKeyUnits& operator=(const LimitedKeyUnits&) = delete;

private:
    CPOSDevice& channel_;
    KeyUnitMask previous_;
};

void CloseAfterFailure(CPOSDevice& channel) {
    channel.Close();  // the transfer has failed already; this result adds nothing
}

// The closing commands and Close; the first refusal fails the transfer. The
// post-write commands follow a write of memory, not the language alone.
void FinishTransfer(CPOSDevice& channel, bool wroteMemory, TransferReport& report) {
    DeviceResult result = channel.FinishSession(channel.config->Data().msrLayout);
    TransferStep step = TransferStep::FinishSession;
    if (result == DR_SUCCESS && wroteMemory) {
        result = channel.FinishWrite();
        step = TransferStep::FinishWrite;
    }
    const DeviceResult closed = channel.Close();
    if (result == DR_SUCCESS && closed != DR_SUCCESS) {
        result = closed;
        step = TransferStep::Close;
    }
    if (result == DR_SUCCESS) return;
    report.outcome = TransferOutcome::ClosingFailed;
    report.failedStep = step;
    report.deviceResult = result;
}

// Fills in the failure of a task that did not go through.
void TaskFailed(const CPOSDevice& channel, const TaskResult& task, int part, TransferReport& report) {
    report.outcome = channel.cancelRequested ? TransferOutcome::Cancelled : TransferOutcome::PartFailed;
    report.failedPart = part;
    report.failedStep = task.propertyResult != DR_SUCCESS ? TransferStep::TransferProperty
                        : part < 0                        ? TransferStep::Language
                                                          : TransferStep::Part;
    report.deviceResult = task.propertyResult;
}

// One session of the device: open, the parts, the closing steps. A read
// fills a scratch copy of the image and commits each complete part.
TransferReport RunSession(CPOSDevice& channel, Clock& clock, bool isRead, int partMask, bool sendLanguage,
                          TransferObserver& observer) {
    TransferReport report;
    report.open = OpenDeviceForTransfer(channel, clock);
    if (!report.open.opened) {
        report.outcome =
            report.open.lastResult == DR_SUCCESS ? TransferOutcome::NoFirmwareVersion : TransferOutcome::OpenFailed;
        CloseAfterFailure(channel);
        return report;
    }
    observer.FirmwareVersionRead(report.open.firmwareVersion);
    if (!isRead && !observer.WriteToDevice(report.open.firmwareVersion)) {
        report.outcome = TransferOutcome::Declined;
        CloseAfterFailure(channel);
        return report;
    }
    if (!isRead && sendLanguage) {
        if (const TaskResult task = observer.RunTask(channel, TASK_WRITE_LANGUAGE); !task.Succeeded()) {
            TaskFailed(channel, task, -1, report);
            CloseAfterFailure(channel);
            return report;
        }
    }
    CDevConfig& image = *channel.config;
    CDevConfig scratch(image.Data());
    scratch.modified = image.modified;
    for (int part = PART_KEYBOARD; part < TRANSFER_PART_COUNT; ++part) {
        if ((partMask & (1 << part)) == 0) continue;
        TaskResult task;
        {
            AttachedImage attached(channel, isRead ? scratch : image);
            task = observer.RunTask(channel, TransferTaskFor(part, isRead));
        }
        if (!task.Succeeded()) {
            TaskFailed(channel, task, part, report);
            CloseAfterFailure(channel);
            return report;
        }
        if (isRead) CopyImagePart(image, scratch, part);
        observer.PartDone(part, isRead);
    }
    observer.AllPartsDone();
    FinishTransfer(channel, !isRead && partMask != 0, report);
    return report;
}

// Reads the written parts back into a scratch image and compares.
void VerifyWrite(CPOSDevice& channel, Clock& clock, int partMask, TransferObserver& observer, TransferReport& report) {
    observer.VerifyStarted();
    CDevConfig& image = *channel.config;
    CDevConfig readBack(image.Data());
    VerifyReadObserver verifyObserver(observer);
    TransferReport read;
    {
        AttachedImage attached(channel, readBack);
        read = RunSession(channel, clock, true, partMask, false, verifyObserver);
    }
    if (read.outcome != TransferOutcome::Succeeded) {
        read.open = report.open;  // the session the caller saw open
        read.duringVerify = true;
        report = std::move(read);
        return;
    }
    report.differences = CompareTransferredParts(image, readBack, partMask, channel.keyUnits);
    report.verified = report.differences.empty();
    if (!report.verified) report.outcome = TransferOutcome::VerifyFailed;
}

}  // namespace

int AvailablePartMask(const CDevConfig& image) {
    const std::uint8_t functions = image.Data().functions;
    // The image's function bits are mapped to part bits one at a time: keyboard and keylock
    // without MSR give 1 \| 4 = 5.
    return ((functions & FN_KEYBOARD) ? 1 << PART_KEYBOARD : 0) | ((functions & FN_MSR) ? 1 << PART_MSR : 0) |
           ((functions & FN_KEYLOCK) ? 1 << PART_KEYLOCK : 0);
}

TaskResult RunTransferTask(CPOSDevice& channel, int task) {
    TaskResult result;
    result.propertyResult = channel.Library().PropertySet(PROPERTY_TRANSFER, 1);
    if (result.propertyResult != DR_SUCCESS) return result;
    result.transferred = RunChannelTask(channel, task);
    // Cleared even when the transfer failed. The start's result is known to be DR_SUCCESS by now,
    // so overwriting it loses nothing, and a refused clear fails the task although the data went
    // through.
    result.propertyResult = channel.Library().PropertySet(PROPERTY_TRANSFER, 0);
    return result;
}

OpenOutcome OpenDeviceForTransfer(CPOSDevice& channel, Clock& clock) {
    OpenOutcome outcome;
    // The error code makes RunSession report OpenFailed and return before it dereferences the
    // image pointer.
    if (channel.config == nullptr) {
        outcome.lastResult = DR_INVALID_DATA;
        return outcome;
    }
    for (int attempt = 1; attempt <= OPEN_ATTEMPTS; ++attempt) {
        outcome.lastResult = channel.Open();
        if (outcome.lastResult == DR_SUCCESS) break;
        // There is no wait after the last attempt, so three failures cost two waits, 600 ms in
        // all.
        if (attempt < OPEN_ATTEMPTS) clock.SleepFor(WAIT_BETWEEN_OPEN_ATTEMPTS);
    }
    if (outcome.lastResult != DR_SUCCESS) return outcome;
    std::u16string version = channel.GetFirmwareVersion();
    CPOSDevice::FormatFirmwareVersion(version);
    outcome.firmwareVersion = std::move(version);
    outcome.opened = !outcome.firmwareVersion.empty();
    return outcome;
}

std::string_view TransferStepText(TransferStep step) {
    switch (step) {
    case TransferStep::Part: return "the transfer";
    case TransferStep::Language: return "the key-name language";
    case TransferStep::TransferProperty: return "the transfer property";
    case TransferStep::FinishSession: return "the closing command";
    case TransferStep::FinishWrite: return "the post-write commands";
    case TransferStep::Close: return "closing the device";
    case TransferStep::None: break;
    }
    return {};
}

TransferReport RunDeviceTransfer(CPOSDevice& channel, Clock& clock, const TransferRequest& request,
                                 TransferObserver& observer) {
    const LimitedKeyUnits limited(channel, request.keyUnits);
    TransferReport report =
        RunSession(channel, clock, request.isRead, request.partMask, request.sendLanguage, observer);
    if (report.outcome == TransferOutcome::Succeeded && request.verify && !request.isRead) {
        VerifyWrite(channel, clock, request.partMask, observer, report);
    }
    return report;
}

}  // namespace korvel
