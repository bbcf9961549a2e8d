#include "KorvelDlg.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <ctime>

#include "AboutDlg.h"
#include "AppTexts.h"
#include "Clock.h"
#include "DlgGlobalVolume.h"
#include "DisabledLook.h"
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
constexpr int kCommandButtonSize = 36;
constexpr int kControlGap = 8;
constexpr int kCommandIconSize = 32;
// Client width the tool row needs at 96 DPI: the command buttons, and room
// for the device presence text between Write and Info.
constexpr int kToolRowWidth = 774;
constexpr UINT_PTR kKeyBlockTimer = 1000;
constexpr UINT kKeyBlockQuietMs = 500;

// Command buttons with their tooltips, in the order of the tool row.
struct CommandButton {
    int id;
    int x;  // from the left edge; negative: from the right edge
    int icon;
    int tooltip;
};
constexpr CommandButton kCommandButtons[] = {
    {IDC_NEW, 300, IDI_NEW, IDS_TIP_NEW},
    {IDC_OPEN, 370, IDI_OPEN, IDS_TIP_OPEN},
    {IDC_SAVE, 420, IDI_SAVE, IDS_TIP_SAVE},
    {IDC_SAVE_AS_BINARY, 470, IDI_SAVE_AS_BINARY, IDS_TIP_SAVE_AS_BINARY},
    {IDC_MERGE, 490, IDI_MERGE, IDS_TIP_MERGE},
    {IDC_READ, 540, IDI_READ, IDS_TIP_READ},
    {IDC_WRITE, 590, IDI_WRITE, IDS_TIP_WRITE},
    {IDC_INFO, -88, IDI_INFO, IDS_TIP_INFO},
    {IDC_EXIT, -38, IDI_EXIT, IDS_TIP_EXIT},
};

HICON LoadProgramIcon(int id, int size) {
    return static_cast<HICON>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

// The name of the running program, the caption the platform gives a box
// that names none.
std::wstring ProgramName() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path);
    if (const auto slash = name.find_last_of(L"\\/"); slash != std::wstring::npos) name.erase(0, slash + 1);
    if (const auto dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
    return name;
}

std::wstring TabText(PageKind kind) {
    switch (kind) {
    case PageKind::Keyboard: return win::LoadStringOrEmpty(IDS_KEYBOARD);
    case PageKind::Msr: return win::LoadStringOrEmpty(IDS_MSR);
    case PageKind::Keylock: return win::LoadStringOrEmpty(IDS_KEYLOCK);
    default: return win::LoadStringOrEmpty(IDS_TONE_INDICATOR);
    }
}

}  // namespace

CKorvelDlg* CKorvelDlg::hookOwner_ = nullptr;

CKorvelDlg::CKorvelDlg(const std::vector<ModelInfo>& models, DeviceLibrary* library)
    : win::CDialogBase(IDD_KORVEL_DIALOG), models_(models), library_(library), deviceClock_(&SystemClock()) {
    // The key definition dialog captures keys of this window's device.
    if (library_ != nullptr) SetKeyCaptureLibrary(library_);
}

CKorvelDlg::~CKorvelDlg() {
    // Child windows first: the pages must not outlive their parent's handle.
    if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
    background_.reset();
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
    ::SetWindowPos(hwnd_,
                   nullptr,
                   desktop.left + (desktop.right - desktop.left - width) / 2,
                   desktop.top + (desktop.bottom - desktop.top - height) / 2,
                   width,
                   height,
                   SWP_NOZORDER | SWP_NOACTIVATE);

    CreateFonts();
    FillModelCombo();
    PlaceControls();
    CreatePages();
    SetButtonIcons();
    for (int id : {IDC_NEW, IDC_SAVE, IDC_SAVE_AS_BINARY, IDC_MERGE, IDC_READ, IDC_INFO, IDC_WRITE})
        EnableButton(id, false);
    CreateToolTips();

    hookOwner_ = this;
    keyboardHook_ = ::SetWindowsHookExW(WH_KEYBOARD, KeyboardHookProc, nullptr, ::GetCurrentThreadId());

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

int CKorvelDlg::Px(int pixels) const { return win::ScaleForDpi(pixels, dpi_); }

void CKorvelDlg::SetWindowIcons() {
    icon_ = LoadProgramIcon(IDR_MAINFRAME, Px(32));
    smallIcon_ = LoadProgramIcon(IDR_MAINFRAME, Px(16));
    Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
}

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

void CKorvelDlg::FillModelCombo() {
    modelCombo_.ResetContent();
    modelCombo_.SetItemData(modelCombo_.AddString(win::LoadStringOrEmpty(IDS_SELECT_DEVICE_MODEL)), 0);
    for (const ModelInfo& model : models_) {
        modelCombo_.SetItemData(modelCombo_.AddString(ToWide(model.name)), model.id);
    }
    modelCombo_.SetCurSel(0);
}

void CKorvelDlg::PlaceControls() {
    ArrangeFrame();
    tab_.Show(false);
    statusList_.Show(false);
    win::CWindow(Item(IDC_SAVE_AS_BINARY)).Show(false);
    win::CWindow(Item(IDC_FW_VERSION)).SetText(L"");
    win::CWindow(Item(IDC_FW_VERSION)).Show(false);
    win::CWindow(Item(IDC_ALL_DEVICES)).Show(false);
}

void CKorvelDlg::ArrangeFrame() {
    const RECT client = ClientRect();
    tab_.Move(Px(10), Px(50), client.right - Px(20), client.bottom - Px(120));
    statusList_.Move(Px(10), client.bottom - Px(65), client.right - Px(20), Px(60));
    ArrangeToolRow();
}

void CKorvelDlg::ArrangePages() {
    const RECT tabClient = tab_.ClientRect();
    for (win::CDialogBase* page : {static_cast<win::CDialogBase*>(&msrPage_),
                                   static_cast<win::CDialogBase*>(&keyboardPage_),
                                   static_cast<win::CDialogBase*>(&keylockPage_),
                                   static_cast<win::CDialogBase*>(&tonePage_)}) {
        page->Move(Px(5), Px(25), tabClient.right - Px(10), tabClient.bottom - Px(30));
    }
}

void CKorvelDlg::OnDpiChanged(UINT dpi, const RECT& suggested) {
    dpi_ = dpi;
    ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    CreateFonts();
    SetWindowIcons();
    ArrangeFrame();
    ArrangePages();
    PlaceSelectModelButton();
    PlaceDevicePresence();
    SetButtonIcons();
    UpdateCommandButtons();
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

int CKorvelDlg::ToolPx(int pixels) const { return win::ScaleForDpi(pixels, toolDpi_); }

void CKorvelDlg::ArrangeToolRow() {
    const int width = ClientRect().right;
    // The row scales with the DPI as long as the window could grow with it;
    // a window the work area holds back gets a row as wide as it is.
    toolDpi_ = std::min<UINT>(dpi_, static_cast<UINT>(::MulDiv(width, win::kDefaultDpi, kToolRowWidth)));
    for (const CommandButton& button : kCommandButtons) {
        const int x = button.x >= 0 ? ToolPx(button.x) : width + ToolPx(button.x);
        win::CWindow(Item(button.id)).Move(x, ToolPx(5), ToolPx(kCommandButtonSize), ToolPx(kCommandButtonSize));
    }
    ArrangeTabRow();
}

void CKorvelDlg::ArrangeTabRow() {
    // The F/W version line runs from the last tab to the "all devices" box,
    // which ends at the window's right edge; both stay inside the tab row,
    // above the line under the tabs, however tall the row is at this scale.
    const RECT tabRect = tab_.RectInParent();
    RECT display = tabRect;
    tab_.Send(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    const int rowHeight = display.top - tabRect.top - Px(3);
    HDC dc = ::GetDC(hwnd_);
    const HGDIOBJ previous = ::SelectObject(dc, Font());
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(hwnd_, dc);
    const int height = static_cast<int>(metrics.tmHeight) + Px(2);
    const auto placeInRow = [&](const win::CWindow& control, int x, int width) {
        control.Move(x, tabRect.top + std::max(0, (rowHeight - height) / 2), width, height);
    };
    win::CWindow allDevices(Item(IDC_ALL_DEVICES));
    const RECT allDevicesRect = allDevices.RectInParent();
    const int allDevicesWidth = allDevicesRect.right - allDevicesRect.left;
    const int allDevicesX = ClientRect().right - Px(kControlGap) - allDevicesWidth;
    placeInRow(allDevices, allDevicesX, allDevicesWidth);
    int firmwareX = Px(310);
    if (const int tabs = tab_.GetItemCount(); tabs > 0) {
        RECT last{};
        tab_.Send(TCM_GETITEMRECT, static_cast<WPARAM>(tabs - 1), reinterpret_cast<LPARAM>(&last));
        firmwareX = std::min(firmwareX, static_cast<int>(tabRect.left + last.right) + Px(kControlGap));
    }
    placeInRow(win::CWindow(Item(IDC_FW_VERSION)), firmwareX, allDevicesX - Px(kControlGap) - firmwareX);
}

void CKorvelDlg::CreatePages() {
    // Keyboard navigation reaches the controls of the pages inside the tab.
    ::SetWindowLongPtrW(tab_, GWL_EXSTYLE, ::GetWindowLongPtrW(tab_, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    for (win::CDialogBase* page : {static_cast<win::CDialogBase*>(&msrPage_),
                                   static_cast<win::CDialogBase*>(&keyboardPage_),
                                   static_cast<win::CDialogBase*>(&keylockPage_),
                                   static_cast<win::CDialogBase*>(&tonePage_)}) {
        page->Create(tab_);
    }
    ArrangePages();
    for (CDlgTabKbd* page : {&keyboardPage_, &keylockPage_}) page->SetSession(session_);
    msrPage_.SetSession(session_);
}

void CKorvelDlg::SetButtonIcons() {
    for (const CommandButton& button : kCommandButtons) {
        // Drawn here, so that a disabled button shows its picture greyed.
        const HWND control = Item(button.id);
        const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
        ::SetWindowLongPtrW(control, GWL_STYLE, (style & ~static_cast<LONG_PTR>(BS_TYPEMASK | BS_ICON)) | BS_OWNERDRAW);
        SetButtonIcon(button.id, button.icon);
    }
}

bool CKorvelDlg::DrawCommandButton(const DRAWITEMSTRUCT& item) const {
    if (item.CtlType != ODT_BUTTON) return false;
    const bool pushed = (item.itemState & ODS_SELECTED) != 0;
    RECT rect = item.rcItem;
    ::DrawFrameControl(item.hDC, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const HICON icon = win::CButton(item.hwndItem).Icon();
    const int size = ToolPx(kCommandIconSize);
    const int x = (rect.right - rect.left - size) / 2 + (pushed ? 1 : 0);
    const int y = (rect.bottom - rect.top - size) / 2 + (pushed ? 1 : 0);
    if (icon != nullptr && (item.itemState & ODS_DISABLED) != 0) {
        DrawDisabledIcon(item.hDC, x, y, size, icon);
    } else if (icon != nullptr) {
        ::DrawIconEx(item.hDC, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
    }
    if ((item.itemState & ODS_FOCUS) != 0) {
        ::InflateRect(&rect, -4, -4);
        ::DrawFocusRect(item.hDC, &rect);
    }
    return true;
}

void CKorvelDlg::DrawDisabledIcon(HDC dc, int x, int y, int size, HICON icon) {
    // The icon is drawn on the button face off screen, then turned grey.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        ::DeleteDC(memory);
        return;
    }
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    const COLORREF faceColour = ::GetSysColor(COLOR_BTNFACE);
    const RECT all{0, 0, size, size};
    HBRUSH face = ::CreateSolidBrush(faceColour);
    ::FillRect(memory, &all, face);
    ::DeleteObject(face);
    ::DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    ::GdiFlush();
    const std::uint32_t faceRgb = static_cast<std::uint32_t>(GetRValue(faceColour)) << 16 |
                                  static_cast<std::uint32_t>(GetGValue(faceColour)) << 8 | GetBValue(faceColour);
    ApplyDisabledLook(std::span<std::uint32_t>(static_cast<std::uint32_t*>(bits),
                                               static_cast<std::size_t>(size) * static_cast<std::size_t>(size)),
                      faceRgb);
    ::BitBlt(dc, x, y, size, size, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

void CKorvelDlg::CreateToolTips() {
    toolTip_.Create(hwnd_);
    for (const CommandButton& button : kCommandButtons) {
        toolTip_.AddTool(Item(button.id), win::LoadStringOrEmpty(static_cast<UINT>(button.tooltip)));
    }
    toolTip_.AddTool(Item(IDC_ALL_DEVICES), win::LoadStringOrEmpty(IDS_TIP_ALL_DEVICES));
}

void CKorvelDlg::ShowSelectModelButton() {
    // The combo only holds the selection from now on; the user picks models
    // with the button, which takes the combo's place.
    modelCombo_.Show(false);
    modelCombo_.Enable(false);
    win::CButton selectModel(Item(IDC_SELECT_MODEL));
    ShowSelectedModelName();
    PlaceSelectModelButton();
    selectModel.Show(true);
    selectModel.Enable(true);
}

void CKorvelDlg::PlaceSelectModelButton() {
    const RECT comboRect = modelCombo_.RectInParent();
    // It ends before the first command button: nothing may cover New.
    const int right = std::min<int>(comboRect.right, win::CWindow(Item(IDC_NEW)).RectInParent().left - Px(kControlGap));
    win::CWindow(Item(IDC_SELECT_MODEL))
        .Move(comboRect.left, comboRect.top, right - comboRect.left, comboRect.bottom - comboRect.top);
}

// ---- Messages ------------------------------------------------------------------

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
    case WM_DPICHANGED:
        OnDpiChanged(HIWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return true;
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
        win::CWindow(Item(IDC_FW_VERSION)).SetText(lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"");
        return true;
    default: return false;
    }
}

void CKorvelDlg::OnDestroy() {
    keyboardPage_.SetPageImage(nullptr);
    keylockPage_.SetPageImage(nullptr);
    msrPage_.Detach();
    tonePage_.SetPageImage(nullptr);
    image_.reset();
    if (keyboardHook_ != nullptr) ::UnhookWindowsHookEx(keyboardHook_);
    keyboardHook_ = nullptr;
    if (hookOwner_ == this) hookOwner_ = nullptr;
    ::KillTimer(hwnd_, kKeyBlockTimer);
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
    const std::u16string detailLine = ShowMessageDetail(detail != nullptr ? ToU16(detail) : u"", code);
    const auto message = win::LoadResString(id);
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
    return answer == IDOK || answer == IDYES;
}

void CKorvelDlg::AddLogLine(const std::wstring& text) {
    // Without redraw the list box sets its scroll bar once, not once for the
    // line dropped and again for the line added: under Wine each scroll bar
    // update redraws it, about 4 ms.
    statusList_.Send(WM_SETREDRAW, FALSE);
    while (statusList_.GetCount() >= kMaxLogLines) statusList_.DeleteString(statusList_.GetCount() - 1);
    statusList_.InsertString(0, ToWide(FormatLogLine(LocalNow(), ToU16(text))));
    statusList_.SetCurSel(0);
    statusList_.Send(WM_SETREDRAW, TRUE);
    statusList_.Invalidate();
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

// ---- Image, pages and buttons ------------------------------------------------------

const ModelInfo* CKorvelDlg::FindModel(int id) const {
    for (const ModelInfo& model : models_) {
        if (model.id == id) return &model;
    }
    return nullptr;
}

void CKorvelDlg::UpdateCaption() {
    const std::u16string modelName = image_ ? image_->Data().ModelName() : std::u16string();
    SetText(WithSimulatedMark(
        ToWide(FormatCaption(ToU16(currentFileName_), modelName, ToU16(ApplicationTitle()), ToU16(ApplicationVersion()))),
        library_));
}

void CKorvelDlg::SyncModelSelection() {
    const std::optional<int> modelId = image_ ? std::optional<int>(image_->Data().modelId) : std::nullopt;
    modelCombo_.SetCurSel(ComboIndexForModel(models_, modelId));
    ShowSelectedModelName();
}

void CKorvelDlg::ShowSelectedModelName() {
    win::CWindow(Item(IDC_SELECT_MODEL)).SetText(modelCombo_.GetItemText(modelCombo_.GetCurSel()));
}

win::CDialogBase* CKorvelDlg::Page(PageKind kind) {
    switch (kind) {
    case PageKind::Keyboard: return &keyboardPage_;
    case PageKind::Msr: return &msrPage_;
    case PageKind::Keylock: return &keylockPage_;
    case PageKind::Tone: return &tonePage_;
    default: return nullptr;
    }
}

PageKind CKorvelDlg::CurrentPageKind() const {
    return currentPage_ != nullptr ? pageKinds_[static_cast<size_t>(currentPageIndex_)] : PageKind::None;
}

void CKorvelDlg::AttachImage(PageKind kind) {
    switch (kind) {
    case PageKind::Keyboard: keyboardPage_.SetPageImage(image_.get()); break;
    case PageKind::Msr: msrPage_.Attach(image_.get()); break;
    case PageKind::Keylock: keylockPage_.SetPageImage(image_.get()); break;
    case PageKind::Tone: tonePage_.SetPageImage(image_.get()); break;
    default: break;
    }
}

void CKorvelDlg::RebuildPages() {
    SelectPage(-1);
    pageTable_.fill(nullptr);
    pageKinds_.fill(PageKind::None);
    for (PageKind kind : {PageKind::Keyboard, PageKind::Msr, PageKind::Keylock, PageKind::Tone})
        Page(kind)->Show(false);
    tab_.DeleteAllItems();
    tab_.Show(false);
    statusList_.Show(false);
    win::CWindow(Item(IDC_ALL_DEVICES)).Show(false);
    if (!image_) return;

    tab_.Show(true);
    statusList_.Show(true);
    win::CWindow(Item(IDC_FW_VERSION)).Show(true);
    win::CWindow(Item(IDC_ALL_DEVICES)).Show(true);
    int index = 0;
    for (PageKind kind : PagesForFunctions(image_->Data().functions)) {
        tab_.InsertItem(index, TabText(kind));
        AttachImage(kind);
        pageTable_[static_cast<size_t>(index)] = Page(kind);
        pageKinds_[static_cast<size_t>(index)] = kind;
        ++index;
    }
    if (pageTable_[0] != nullptr) SelectPage(0);
    ArrangeTabRow();
}

void CKorvelDlg::SelectPage(int index) {
    currentPageIndex_ =
        index >= 0 && index < kPageSlots && pageTable_[static_cast<size_t>(index)] != nullptr ? index : -1;
    currentPage_ = currentPageIndex_ >= 0 ? pageTable_[static_cast<size_t>(currentPageIndex_)] : nullptr;
    if (currentPage_ != nullptr) currentPage_->Show(true);
}

bool CKorvelDlg::OnPageSwitchKey(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || (::GetKeyState(VK_CONTROL) & 0x8000) == 0) return false;
    const int count = tab_.GetItemCount();
    if (count < 2 || !tab_.IsVisible()) return true;
    const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const int next = (tab_.GetCurSel() + (back ? count - 1 : 1)) % count;
    // The same steps as a click on the tab: the page left stores its values.
    if (!StoreLeftPage()) return true;
    tab_.SetCurSel(next);
    OnTabChanged();
    if (currentPage_ != nullptr) {
        if (const HWND first = ::GetNextDlgTabItem(*currentPage_, nullptr, FALSE)) {
            Send(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
        }
    }
    return true;
}

void CKorvelDlg::OnTabChanged() {
    for (win::CDialogBase* page : pageTable_) {
        if (page != nullptr) page->Show(false);
    }
    SelectPage(tab_.GetCurSel());
    UpdateCommandButtons();
}

void CKorvelDlg::UpdateCommandButtons() {
    const CommandButtonStates states =
        CommandButtonsFor(image_ != nullptr, CurrentPageKind(), image_ ? image_->Data().msrLayout : 0);
    EnableButton(IDC_NEW, states.newButton);
    EnableButton(IDC_OPEN, states.open);
    EnableButton(IDC_SAVE, states.save);
    EnableButton(IDC_SAVE_AS_BINARY, states.saveAsBinary);
    EnableButton(IDC_MERGE, states.merge);
    EnableButton(IDC_READ, states.read);
    EnableButton(IDC_INFO, states.info);
    EnableButton(IDC_WRITE, states.write);
    if (!image_) return;
    SetButtonIcon(IDC_READ, states.readIcon);
    SetButtonIcon(IDC_WRITE, states.writeIcon);
}

void CKorvelDlg::EnableButton(int id, bool enable) const { win::CWindow(Item(id)).Enable(enable); }

void CKorvelDlg::SetButtonIcon(int id, int iconId) const {
    win::CButton(Item(id)).SetIcon(LoadProgramIcon(iconId, ToolPx(kCommandIconSize)));
}

void CKorvelDlg::ClearConfiguration() {
    if (image_) {
        keyboardPage_.SetPageImage(nullptr);
        keylockPage_.SetPageImage(nullptr);
        msrPage_.Detach();
        tonePage_.SetPageImage(nullptr);
        session_.Detach();
        image_.reset();
        currentFileName_.clear();
    }
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EnableButton(id, false);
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
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EnableButton(id, true);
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
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EnableButton(id, true);
}

bool CKorvelDlg::StorePagesIntoImage() {
    if (!image_) return false;
    // Each page's values are a step of their own, undone on their page.
    const std::uint8_t functions = image_->Data().functions;
    if (functions & FN_MSR) {
        if (!msrPage_.Apply()) return false;
        RecordEdit({EditKind::PageSettings, {PageKind::Msr, -1}});
    }
    StoreKeylockPage();
    return true;
}

void CKorvelDlg::StoreKeylockPage() {
    if (!(image_->Data().functions & FN_KEYLOCK)) return;
    keylockPage_.StorePageOptions();
    RecordEdit({EditKind::PageSettings, {PageKind::Keylock, -1}});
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
            ShowMessage(L"Device Object creation failure.", IDS_DEVICE_OBJECT_FAILURE, hwnd_, MB_ICONERROR | MB_OK, -1);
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
        if (!StorePagesIntoImage()) StoreKeylockPage();
        image_->SetModel(*chosen);
        StartHistory();
        LogMessageById(IDS_MODEL_CHANGED);
        break;
    }
    if (plan.reloadAfterwards) Post(UM_RELOAD_CONFIG, 0, -1);
}

void CKorvelDlg::OnNew() {
    if (!Ask(IDS_NEW_QUESTION, MB_ICONQUESTION | MB_YESNO)) return;
    ClearConfiguration();
    Post(UM_RELOAD_CONFIG, 0, -1);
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
    dialog.SetInitialSelection(modelCombo_.GetCurSel() - 1);
    if (dialog.DoModal(hwnd_) != IDOK) return;
    const int chosen = dialog.SelectedIndex();
    if (chosen < 0 || chosen >= static_cast<int>(models_.size())) return;
    modelCombo_.SetCurSel(chosen + 1);
    OnModelChanged();
    // A refused change leaves the current model; the button names it.
    SyncModelSelection();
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
    if (transferRunning_ && kind < 3) {
        deferredReloads_ |= 1 << kind;
    } else {
        ReloadPageAfterTransfer(static_cast<int>(kind));
    }
    const TransferPart part = TransferPartOf(static_cast<int>(kind));
    const std::wstring name = part.nameId != 0 ? win::LoadStringOrEmpty(static_cast<UINT>(part.nameId)) : L"Unknown";
    const std::wstring text =
        win::LoadStringOrEmpty(written != 0 ? IDS_CONFIG_STORED_TO_DEVICE : IDS_CONFIG_LOADED_FROM_DEVICE);
    AddLogLine(ToWide(WithNameInParentheses(ToU16(text), ToU16(name))));
}

void CKorvelDlg::ReloadPageAfterTransfer(int kind) {
    const TransferPart part = TransferPartOf(kind);
    if (win::CDialogBase* page = Page(part.page); page != nullptr && page->Exists()) {
        page->Post(UM_RELOAD_CONFIG, 0, part.reloadParam);
    }
}

void CKorvelDlg::OnGlobalVolume(LPARAM commonVolume) {
    const std::optional<int> level = CDlgGlobalVolume::Ask(hwnd_, static_cast<int>(commonVolume));
    if (level && currentPage_ != nullptr) currentPage_->Post(UM_APPLY_VOLUME, 0, *level);
}

void CKorvelDlg::OnLanguageChanged() {
    for (win::CDialogBase* page : pageTable_) {
        if (page != nullptr && page->Exists()) page->Post(UM_LANGUAGE_CHANGED, 0, 0);
    }
}

// ---- Key block around device transfers --------------------------------------------------------

void CKorvelDlg::RunWithKeysBlocked(const std::function<void()>& transfer) {
    keyBlock_.TransferStarts();
    transfer();
    keyBlock_.TransferEnded();
}

void CKorvelDlg::OnTimer(UINT_PTR id) {
    if (id == kDevicePresenceTimer) {
        UpdateDevicePresence();
        return;
    }
    if (id != kKeyBlockTimer) return;
    ::KillTimer(hwnd_, kKeyBlockTimer);
    keyBlock_.QuietPeriodPassed();
}

LRESULT CALLBACK CKorvelDlg::KeyboardHookProc(int code, WPARAM wp, LPARAM lp) {
    CKorvelDlg* owner = hookOwner_;
    if (code >= 0 && owner != nullptr && ApplicationMainWindow() != nullptr) {
        const KeyBlock::Decision decision = owner->keyBlock_.OnKey();
        if (decision.restartTimer) ::SetTimer(owner->hwnd_, kKeyBlockTimer, kKeyBlockQuietMs, nullptr);
        if (decision.swallow) return 1;
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace korvel::editor
