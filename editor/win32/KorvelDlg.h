// Korvel's main window: owner of the configuration image, its pages, the
// command buttons and the status log. Its decisions live in MainWindowLogic.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ConfigPage.h"
#include "Controls.h"
#include "DevConfig.h"
#include "Dialog.h"
#include "DlgTabKbd.h"
#include "DlgTabMSR.h"
#include "DlgTabTone.h"
#include "EditingSession.h"
#include "KeyLabels.h"
#include "MainWindowLogic.h"
#include "ModelCatalogue.h"

namespace Gdiplus {
class Bitmap;
}

namespace korvel {
class Clock;
class DeviceLibrary;
}  // namespace korvel

namespace korvel::editor {

struct TransferFailureLog;

class CKorvelDlg : public win::CDialogBase {
public:
    // `models` is the catalogue of the running edition and `library` the device
    // library (null: none); both must outlive the window.
    explicit CKorvelDlg(const std::vector<ModelInfo>& models = ModelCatalogue(), DeviceLibrary* library = nullptr);
    ~CKorvelDlg() override;

    // Message boxes of the main window (the owner defaults to the window).
    int ShowMessage(const wchar_t* detail, UINT id, HWND owner, UINT style, int code);
    void ShowDeviceError(UINT id);

    // The status log.
    void AddLogLine(const std::wstring& text);
    void LogMessageById(UINT id);

    void UpdateCaption();
    void SyncModelSelection();
    // The Select Model button names the model of the combo's selection.
    void ShowSelectedModelName();
    void RebuildPages();
    void UpdateCommandButtons();

    void ClearConfiguration();
    bool CreateConfiguration(int modelId);
    // Open's creator: an image from a record read from a file, with its labels.
    bool CreateConfiguration(const DevConfigData& record, KeyLabels labels = {});
    void OnModelChanged();

    // The file commands (KorvelDlgFiles.cpp).
    enum class FileDialogKind { Open = 0, Save = 1, SaveAs = 2 };
    enum class FileFilter { ConfigurationLayout1, Configuration, OldKeyboard, OldMsr };
    // The chosen path, or empty when the user cancels.
    std::wstring ShowFileDialog(FileDialogKind kind, const std::wstring& initialName, FileFilter filter);
    void OpenConfigurationFile();
    void SaveConfigurationFile();
    void MergeOldFormatData();
    // Lets the pages of the image's functions store what their controls hold;
    // false when the MSR page refused its values (it has told the user why).
    bool StorePagesIntoImage();

    // Undo and redo of the image's edits (KorvelDlgEdit.cpp): Ctrl+Z, Ctrl+Y
    // and Ctrl+Shift+Z, and the key pages' right-click menu. Values a page
    // holds but has not yet stored become a step first. The page and layer
    // of the step are shown and the log says what went back or came again.
    void Undo();
    void Redo();
    const EditHistory& History() const { return session_.History(); }
    // The labels, the history and the saved state beside the image.
    EditingSession& Session() { return session_; }

    // Runs a device transfer with all key input blocked; keys stay blocked
    // until half a second passes without one afterwards.
    void RunWithKeysBlocked(const std::function<void()>& transfer);

    CDevConfig* Image() const { return image_.get(); }
    // What the keys mean at the till; kept beside the configuration file, never in the image.
    const KeyLabels& Labels() const { return session_.Labels(); }
    std::wstring& CurrentFileName() { return currentFileName_; }
    int& AllDevices() { return allDevices_; }
    PageKind CurrentPageKind() const;
    // The page of `kind` (null for PageKind::None).
    CConfigPage* Page(PageKind kind);
    CDlgTabKbd& KeyboardPage() { return keyboardPage_; }
    CDlgTabMSR& MsrPage() { return msrPage_; }
    CDlgTabKbd& KeylockPage() { return keylockPage_; }
    CDlgTabTone& TonePage() { return tonePage_; }
    const KeyBlock& KeyBlocker() const { return keyBlock_; }
    // The clock of device transfers (the channel's fixed waits).
    void SetDeviceClock(Clock& clock) { deviceClock_ = &clock; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnDestroy() override;
    // Enter and Escape never close the main window; Exit and close do.
    void OnOK() override {}
    void OnCancel() override {}

private:
    // Start-up, the image, the model change and the log (KorvelDlg.cpp).
    void CreateFonts();
    void FillModelCombo();
    void SetWindowIcons();
    void ShowSelectModelButton();
    void AddSystemMenuItem();
    // Makes `image` current after discarding the old one; Merge, Read and
    // Write become usable.
    void InstallConfiguration(std::unique_ptr<CDevConfig> image, KeyLabels labels = {});
    bool Ask(UINT id, UINT style);
    void OnNew();
    void OnExit();
    void OnClose();
    void OnSelectModel();
    void OnStatusListDoubleClick();
    void OnAllDevicesClicked();
    void EmptyStatusList();
    bool PaintMinimised();
    void DrawBackground(HDC dc) const;
    const ModelInfo* FindModel(int id) const;

    // Where the controls sit (KorvelDlgLayout.cpp).
    // `pixels` at 96 DPI for this window's DPI.
    int Px(int pixels) const;
    void PlaceControls();
    // The tab, the status list and the tool row for the client size.
    void ArrangeFrame();
    // The pages inside the tab.
    void ArrangePages();
    // The F/W version line and "All Devices" beside the tabs.
    void ArrangeTabRow();
    void PlaceSelectModelButton();
    // Moves to the monitor's suggested rectangle and lays out for `dpi`.
    void OnDpiChanged(UINT dpi, const RECT& suggested);

    // The tool row (KorvelDlgToolRow.cpp).
    // The same for the tool row, which may be narrower.
    int ToolPx(int pixels) const;
    // The command buttons, the F/W version line and the "all devices" box,
    // for the client width and the DPI.
    void ArrangeToolRow();
    void SetButtonIcons();
    void CreateToolTips();
    void SetButtonIcon(int id, int iconId) const;
    // Command buttons are drawn by the window: a disabled one greyed.
    bool DrawCommandButton(const DRAWITEMSTRUCT& item) const;

    // The pages (KorvelDlgPages.cpp).
    void CreatePages();
    // Shows the page at tab index `index` (-1 or an empty slot: none).
    void SelectPage(int index);
    void OnTabChanged();
    // Ctrl+Tab and Ctrl+Shift+Tab show the next and the previous page.
    bool OnPageSwitchKey(const MSG& msg);
    // Stores what `page` holds as a step of its own; false when it refused.
    bool StorePage(CConfigPage& page);
    // Every page of the image stores what it holds, whether or not one refuses.
    void StoreEveryPage();
    // The values of the page the user leaves become a step now, so that
    // undo meets them in the order they were made. False when the MSR page
    // refused a value: it has said why and holds the focus on it, and the
    // user stays on the page.
    bool StoreLeftPage();

    // Messages of pages and dialogs (KorvelDlgMessages.cpp).
    void OnTimer(UINT_PTR id);
    bool OnReloadConfig(LPARAM pageIndex);
    void OnTransferDone(WPARAM kind, LPARAM written);
    void OnGlobalVolume(LPARAM commonVolume);
    void OnLanguageChanged();

    // The keyboard hook and the key block (KorvelDlgKeyboardHook.cpp).
    static LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wp, LPARAM lp);
    void InstallKeyboardHook();
    void RemoveKeyboardHook();
    void EndKeyBlock();
    static constexpr UINT_PTR kKeyBlockTimer = 1000;

    // File commands (KorvelDlgFiles.cpp).
    // Shows message `id` for a file that could not be read or written.
    void ShowFileError(UINT id, const std::wstring& path, const std::error_code& error);

    // Device commands (KorvelDlgDevice.cpp).
    void OnReadFromDevice();
    void OnWriteToDevice();
    void TransferWithDevice(bool isRead);
    void LogTransferFailure(const TransferFailureLog& failure, bool isRead);
    void OnInfo();
    void OnSaveAsBinary();
    void PlaceDevicePresence();
    // Asks the library whether the image's keyboard is there and shows it.
    void UpdateDevicePresence();
    void ReloadPageAfterTransfer(int kind);

    // Edit history (KorvelDlgEdit.cpp).
    void UndoOrRedo(bool undo);
    // Shows the page and layer of a step and has every page show the image
    // anew, the MSR page only when `msrChanged`.
    void ShowEditPlace(const EditPlace& place, bool msrChanged);
    bool OnEditShortcut(const MSG& msg);
    static constexpr UINT_PTR kDevicePresenceTimer = 1001;

    const std::vector<ModelInfo>& models_;
    DeviceLibrary* library_;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    UINT toolDpi_ = USER_DEFAULT_SCREEN_DPI;
    HFONT boldFont_ = nullptr;
    HFONT presenceFont_ = nullptr;
    HFONT listFont_ = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> background_;
    win::CToolTip toolTip_;
    HHOOK keyboardHook_ = nullptr;
    KeyBlock keyBlock_;
    int allDevices_ = 0;
    win::CComboBox modelCombo_;
    win::CTabCtrl tab_;
    win::CListBox statusList_;
    std::unique_ptr<CDevConfig> image_;
    // The labels, the history and the saved state of the image's edits.
    EditingSession session_;
    CDlgTabKbd keyboardPage_{KeyPageMode::Keyboard};
    CDlgTabMSR msrPage_;
    CDlgTabKbd keylockPage_{KeyPageMode::Keylock};
    CDlgTabTone tonePage_;
    // Every page, in the order their windows are made.
    const std::array<CConfigPage*, 4> pages_{&msrPage_, &keyboardPage_, &keylockPage_, &tonePage_};
    // The image's pages in tab order; unused slots are null.
    static constexpr int kPageSlots = 10;
    std::array<CConfigPage*, kPageSlots> pageTable_{};
    CConfigPage* currentPage_ = nullptr;
    int currentPageIndex_ = -1;
    std::wstring currentFileName_;
    Clock* deviceClock_;
    // While the transfer dialog runs, pages are not reloaded (a reload may
    // write the image the worker is using); the parts done wait here.
    bool transferRunning_ = false;
    int deferredReloads_ = 0;

    // The window whose flags the thread's keyboard hook reads.
    static CKorvelDlg* hookOwner_;
};

}  // namespace korvel::editor
