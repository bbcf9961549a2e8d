// The main window's messages: commands, the tab's notifications, keys
// before the dialog manager sees them, and the messages of its pages and
// dialogs.
#include "AboutDlg.h"
#include "AppTexts.h"
#include "DeviceTransfer.h"
#include "DlgGlobalVolume.h"
#include "KeyLegendsCommand.h"
#include "KeyLegendsPrinting.h"
#include "KorvelDlg.h"
#include "LibraryVersion.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

bool CKorvelDlg::PreTranslateMessage(MSG& msg) {
    toolTip_.RelayEvent(msg);
    return OnEditShortcut(msg) || OnPageSwitchKey(msg) || IsEnterOrEscape(msg, true);
}

bool CKorvelDlg::OnCommand(int id, int code, HWND control) {
    struct Command {
        int id;
        int code;
        void (CKorvelDlg::*run)();
    };
    static constexpr Command kCommands[] = {
        {IDC_MODEL_COMBO, CBN_SELCHANGE, &CKorvelDlg::OnModelChanged},
        {IDC_NEW, BN_CLICKED, &CKorvelDlg::OnNew},
        {IDC_EXIT, BN_CLICKED, &CKorvelDlg::OnExit},
        {IDC_SELECT_MODEL, BN_CLICKED, &CKorvelDlg::OnSelectModel},
        {IDC_STATUS_LIST, LBN_DBLCLK, &CKorvelDlg::OnStatusListDoubleClick},
        {IDC_ALL_DEVICES, BN_CLICKED, &CKorvelDlg::OnAllDevicesClicked},
        {IDC_OPEN, BN_CLICKED, &CKorvelDlg::OpenConfigurationFile},
        {IDC_SAVE, BN_CLICKED, &CKorvelDlg::SaveConfigurationFile},
        {IDC_MERGE, BN_CLICKED, &CKorvelDlg::MergeOldFormatData},
        {IDC_READ, BN_CLICKED, &CKorvelDlg::OnReadFromDevice},
        {IDC_WRITE, BN_CLICKED, &CKorvelDlg::OnWriteToDevice},
        {IDC_INFO, BN_CLICKED, &CKorvelDlg::OnInfo},
        {IDC_SAVE_AS_BINARY, BN_CLICKED, &CKorvelDlg::OnSaveAsBinary},
        {IDM_UNDO, 0, &CKorvelDlg::Undo},
        {IDM_REDO, 0, &CKorvelDlg::Redo},
    };
    for (const Command& command : kCommands) {
        if (command.id != id) continue;
        if (command.code == code) (this->*command.run)();
        return true;
    }
    return win::CDialogBase::OnCommand(id, code, control);
}

bool CKorvelDlg::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.idFrom != IDC_TAB || (header.code != TCN_SELCHANGE && header.code != TCN_SELCHANGING)) return false;
    result = 0;
    if (header.code == TCN_SELCHANGING) {
        // TRUE keeps the tab where it is.
        result = StoreLeftPage() ? FALSE : TRUE;
    } else {
        OnTabChanged();
    }
    return true;
}

bool CKorvelDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == IDM_SAVE_KEY_LEGENDS) {
            SaveKeyLegends(*this);
            return true;
        }
        if ((wp & 0xFFF0) == IDM_PRINT_KEY_LEGENDS) {
            PrintKeyLegends(*this);
            return true;
        }
        if ((wp & 0xFFF0) == IDM_PREVIEW_KEY_LEGENDS) {
            PreviewKeyLegends(*this);
            return true;
        }
        if ((wp & 0xFFF0) != IDM_ABOUTBOX) return false;
        CAboutDlg(BuildLibraryVersionText(library_)).DoModal(hwnd_);
        return true;
    case WM_CLOSE: OnClose(); return true;
    case WM_ERASEBKGND:
        if (!background_) return false;
        DrawBackground(reinterpret_cast<HDC>(wp));
        result = TRUE;
        return true;
    case WM_PAINT: return PaintMinimised();
    case WM_DRAWITEM:
        if (!DrawCommandButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) return false;
        result = TRUE;
        return true;
    case WM_DPICHANGED: OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp)); return true;
    case WM_QUERYDRAGICON: result = reinterpret_cast<LRESULT>(smallIcon_); return true;
    case WM_TIMER: OnTimer(wp); return true;
    case WM_DEVICECHANGE:
        UpdateDevicePresence();
        result = TRUE;
        return true;
    case UM_RELOAD_CONFIG: OnReloadConfig(lp); return true;
    case UM_TRANSFER_DONE: OnTransferDone(wp, lp); return true;
    case UM_SHOW_MESSAGE:
        win::ShowMessageBox(hwnd_, lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"", ApplicationTitle(), MB_OK);
        return true;
    case UM_GLOBAL_VOLUME: OnGlobalVolume(lp); return true;
    case UM_LANGUAGE_CHANGED: OnLanguageChanged(); return true;
    case UM_SET_FW_VERSION:
        SetItemText(IDC_FW_VERSION, lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"");
        return true;
    default: return false;
    }
}

// ---- Messages of pages and dialogs -------------------------------------------------------

bool CKorvelDlg::OnReloadConfig(LPARAM pageIndex) {
    if (pageIndex != -1 && (pageIndex < 0 || pageIndex > 2)) return false;
    UpdateCaption();
    SyncModelSelection();
    RebuildPages();
    UpdateCommandButtons();
    if (pageIndex != -1) {
        // A tab the new image lacks: its first tab.
        const bool present = pageTable_[static_cast<size_t>(pageIndex)] != nullptr;
        tab_.SetCurSel(present ? static_cast<int>(pageIndex) : 0);
        OnTabChanged();
    }
    UpdateDevicePresence();
    return true;
}

void CKorvelDlg::OnTransferDone(WPARAM kind, LPARAM written) {
    if (transferRunning_ && kind < TRANSFER_PART_COUNT) {
        deferredReloads_ |= 1 << kind;
    } else {
        ReloadPageAfterTransfer(static_cast<int>(kind));
    }
    const TransferPartPage part = PageOfTransferPart(static_cast<int>(kind));
    const std::wstring name = part.nameId != 0 ? win::LoadStringOrEmpty(static_cast<UINT>(part.nameId))
                                               : win::LoadStringOrProgramText(IDS_UNKNOWN_PART);
    const std::wstring text =
        win::LoadStringOrEmpty(written != 0 ? IDS_CONFIG_STORED_TO_DEVICE : IDS_CONFIG_LOADED_FROM_DEVICE);
    AddLogLine(ToWide(WithNameInParentheses(ToU16(text), ToU16(name))));
}

void CKorvelDlg::ReloadPageAfterTransfer(int kind) {
    const TransferPartPage part = PageOfTransferPart(kind);
    if (CConfigPage* page = Page(part.page); page != nullptr) page->PostReloadOfNewData();
}

void CKorvelDlg::OnGlobalVolume(LPARAM commonVolume) {
    const std::optional<int> level = CDlgGlobalVolume::Ask(hwnd_, static_cast<int>(commonVolume));
    if (level && currentPage_ != nullptr) currentPage_->Post(UM_APPLY_VOLUME, 0, *level);
}

void CKorvelDlg::OnLanguageChanged() {
    for (CConfigPage* page : pageTable_) {
        if (page != nullptr && page->Exists()) page->Post(UM_LANGUAGE_CHANGED, 0, 0);
    }
}

void CKorvelDlg::OnTimer(UINT_PTR id) {
    if (id == kDevicePresenceTimer) UpdateDevicePresence();
    if (id == kKeyBlockTimer) EndKeyBlock();
}

}  // namespace korvel::editor
