// The main window's device commands: Read from device, Write to device, Info,
// the hidden firmware export, and whether a keyboard is connected.
#include "KorvelDlg.h"

#include <cstdlib>

#include "AppTexts.h"
#include "CPOSDevice.h"
#include "DeviceIOLogic.h"
#include "DeviceMessages.h"
#include "DevicePresence.h"
#include "DlgDeviceIO.h"
#include "DlgSaveBin.h"
#include "Localize.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "TextUtf16.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// Often enough to notice a keyboard plugged in, rarely enough to cost nothing.
constexpr UINT kDevicePresencePeriodMs = 2000;
constexpr int kPresenceMargin = 3;

}  // namespace

void CKorvelDlg::OnReadFromDevice() { TransferWithDevice(true); }

void CKorvelDlg::OnWriteToDevice() { TransferWithDevice(false); }

void CKorvelDlg::TransferWithDevice(bool isRead) {
    if (!image_ || library_ == nullptr) return;
    RunWithKeysBlocked([&] {
        const int mask = TransferPartMask(allDevices_ != 0, CurrentPageKind());
        if (mask == 0) return;
        if (!isRead && !StorePagesIntoImage()) return;
        transferRunning_ = true;
        deferredReloads_ = 0;
        CDlgDeviceIO dialog(hwnd_, image_.get(), isRead, mask, *library_, *deviceClock_, models_);
        dialog.DoModal(hwnd_);
        transferRunning_ = false;
        if (dialog.Report().verified) LogMessageById(IDS_CONFIG_VERIFIED);
        if (const auto failure = PlanTransferFailureLog(dialog.Report())) LogTransferFailure(*failure, isRead);
        if (!isRead && WriteMayLeavePartialConfiguration(dialog.Report().outcome)) {
            AddLogLine(win::LoadStringOrProgramText(IDS_PARTIAL_WRITE));
        }
        if (!isRead) session_.DeviceWritten();
        // Parts that arrived from the device start a new history.
        if (isRead && deferredReloads_ != 0) session_.DeviceRead();
        for (int kind = 0; kind < TRANSFER_PART_COUNT; ++kind) {
            if ((deferredReloads_ & (1 << kind)) != 0) ReloadPageAfterTransfer(kind);
        }
        deferredReloads_ = 0;
    });
    UpdateDevicePresence();
}

// "Writing to the device failed (Keylock): the transfer property: <the device's answer>"
void CKorvelDlg::LogTransferFailure(const TransferFailureLog& failure, bool isRead) {
    std::u16string line = ToU16(win::LoadStringOrProgramText(isRead ? IDS_LOG_READ_FAILED : IDS_LOG_WRITE_FAILED));
    const TransferPartPage part = PageOfTransferPart(failure.part);
    if (failure.part >= 0 && part.nameId != 0) {
        line = WithNameInParentheses(line, ToU16(win::LoadStringOrEmpty(static_cast<UINT>(part.nameId))));
    }
    std::wstring detail;
    if (!failure.step.empty()) detail = ToWide(FromUtf8(failure.step));
    const auto addDetail = [&](const std::wstring& text) { detail += (detail.empty() ? L"" : L": ") + text; };
    if (failure.result != DR_SUCCESS) {
        addDetail(MessageTextOrNotFound(static_cast<UINT>(ResultMessageId(failure.result))));
    }
    if (failure.noFirmwareVersion) addDetail(L"(Failure on reading device version.)");
    if (!failure.firstDifference.empty()) addDetail(ToWide(FromUtf8(failure.firstDifference)));
    AddLogLine(ToWide(line) + (detail.empty() ? L"" : L": " + detail));
}

void CKorvelDlg::OnInfo() {
    if (!image_ || library_ == nullptr) return;
    CPOSDevice channel(*library_, *deviceClock_);
    channel.Attach(image_.get());
    win::CWindow firmware(Item(IDC_FW_VERSION));
    const DeviceResult opened = channel.Open();
    if (opened != DR_SUCCESS) {
        ShowDeviceError(static_cast<UINT>(ResultMessageId(opened)));
        firmware.SetText(L"");
        UpdateDevicePresence();
        return;
    }
    std::u16string version = channel.GetFirmwareVersion();
    channel.Close();
    if (!CPOSDevice::FormatFirmwareVersion(version)) {
        ShowMessage(L"(Failure on reading device version.)", IDS_FAILED_TO_OPEN_DEVICE, hwnd_, MB_ICONERROR | MB_OK,
                    IDS_OPERATION_SUCCEEDED);
        firmware.SetText(L"");
    } else {
        firmware.SetText(ToWide(version));
        win::ShowMessageBox(hwnd_, ToWide(version), ApplicationTitle(), MB_ICONINFORMATION | MB_OK);
    }
    UpdateDevicePresence();
}

void CKorvelDlg::OnSaveAsBinary() {
    if (!image_) {
        win::ShowMessageBox(hwnd_, MessageTextOrNotFound(IDS_INVALID_DATA), L"Error", MB_ICONERROR | MB_OK);
        return;
    }
    if (library_ == nullptr) return;
    CDlgSaveBin dialog(image_.get(), *library_);
    dialog.DoModal(hwnd_);
}

// ---- Device presence -------------------------------------------------------------

void CKorvelDlg::PlaceDevicePresence() {
    // In the tool row, between the transfer buttons and Info: the F/W
    // version line is full with a long version text.
    win::CWindow presence(Item(IDC_DEVICE_PRESENCE));
    const RECT write = win::CWindow(Item(IDC_WRITE)).RectInParent();
    const RECT info = win::CWindow(Item(IDC_INFO)).RectInParent();
    const int margin = ToolPx(kPresenceMargin);
    const int width = info.left - write.right - 2 * margin;
    const int height = write.bottom - write.top - margin;
    presence.Move(write.right + margin, write.top + margin, width, height);
    // Its text shrinks with the tool row where the row is held back, and
    // further until each of its texts keeps its own lines in the box.
    LOGFONTW font{};
    ::GetObjectW(Font(), sizeof(font), &font);
    font.lfHeight = ::MulDiv(font.lfHeight, static_cast<int>(toolDpi_), static_cast<int>(dpi_));
    const std::wstring texts[] = {
        win::LoadStringOrProgramText(IDS_SIMULATED_PRESENT), win::LoadStringOrProgramText(IDS_SIMULATED_ABSENT),
        win::LoadStringOrEmpty(IDS_DEVICE_PRESENT), win::LoadStringOrEmpty(IDS_DEVICE_ABSENT)};
    HDC dc = ::GetDC(presence);
    for (;;) {
        if (presenceFont_ != nullptr) ::DeleteObject(presenceFont_);
        presenceFont_ = ::CreateFontIndirectW(&font);
        const HGDIOBJ previous = ::SelectObject(dc, presenceFont_);
        bool fits = true;
        for (const std::wstring& text : texts) {
            RECT unwrapped{0, 0, 0, 0};
            ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &unwrapped, DT_CALCRECT | DT_NOPREFIX);
            fits = fits && unwrapped.right <= width && unwrapped.bottom <= height;
        }
        ::SelectObject(dc, previous);
        if (fits || std::abs(font.lfHeight) <= 1) break;
        font.lfHeight += font.lfHeight < 0 ? 1 : -1;
    }
    ::ReleaseDC(presence, dc);
    presence.SetFont(presenceFont_);
    presence.Show(false);
    ::SetTimer(hwnd_, kDevicePresenceTimer, kDevicePresencePeriodMs, nullptr);
}

void CKorvelDlg::UpdateDevicePresence() {
    win::CWindow presence(Item(IDC_DEVICE_PRESENCE));
    if (!image_ || library_ == nullptr) {
        presence.Show(false);
        return;
    }
    // Not while a dialog runs over the window: a transfer has the library's
    // session, and other dialogs may have installed its key handler.
    if (transferRunning_ || !IsEnabled()) return;
    CPOSDevice channel(*library_, *deviceClock_);
    channel.Attach(image_.get());
    // Our simulated keyboard never passes for a real one.
    const bool simulated = library_->IsSimulated();
    switch (ProbeDevicePresence(channel)) {
    case DevicePresence::Present:
        presence.SetText(simulated ? win::LoadStringOrProgramText(IDS_SIMULATED_PRESENT)
                                   : win::LoadStringOrEmpty(IDS_DEVICE_PRESENT));
        break;
    case DevicePresence::Absent:
        presence.SetText(simulated ? win::LoadStringOrProgramText(IDS_SIMULATED_ABSENT)
                                   : win::LoadStringOrEmpty(IDS_DEVICE_ABSENT));
        break;
    case DevicePresence::Unknown: presence.SetText(L""); break;
    }
    presence.Show(true);
}

}  // namespace korvel::editor
