#include "KorvelDlg.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <ctime>

#include "AppTexts.h"
#include "Clock.h"
#include "DlgSelectModel.h"
#include "Dpi.h"
#include "KeyCaptureLibrary.h"
#include "KeyLegendsCommand.h"
#include "KeyLegendsPrinting.h"
#include "LanguageResources.h"
#include "LibraryVersion.h"
#include "LocalTime.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

constexpr int kWindowWidth = 790;
constexpr int kWindowHeight = 590;

// The name of the running program, the caption the platform gives a box
// that names none.
std::wstring ProgramName() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    // Strips the folder and then the extension: "C:\Tools\Editor.exe" becomes "Editor".
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
    if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    return name;
}

}  // namespace

CKorvelDlg::CKorvelDlg(const std::vector<ModelInfo>& models, DeviceLibrary* library)
    : win::CDialogBase(IDD_KORVEL_DIALOG), models_(models), library_(library), deviceClock_(&SystemClock()) {
    // The key definition dialog captures keys of this window's device.
    if (library_ != nullptr) SetKeyCaptureLibrary(library_);
}

CKorvelDlg::~CKorvelDlg() {
    // Child windows first: the pages must not outlive their parent's handle.
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
    background_.reset();
    // The fonts are deleted only after the windows that drew with them are gone.
    if (boldFont_ != nullptr) ::DeleteObject(boldFont_);
    if (listFont_ != nullptr) ::DeleteObject(listFont_);
    if (presenceFont_ != nullptr) ::DeleteObject(presenceFont_);
}

// ---- Initialisation ----------------------------------------------------------

BOOL CKorvelDlg::OnInitDialog() {
    SetApplicationMainWindow(hwnd_);
    modelCombo_ = win::CComboBox(Item(IDC_MODEL_COMBO));
    tab_ = win::CTabCtrl(Item(IDC_TAB));
    statusList_ = win::CListBox(Item(IDC_STATUS_LIST));

    AddSystemMenuItem();
    dpi_ = win::WindowDpi(hwnd_);
    SetWindowIcons();
    HMODULE pictures = win::FindResourceModule(MAKEINTRESOURCEW(IDB_BACKGROUND), RT_BITMAP);
    background_.reset(Gdiplus::Bitmap::FromResource(pictures, MAKEINTRESOURCEW(IDB_BACKGROUND)));

    UpdateCaption();
    // The window grows with the display scale, but never past the work area:
    // the pages scroll what does not fit.
    const RECT desktop = win::WorkAreaOf(hwnd_);
    const int width = std::min<int>(Px(kWindowWidth), desktop.right - desktop.left);
    const int height = std::min<int>(Px(kWindowHeight), desktop.bottom - desktop.top);
    ::SetWindowPos(hwnd_, nullptr, desktop.left + (desktop.right - desktop.left - width) / 2,
                   desktop.top + (desktop.bottom - desktop.top - height) / 2, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    CreateFonts();
    FillModelCombo();
    PlaceControls();
    CreatePages();
    SetButtonIcons();
    for (int id : {IDC_NEW, IDC_SAVE, IDC_SAVE_AS_BINARY, IDC_MERGE, IDC_READ, IDC_INFO, IDC_WRITE})
        EnableItem(id, false);
    CreateToolTips();

    InstallKeyboardHook();

    ShowSelectModelButton();
    PlaceDevicePresence();
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

void CKorvelDlg::AddSystemMenuItem() {
    HMENU menu = ::GetSystemMenu(hwnd_, FALSE);
    const std::wstring about = win::LoadStringOrEmpty(IDS_ABOUTBOX);
    if (menu == nullptr || about.empty()) return;
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, about.c_str());
    ::AppendMenuW(menu, MF_STRING, IDM_SAVE_KEY_LEGENDS, SaveKeyLegendsMenuText().c_str());
    ::AppendMenuW(menu, MF_STRING, IDM_PRINT_KEY_LEGENDS, PrintKeyLegendsMenuText().c_str());
    ::AppendMenuW(menu, MF_STRING, IDM_PREVIEW_KEY_LEGENDS, PreviewKeyLegendsMenuText().c_str());
}

void CKorvelDlg::SetWindowIcons() {
    icon_ = win::LoadProgramIcon(IDR_MAINFRAME, Px(32));
    smallIcon_ = win::LoadProgramIcon(IDR_MAINFRAME, Px(16));
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

// Runs at the start and again after each DPI change, which is why existing fonts are freed first.
// The controls only borrow a font, so the new handles must be sent to them every time.
void CKorvelDlg::CreateFonts() {
    for (HFONT* font : {&boldFont_, &listFont_}) {
        if (*font != nullptr) ::DeleteObject(*font);
    }
    boldFont_ = win::ScaledFont(Font(), -15, FW_BOLD, dpi_);
    listFont_ = win::ScaledFont(Font(), -12, FW_NORMAL, dpi_);
    modelCombo_.SetFont(boldFont_);
    win::CWindow(Item(IDC_SELECT_MODEL)).SetFont(boldFont_);
    statusList_.SetFont(listFont_);
}

// Item 0 is the prompt with id 0, and model number n of the list sits at item n + 1.
// OnModelChanged and OnSelectModel depend on this shift by one.
void CKorvelDlg::FillModelCombo() {
    modelCombo_.ResetContent();
    modelCombo_.SetItemData(modelCombo_.AddString(win::LoadStringOrEmpty(IDS_SELECT_DEVICE_MODEL)), 0);
    for (const ModelInfo& model : models_) {
        modelCombo_.SetItemData(modelCombo_.AddString(ToWide(model.name)), model.id);
    }
    modelCombo_.SetCurSel(0);
}

void CKorvelDlg::ShowSelectModelButton() {
    // The combo only holds the selection from now on; the user picks models
    // with the button, which takes the combo's place.
    modelCombo_.Show(false);
    // The combo goes on holding the selection in hidden form: other code sets it, and the button's
    // text is copied from it.
    modelCombo_.Enable(false);
    win::CButton selectModel(Item(IDC_SELECT_MODEL));
    ShowSelectedModelName();
    PlaceSelectModelButton();
    selectModel.Show(true);
    selectModel.Enable(true);
}

// ---- Destruction and painting ------------------------------------------------------

void CKorvelDlg::OnDestroy() {
    for (CConfigPage* page : pages_) page->SetPageImage(nullptr);
    image_.reset();
    RemoveKeyboardHook();
    ::KillTimer(hwnd_, kDevicePresenceTimer);
    toolTip_.Destroy();
    if (ApplicationMainWindow() == hwnd_) SetApplicationMainWindow(nullptr);
}

void CKorvelDlg::DrawBackground(HDC dc) const {
    // The picture is made for 96 DPI; it grows with the window.
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(background_.get(), 0, 0, static_cast<INT>(Px(static_cast<int>(background_->GetWidth()))),
                       static_cast<INT>(Px(static_cast<int>(background_->GetHeight()))));
}

bool CKorvelDlg::PaintMinimised() {
    // A window of normal size returns false and is painted by the default handling.
    if (!::IsIconic(hwnd_)) return false;
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(hwnd_, &paint);
    const RECT client = ClientRect();
    const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, icon_);
    ::EndPaint(hwnd_, &paint);
    return true;
}

// ---- Message boxes and the status log --------------------------------------------

int CKorvelDlg::ShowMessage(const wchar_t* detail, UINT id, HWND owner, UINT style, int code) {
    // Callers without an error number pass -1 as `code`, and a null `detail` counts as an empty
    // text.
    const std::u16string detailLine = ShowMessageDetail(detail != nullptr ? ToU16(detail) : u"", code);
    const auto message = win::LoadResString(id);
    // When the active resources lack the text, the composer receives no message but still gets the
    // id.
    const std::u16string text = ComposeMessageText(
        message ? std::optional<std::u16string>(ToU16(*message)) : std::nullopt, static_cast<int>(id), detailLine);
    return win::ShowMessageBox(owner != nullptr ? owner : hwnd_, ToWide(text), ApplicationTitle(), style);
}

void CKorvelDlg::ShowDeviceError(UINT id) {
    const std::wstring text = MessageTextOrNotFound(IDS_FAILED_TO_OPEN_DEVICE) + L"\r\n" + MessageTextOrNotFound(id);
    win::ShowMessageBox(hwnd_, text, ApplicationTitle(), MB_ICONERROR | MB_OK);
}

bool CKorvelDlg::Ask(UINT id, UINT style) {
    const int answer = ShowMessage(nullptr, id, hwnd_, style, -1);
    // Accepting both OK and Yes lets one function serve either set of buttons; closing the box
    // counts as a refusal.
    return answer == IDOK || answer == IDYES;
}

void CKorvelDlg::AddLogLine(const std::wstring& text) {
    // Without redraw the list box sets its scroll bar once, not once for the
    // line dropped and again for the line added: under Wine each scroll bar
    // update redraws it, about 4 ms.
    statusList_.Send(WM_SETREDRAW, FALSE);
    while (statusList_.GetCount() >= kMaxLogLines) statusList_.DeleteString(statusList_.GetCount() - 1);
    // The newest line is at the top, so old lines are dropped from the end of the list once it is
    // full.
    statusList_.InsertString(0, ToWide(FormatLogLine(LocalNow(), ToU16(text))));
    statusList_.SetCurSel(0);
    statusList_.Send(WM_SETREDRAW, TRUE);
    statusList_.Invalidate();
    // Paints at once instead of waiting for the message loop, so that a line is visible even while
    // a longer operation keeps this thread busy.
    statusList_.Update();
    Update();
}

void CKorvelDlg::LogMessageById(UINT id) { AddLogLine(win::LoadStringOrEmpty(id)); }

void CKorvelDlg::EmptyStatusList() { statusList_.ResetContent(); }

void CKorvelDlg::OnAllDevicesClicked() { allDevices_ = win::CButton(Item(IDC_ALL_DEVICES)).IsChecked() ? 1 : 0; }

void CKorvelDlg::OnStatusListDoubleClick() {
    const int selected = statusList_.GetCurSel();
    if (selected < 0) return;
    win::ShowMessageBox(hwnd_, statusList_.GetText(selected), ProgramName(), MB_OK);
}

// ---- Caption, model selection and the image ------------------------------------------

const ModelInfo* CKorvelDlg::FindModel(int id) const {
    for (const ModelInfo& model : models_) {
        if (model.id == id) return &model;
    }
    return nullptr;
}

void CKorvelDlg::UpdateCaption() {
    const std::u16string modelName = image_ ? image_->Data().ModelName() : std::u16string();
    SetText(WithSimulatedMark(ToWide(FormatCaption(ToU16(currentFileName_), modelName, ToU16(ApplicationTitle()),
                                                   ToU16(ApplicationVersion()))),
                              library_));
}

void CKorvelDlg::SyncModelSelection() {
    // The image decides which model is shown; the combo is only brought back into line with it,
    // for instance after a refused change.
    const std::optional<int> modelId = image_ ? std::optional<int>(image_->Data().modelId) : std::nullopt;
    modelCombo_.SetCurSel(ComboIndexForModel(models_, modelId));
    ShowSelectedModelName();
}

void CKorvelDlg::ShowSelectedModelName() {
    SetItemText(IDC_SELECT_MODEL, modelCombo_.GetItemText(modelCombo_.GetCurSel()));
}

void CKorvelDlg::ClearConfiguration() {
    if (image_) {
        for (CConfigPage* page : pages_) page->SetPageImage(nullptr);
        session_.Detach();
        image_.reset();
        currentFileName_.clear();
    }
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EnableItem(id, false);
    EmptyStatusList();
    LogMessageById(IDS_CONFIG_CLEARED);
}

bool CKorvelDlg::CreateConfiguration(int modelId) {
    if (image_) ClearConfiguration();
    const ModelInfo* model = FindModel(modelId);
    if (model == nullptr) return false;
    image_.reset(new (std::nothrow) CDevConfig(*model));
    if (!image_) return false;
    session_.Attach(*image_);
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EnableItem(id, true);
    EmptyStatusList();
    LogMessageById(IDS_CONFIG_CREATED);
    return true;
}

bool CKorvelDlg::CreateConfiguration(const DevConfigData& record, KeyLabels labels) {
    // Built aside first: when it cannot be made, the current image stays.
    std::unique_ptr<CDevConfig> image(new (std::nothrow) CDevConfig(record));
    if (!image) return false;
    InstallConfiguration(std::move(image), std::move(labels));
    return true;
}

void CKorvelDlg::InstallConfiguration(std::unique_ptr<CDevConfig> image, KeyLabels labels) {
    if (image_) ClearConfiguration();
    image_ = std::move(image);
    session_.Attach(*image_, std::move(labels));
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EnableItem(id, true);
}

// ---- Model change, New, Exit -----------------------------------------------------------

void CKorvelDlg::OnModelChanged() {
    const int selection = modelCombo_.GetCurSel();
    const int modelId = selection >= 0 ? static_cast<int>(modelCombo_.GetItemData(selection)) : 0;
    const ModelInfo* chosen = selection > 0 ? FindModel(modelId) : nullptr;
    std::optional<CurrentImage> current;
    if (image_) current = CurrentImage{image_->Data().modelId, image_->Data().msrLayout, image_->modified};
    const ModelChangePlan plan = PlanModelChange(selection, static_cast<int>(models_.size()), chosen, current);

    if (plan.question != 0) {
        const UINT style = (plan.questionIsInformation ? MB_ICONINFORMATION : MB_ICONQUESTION) |
                           (plan.questionIsYesNo ? MB_YESNO : MB_OKCANCEL);
        if (!Ask(static_cast<UINT>(plan.question), style)) {
            if (plan.resyncSelectionOnRefusal) SyncModelSelection();
            return;
        }
    }
    const auto createOrReport = [&] {
        if (!CreateConfiguration(modelId)) {
            ShowMessage(win::LoadStringOrProgramText(IDS_DEVICE_OBJECT_FAILURE_DETAIL).c_str(),
                        IDS_DEVICE_OBJECT_FAILURE, hwnd_, MB_ICONERROR | MB_OK, -1);
        }
    };
    switch (plan.action) {
    case ModelChangeAction::Nothing: break;
    case ModelChangeAction::ClearImage: ClearConfiguration(); break;
    case ModelChangeAction::CreateImage: createOrReport(); break;
    case ModelChangeAction::ReplaceImage:
        ClearConfiguration();
        createOrReport();
        break;
    case ModelChangeAction::ConvertImage:
        // The pages keep option controls that only reach the image when stored;
        // the model changes even when the MSR page refuses its values, and
        // the Keylock page's options are kept then too.
        StoreEveryPage();
        session_.ChangeModel(*chosen);
        LogMessageById(IDS_MODEL_CHANGED);
        break;
    }
    if (plan.reloadAfterwards) Post(UM_RELOAD_CONFIG, 0, -1);
}

void CKorvelDlg::OnNew() {
    if (!Ask(IDS_NEW_QUESTION, MB_ICONQUESTION | MB_YESNO)) return;
    ClearConfiguration();
    Post(UM_RELOAD_CONFIG, 0, -1);
    // Clearing leaves the combo's selection alone, so this call starts again from the model that
    // was selected before.
    OnModelChanged();
}

void CKorvelDlg::OnExit() {
    if (Ask(IDS_EXIT_QUESTION, MB_ICONQUESTION | MB_YESNO)) EndDialog(IDOK);
}

void CKorvelDlg::OnClose() {
    if (Ask(IDS_EXIT_QUESTION, MB_ICONQUESTION | MB_YESNO)) EndDialog(IDCANCEL);
}

void CKorvelDlg::OnSelectModel() {
    CDlgSelectModel dialog(models_);
    // The dialog counts models from 0 and the combo has the prompt in front, so combo item 3 is
    // model 2, and the prompt itself becomes -1.
    dialog.SetInitialSelection(modelCombo_.GetCurSel() - 1);
    if (dialog.DoModal(hwnd_) != IDOK) return;
    const int chosen = dialog.SelectedIndex();
    if (chosen < 0 || chosen >= static_cast<int>(models_.size())) return;
    modelCombo_.SetCurSel(chosen + 1);
    OnModelChanged();
    // A refused change leaves the current model; the button names it.
    SyncModelSelection();
}

}  // namespace korvel::editor
