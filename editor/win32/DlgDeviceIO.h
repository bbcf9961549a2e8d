// The transfer dialog of Read from device and Write to device: the user picks
// the parts, Start runs the transfer on a worker thread while this thread
// keeps dispatching (progress, repaint, Cancel), and the result is shown.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "CPOSDevice.h"
#include "DeviceIOLogic.h"
#include "DeviceTransfer.h"
#include "Dialog.h"
#include "ModelCatalogue.h"

namespace korvel {
class CDevConfig;
class Clock;
class DeviceLibrary;
class WindowProgressSink;
}  // namespace korvel

namespace korvel::editor {

class CDlgDeviceIO : public win::CDialogBase, private TransferObserver {
public:
    // `mainWindow` receives UM_TRANSFER_DONE and UM_SET_FW_VERSION; `partMask`
    // bit n selects part n. The image is transferred in place. `models` name
    // the keyboard a write would go to when its firmware names another model.
    CDlgDeviceIO(HWND mainWindow, CDevConfig* image, bool isRead, int partMask, DeviceLibrary& library, Clock& clock,
                 const std::vector<ModelInfo>& models = ModelCatalogue());
    ~CDlgDeviceIO() override;

    TransferState State() const { return state_; }
    const TransferReport& Report() const { return report_; }

    // "Verify after writing": on until the user turns it off, for the rest
    // of the session.
    static bool& VerifyAfterWriting();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    // Enter does nothing; Escape and the close box ask like Cancel.
    void OnOK() override {}
    void OnCancel() override { OnCancelCommand(); }
    void OnDestroy() override;

private:
    // TransferObserver, called on the worker thread.
    void FirmwareVersionRead(std::u16string_view formattedVersion) override;
    bool WriteToDevice(std::u16string_view formattedVersion) override;
    void PartDone(int part, bool isRead) override;
    TaskResult RunTask(CPOSDevice& channel, int task) override;

    void UpdateTransferControls();
    void ReadControls();
    void ShowPart(int part, bool checkVisible, bool checkEnabled, bool iconVisible) const;
    void SetPrompt(const std::wstring& text);
    void OnStart();
    void OnCancelCommand();
    // Runs the transfer on a worker thread and dispatches this thread's
    // messages until the worker has ended.
    bool RunTransferOnWorker();
    static DWORD WINAPI WorkerMain(void* dialog);
    void ShowOpenFailure() const;
    // Asks before a write to a keyboard whose firmware names another model;
    // true when the write may go on.
    bool ConfirmWriteTo(std::u16string_view formattedVersion) const;
    // The first differences the verify found, in a box of their own.
    void ShowVerifyFailure() const;
    void OnPartDone(int part);
    void OnProgressRange(int lower, int upper);
    void OnProgressPos(int position);
    int SelectedMask() const;

    HWND mainWindow_;
    CDevConfig* config_;
    const std::vector<ModelInfo>& models_;
    bool isRead_;
    Clock& clock_;
    CPOSDevice channel_;
    std::unique_ptr<WindowProgressSink> progress_;
    PartSelection parts_;
    TransferState state_ = TransferState::Idle;
    bool asking_ = false;
    int progressLower_ = 0;
    int progressUpper_ = 0;
    int shownPercent_ = -1;    // in the percent text
    TransferRequest request_;  // fixed at Start
    // Set by this thread when the user confirms the cancellation; the worker
    // starts no part after it.
    std::atomic<bool> cancelAnswered_{false};
    // Written by the worker, read here only after the worker has ended.
    TransferReport report_;
};

}  // namespace korvel::editor
