#include "DeviceTransfer.h"

#include "CPOSDevice.h"
#include "DevConfig.h"

namespace korvel {

namespace {

constexpr int OPEN_ATTEMPTS = 3;
constexpr std::chrono::milliseconds WAIT_BETWEEN_OPEN_ATTEMPTS{300};
constexpr int PROPERTY_TRANSFER = 1;

}  // namespace

int AvailablePartMask(const CDevConfig& image) {
    const std::uint8_t functions = image.Data().functions;
    return ((functions & FN_KEYBOARD) ? 1 << PART_KEYBOARD : 0) | ((functions & FN_MSR) ? 1 << PART_MSR : 0) |
           ((functions & FN_KEYLOCK) ? 1 << PART_KEYLOCK : 0);
}

bool RunTransferTask(CPOSDevice& channel, int task) {
    channel.Library().PropertySet(PROPERTY_TRANSFER, 1);
    bool result = false;
    switch (task) {
    case TASK_READ_KEYBOARD: result = channel.ReadKeyboard(); break;
    case TASK_READ_MSR: result = channel.ReadMsr(); break;
    case TASK_READ_KEYLOCK: result = channel.ReadKeylock(); break;
    case TASK_WRITE_KEYBOARD: result = channel.WriteKeyboard(); break;
    case TASK_WRITE_MSR:
        result = channel.config && channel.config->Data().msrLayout == MSR_LAYOUT_1 ? channel.WriteMsrLayout1()
                                                                                   : channel.WriteMsrLayout2();
        break;
    case TASK_WRITE_KEYLOCK: result = channel.WriteKeylock(); break;
    default: break;
    }
    channel.Library().PropertySet(PROPERTY_TRANSFER, 0);
    return result;
}

OpenOutcome OpenDeviceForTransfer(CPOSDevice& channel, Clock& clock) {
    OpenOutcome outcome;
    if (channel.config == nullptr) {
        outcome.lastResult = DR_INVALID_DATA;
        return outcome;
    }
    for (int attempt = 1; attempt <= OPEN_ATTEMPTS; ++attempt) {
        outcome.lastResult = channel.Open();
        if (outcome.lastResult == DR_SUCCESS) break;
        if (attempt < OPEN_ATTEMPTS) clock.SleepFor(WAIT_BETWEEN_OPEN_ATTEMPTS);
    }
    if (outcome.lastResult != DR_SUCCESS) return outcome;
    std::u16string version = channel.GetFirmwareVersion();
    CPOSDevice::FormatFirmwareVersion(version);
    outcome.firmwareVersion = std::move(version);
    outcome.opened = !outcome.firmwareVersion.empty();
    return outcome;
}

TransferReport RunDeviceTransfer(CPOSDevice& channel, Clock& clock, bool isRead, int partMask,
                                 TransferObserver& observer) {
    TransferReport report;
    report.open = OpenDeviceForTransfer(channel, clock);
    if (!report.open.opened) {
        report.outcome = report.open.lastResult == DR_SUCCESS ? TransferOutcome::NoFirmwareVersion
                                                               : TransferOutcome::OpenFailed;
        channel.Close();
        return report;
    }
    observer.FirmwareVersionRead(report.open.firmwareVersion);
    for (int part = PART_KEYBOARD; part < TRANSFER_PART_COUNT; ++part) {
        if ((partMask & (1 << part)) == 0) continue;
        if (!observer.RunTask(channel, TransferTaskFor(part, isRead))) {
            report.outcome = channel.cancelRequested ? TransferOutcome::Cancelled : TransferOutcome::PartFailed;
            report.failedPart = part;
            channel.Close();
            return report;
        }
        observer.PartDone(part, isRead);
    }
    observer.AllPartsDone();
    channel.FinishSession(channel.config->Data().msrLayout);
    if (!isRead) channel.FinishWrite();
    channel.Close();
    return report;
}

}  // namespace korvel
