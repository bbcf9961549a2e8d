#include "DlgDeviceIO.h"

#include <commctrl.h>

#include <cwchar>

#include "Controls.h"
#include "DevConfig.h"
#include "DeviceMessages.h"
#include "DeviceWindowMessages.h"
#include "LibraryVersion.h"
#include "Localize.h"
#include "Messages.h"
#include "OtherModelQuestion.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "WindowProgressSink.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// The library's session check that every device dialog makes when it is built.
constexpr int kProbeDeviceCode = 0x2101;

struct PartControlIds {
    int check;
    int icon;
    int label;
};
// Indexed by part number, the same number that is the bit position in a part mask: row 1, the MSR
// controls, goes with bit value 2. A new part needs its row at the matching place.
constexpr std::array<PartControlIds, kPartCount> kPartControls = {{
    {IDC_KEYBOARD_PART, IDC_KEYBOARD_DONE_ICON, IDC_KEYBOARD_PART_LABEL},
    {IDC_MSR_PART, IDC_MSR_DONE_ICON, IDC_MSR_PART_LABEL},
    {IDC_KEYLOCK_PART, IDC_KEYLOCK_DONE_ICON, IDC_KEYLOCK_PART_LABEL},
}};

// Converts in two passes, one to learn the length and one to fill. The byte count is passed
// explicitly, so the length includes no terminator and the view need not end in one.
std::wstring WideFromUtf8(std::string_view text) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The channel's texts from the active resources, its own English ones where
// the resources lack a number.
std::u16string ActiveResourceText(int messageId) {
    if (const auto text = win::LoadResString(static_cast<UINT>(messageId))) return ToU16(*text);
    return std::u16string(DefaultDeviceMessageText(messageId));
}

}  // namespace

// Hands out a reference to one flag that outlives each dialog, so what ReadControls stores in one
// dialog is what the next one starts with.
bool& CDlgDeviceIO::VerifyAfterWriting() {
    static bool verify = true;
    return verify;
}

CDlgDeviceIO::CDlgDeviceIO(HWND mainWindow, CDevConfig* image, bool isRead, int partMask, DeviceLibrary& library,
                           Clock& clock, const std::vector<ModelInfo>& models)
    : win::CDialogBase(IDD_DEVICE_IO),
      mainWindow_(mainWindow),
      config_(image),
      models_(models),
      isRead_(isRead),
      clock_(clock),
      channel_(library, clock, ActiveResourceText) {
    library.Init(DEVICE_TYPE_USB, kProbeDeviceCode);
    library.Unload(DEVICE_TYPE_USB, 0);
    // Bit n stands for part n: a mask of 5 selects parts 0 and 2. Without an image no part is
    // available, and a selected but unavailable part is dropped later, in OnInitDialog.
    const int available = image != nullptr ? AvailablePartMask(*image) : 0;
    for (int part = 0; part < kPartCount; ++part) {
        const auto k = static_cast<size_t>(part);
        parts_.available[k] = (available & (1 << part)) != 0;
        parts_.selected[k] = (partMask & (1 << part)) != 0;
    }
}

// Defined here because the header only declares WindowProgressSink, and unique_ptr needs the
// complete type to delete it.
CDlgDeviceIO::~CDlgDeviceIO() = default;

BOOL CDlgDeviceIO::OnInitDialog() {
    for (int part = 0; part < kPartCount; ++part) {
        win::CButton(Item(kPartControls[static_cast<size_t>(part)].check))
            .SetCheck(parts_.selected[static_cast<size_t>(part)]);
    }
    win::CButton verify(Item(IDC_VERIFY_AFTER_WRITE));
    verify.SetCheck(VerifyAfterWriting());
    verify.Show(!isRead_);

    progress_ = std::make_unique<WindowProgressSink>(hwnd_);
    channel_.Attach(config_);
    channel_.progressWindow = progress_.get();
    SetText(WithSimulatedMark(
        win::LoadStringOrProgramText(isRead_ ? IDS_READ_FROM_DEVICE_TITLE : IDS_WRITE_TO_DEVICE_TITLE),
        &channel_.Library()));
    for (int part = 0; part < kPartCount; ++part) {
        const auto k = static_cast<size_t>(part);
        if (parts_.available[k]) continue;
        parts_.selected[k] = false;
        win::CButton(Item(kPartControls[k].check)).SetCheck(false);
        for (int id : {kPartControls[k].check, kPartControls[k].icon, kPartControls[k].label}) {
            win::CWindow control(Item(id));
            control.Show(false);
            control.Enable(false);
        }
    }
    SetItemText(IDC_PERCENT, L"");
    UpdateTransferControls();
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

void CDlgDeviceIO::OnDestroy() {
    // The sink must not send to a window that is gone.
    channel_.progressWindow = nullptr;
}

// ---- Controls -------------------------------------------------------------------

void CDlgDeviceIO::ReadControls() {
    for (int part = 0; part < kPartCount; ++part) {
        const auto k = static_cast<size_t>(part);
        parts_.selected[k] = parts_.available[k] && win::CButton(Item(kPartControls[k].check)).IsChecked();
    }
    if (!isRead_) VerifyAfterWriting() = win::CButton(Item(IDC_VERIFY_AFTER_WRITE)).IsChecked();
}

void CDlgDeviceIO::ShowPart(int part, bool checkVisible, bool checkEnabled, bool iconVisible) const {
    const PartControlIds& ids = kPartControls[static_cast<size_t>(part)];
    win::CWindow check(Item(ids.check));
    check.Show(checkVisible);
    check.Enable(checkEnabled);
    ShowItem(ids.icon, iconVisible);
}

void CDlgDeviceIO::SetPrompt(const std::wstring& text) {
    SetItemText(IDC_TRANSFER_PROMPT, text);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void CDlgDeviceIO::UpdateTransferControls() {
    ReadControls();
    const std::optional<TransferControls> plan = PlanTransferControls(state_, isRead_, parts_);
    if (plan) {
        for (int part = 0; part < kPartCount; ++part) {
            if (!parts_.available[static_cast<size_t>(part)]) continue;
            const PartControls& shown = plan->parts[static_cast<size_t>(part)];
            ShowPart(part, shown.checkVisible, shown.checkEnabled, shown.iconVisible);
        }
        ShowItem(IDC_PROGRESS, plan->progressVisible);
        ShowItem(IDC_PERCENT, plan->progressVisible);
        win::CWindow start(Item(IDC_START));
        start.Show(plan->startVisible);
        start.Enable(plan->startEnabled);
        ShowItem(IDC_TRANSFER_CANCEL, plan->cancelVisible);
        win::CWindow ok(Item(IDC_TRANSFER_OK));
        ok.Show(plan->okVisible);
        ok.Enable(plan->okVisible);
        EnableItem(IDC_VERIFY_AFTER_WRITE, plan->verifyEnabled);
        if (plan->promptId != 0) SetItemText(IDC_TRANSFER_PROMPT, win::LoadStringOrEmpty(plan->promptId));
    }
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

int CDlgDeviceIO::SelectedMask() const {
    int mask = 0;
    for (int part = 0; part < kPartCount; ++part) {
        if (parts_.selected[static_cast<size_t>(part)]) mask |= 1 << part;
    }
    return mask;
}

// ---- Messages -------------------------------------------------------------------

bool CDlgDeviceIO::OnCommand(int id, int code, HWND control) {
    if (code != BN_CLICKED) return win::CDialogBase::OnCommand(id, code, control);
    switch (id) {
    case IDC_START: OnStart(); return true;
    case IDC_TRANSFER_CANCEL: OnCancelCommand(); return true;
    case IDC_TRANSFER_OK:
        if (state_ == TransferState::Finished) EndDialog(IDOK);
        return true;
    case IDC_KEYBOARD_PART:
    case IDC_MSR_PART:
    case IDC_KEYLOCK_PART:
    case IDC_VERIFY_AFTER_WRITE: UpdateTransferControls(); return true;
    default: return win::CDialogBase::OnCommand(id, code, control);
    }
}

bool CDlgDeviceIO::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    switch (msg) {
    case UM_PROGRESS_TEXT:
        SetItemText(IDC_TRANSFER_PROMPT, lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"");
        return true;
    case UM_PROGRESS_RANGE: OnProgressRange(static_cast<int>(wp), static_cast<int>(lp)); return true;
    case UM_PROGRESS_POS: OnProgressPos(static_cast<int>(lp)); return true;
    case UM_RELOAD_CONFIG: UpdateTransferControls(); return true;
    case UM_TRANSFER_DONE: OnPartDone(static_cast<int>(wp)); return true;
    case UM_CONFIRM_WRITE:
        result = ConfirmWriteTo(*reinterpret_cast<const std::u16string_view*>(lp)) ? 1 : 0;
        return true;
    default: return false;
    }
}

void CDlgDeviceIO::OnProgressRange(int lower, int upper) {
    progressLower_ = lower;
    progressUpper_ = ProgressUpperFor(lower, upper);
    shownPercent_ = -1;
    win::CProgressCtrl bar(Item(IDC_PROGRESS));
    bar.SetRange(progressLower_, progressUpper_);
    bar.SetPos(progressLower_);
}

void CDlgDeviceIO::OnProgressPos(int position) {
    const std::optional<ProgressShown> shown = ProgressFor(position, progressUpper_);
    if (!shown) return;
    win::CProgressCtrl(Item(IDC_PROGRESS)).SetPos(shown->position);
    // Most positions leave the percent as it was: no text to redraw then.
    if (shown->percent == shownPercent_) return;
    shownPercent_ = shown->percent;
    wchar_t text[32];
    std::swprintf(text, std::size(text), L" %3d%% Completed", shown->percent);
    SetItemText(IDC_PERCENT, text);
}

void CDlgDeviceIO::OnPartDone(int part) {
    if (part < 0 || part >= kPartCount) return;
    parts_.done[static_cast<size_t>(part)] = true;
    UpdateTransferControls();
    if (mainWindow_ != nullptr)
        ::SendMessageW(mainWindow_, UM_TRANSFER_DONE, static_cast<WPARAM>(part), isRead_ ? 0 : 1);
}

// ---- Start and Cancel -------------------------------------------------------------

void CDlgDeviceIO::OnStart() {
    // Only the first click counts: RunTransferOnWorker keeps dispatching, so another IDC_START can
    // arrive while this call is still on the stack.
    if (state_ != TransferState::Idle) return;
    state_ = TransferState::Running;
    // The one place a request is cleared: a cancellation answered between
    // two parts is not lost.
    cancelAnswered_ = false;
    channel_.cancelRequested = false;
    UpdateTransferControls();
    // Taken after UpdateTransferControls, which has just read the boxes; from here on the worker
    // goes by this copy, and later clicks do not change the transfer.
    request_ = {isRead_, SelectedMask(), !isRead_ && VerifyAfterWriting()};

    // Without a thread RunDeviceTransfer gives no report. This fills in a failure, with -1 for no
    // particular part, so that the code below ends in the error prompt.
    if (!RunTransferOnWorker()) {
        report_.outcome = TransferOutcome::PartFailed;
        report_.failedPart = -1;
    }
    // Success is tested before the cancellation. The worker can finish while the cancel question
    // is still open, and a Yes given then must not close the dialog as cancelled when the transfer
    // is complete.
    if (report_.outcome == TransferOutcome::Succeeded) {
        state_ = TransferState::Finished;
        UpdateTransferControls();
        SetPrompt(win::LoadStringOrEmpty(isRead_ ? IDS_CONFIG_LOADED_FROM_DEVICE : IDS_CONFIG_STORED_TO_DEVICE));
        return;
    }
    // Turned down before anything was sent: the keyboard is as it was.
    if (state_ == TransferState::CancelRequested || report_.outcome == TransferOutcome::Declined) {
        EndDialog(IDCANCEL);
        return;
    }
    if (report_.outcome == TransferOutcome::OpenFailed || report_.outcome == TransferOutcome::NoFirmwareVersion) {
        ShowOpenFailure();
    }
    if (report_.outcome == TransferOutcome::VerifyFailed) ShowVerifyFailure();
    state_ = TransferState::Finished;
    UpdateTransferControls();
    std::wstring prompt = win::LoadStringOrEmpty(isRead_ ? IDS_READ_ERROR : IDS_WRITE_ERROR);
    // The step the device refused, when it was not a part's own transfer.
    if (report_.failedStep != TransferStep::None && report_.failedStep != TransferStep::Part) {
        prompt += L"\r\n(" + WideFromUtf8(TransferStepText(report_.failedStep)) + L": " +
                  MessageTextOrNotFound(static_cast<UINT>(ResultMessageId(report_.deviceResult))) + L")";
    }
    // Set last, because UpdateTransferControls may put the plan's prompt in the same control.
    SetPrompt(prompt);
}

void CDlgDeviceIO::ShowVerifyFailure() const {
    std::wstring differences;
    for (const std::string& difference : report_.differences) {
        if (!differences.empty()) differences += L"\r\n";
        differences += WideFromUtf8(difference);
    }
    win::ShowMessageBox(hwnd_,
                        ToWide(FormatWithText(ToU16(MessageTextOrNotFound(IDS_VERIFY_FAILED)), ToU16(differences))),
                        win::LoadStringOrProgramText(IDS_ERROR_CAPTION), MB_ICONERROR | MB_OK);
}

void CDlgDeviceIO::ShowOpenFailure() const {
    // A device that opened but named no version has only "success" as its
    // result; say what did go wrong instead.
    const std::wstring reason =
        report_.outcome == TransferOutcome::NoFirmwareVersion
            ? win::LoadStringOrProgramText(IDS_READ_VERSION_FAILURE)
            : MessageTextOrNotFound(static_cast<UINT>(ResultMessageId(report_.open.lastResult)));
    win::ShowMessageBox(hwnd_, MessageTextOrNotFound(IDS_FAILED_TO_OPEN_DEVICE) + L" : " + reason,
                        win::LoadStringOrProgramText(IDS_ERROR_CAPTION), MB_ICONERROR | MB_OK);
}

void CDlgDeviceIO::OnCancelCommand() {
    if (state_ == TransferState::Idle || state_ == TransferState::Finished) {
        EndDialog(IDCANCEL);
        return;
    }
    // Running: only ask, and only once; the transfer ends the dialog when it
    // sees the request.
    if (state_ != TransferState::Running || asking_) return;
    // The question box dispatches messages too, so a cancel command could come in again; asking_
    // keeps a second question from opening on top.
    asking_ = true;
    const std::wstring question = MessageTextOrNotFound(IDS_CANCEL_TRANSFER_QUESTION);
    const int answer = win::ShowMessageBox(hwnd_, question, ApplicationTitle(), MB_ICONQUESTION | MB_YESNO);
    asking_ = false;
    if (answer != IDYES || state_ != TransferState::Running) return;
    state_ = TransferState::CancelRequested;
    // cancelRequested is for the transfer now under way; cancelAnswered_ lasts until the next
    // OnStart and is what RunTask checks before a part begins. state_ tells OnStart to close the
    // dialog instead of reporting an error.
    cancelAnswered_ = true;
    channel_.cancelRequested = true;
}

// ---- The worker ---------------------------------------------------------------------

bool CDlgDeviceIO::RunTransferOnWorker() {
    // The thread gets a plain pointer to this dialog; that holds because this method does not
    // return until the thread has ended.
    HANDLE worker = ::CreateThread(nullptr, 0, WorkerMain, this, CREATE_SUSPENDED, nullptr);
    if (worker == nullptr) return false;
    ::ResumeThread(worker);
    // Sent messages (progress, parts done) are handled inside the wait and
    // the peek; posted ones are dispatched here.
    std::optional<int> quitCode;
    for (;;) {
        // Returns WAIT_OBJECT_0 when the thread has ended and another value when messages are
        // waiting. MWMO_INPUTAVAILABLE makes it return for input that was already seen but not
        // removed, which it would otherwise sleep on.
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &worker, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) break;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The program's loop owns it; it gets it back after the transfer.
                quitCode = static_cast<int>(msg.wParam);
                // Posting it back here would make the next PeekMessageW find it again, and the
                // loop would never get back to waiting.
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The thread has ended (its handle is signalled): its report may be read.
    ::CloseHandle(worker);
    if (quitCode) ::PostQuitMessage(*quitCode);
    return true;
}

// Passes the dialog as the observer, so RunDeviceTransfer calls back into it on this thread.
// report_ is assigned when the whole transfer is over, not while it runs.
DWORD WINAPI CDlgDeviceIO::WorkerMain(void* parameter) {
    auto& dialog = *static_cast<CDlgDeviceIO*>(parameter);
    dialog.report_ = RunDeviceTransfer(dialog.channel_, dialog.clock_, dialog.request_, dialog);
    return 0;
}

void CDlgDeviceIO::FirmwareVersionRead(std::u16string_view formattedVersion) {
    if (mainWindow_ == nullptr) return;
    // Sent, not posted: the text lives only during the call.
    const std::wstring text = ToWide(formattedVersion);
    ::SendMessageW(mainWindow_, UM_SET_FW_VERSION, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool CDlgDeviceIO::WriteToDevice(std::u16string_view formattedVersion) {
    // The question is this thread's window's business: sent, and answered
    // while the dialog's thread waits for the worker.
    return ::SendMessageW(hwnd_, UM_CONFIRM_WRITE, 0, reinterpret_cast<LPARAM>(&formattedVersion)) != 0;
}

bool CDlgDeviceIO::ConfirmWriteTo(std::u16string_view formattedVersion) const {
    const std::optional<std::u16string> question = OtherModelQuestion(
        config_->Data(), formattedVersion, models_, ToU16(win::LoadStringOrProgramText(IDS_MODEL_MISMATCH_QUESTION)),
        ToU16(win::LoadStringOrProgramText(IDS_UNLISTED_MODEL)));
    if (!question) return true;
    return win::ShowMessageBox(hwnd_, ToWide(*question), ApplicationTitle(),
                               MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// Sent, so the worker does not go on until OnPartDone has marked the part and told the main
// window. The direction is left out, since OnPartDone takes it from isRead_.
void CDlgDeviceIO::PartDone(int part, bool /*isRead*/) {
    ::SendMessageW(hwnd_, UM_TRANSFER_DONE, static_cast<WPARAM>(part), 0);
}

TaskResult CDlgDeviceIO::RunTask(CPOSDevice& channel, int task) {
    // A cancellation confirmed after the previous part had finished: this
    // part does not start.
    if (cancelAnswered_) {
        channel.cancelRequested = true;
        return {};
    }
    return RunTransferTask(channel, task);
}

}  // namespace korvel::editor
