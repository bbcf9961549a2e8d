// Where the main window's controls sit: the tab with its pages, the status
// list, the row beside the tabs and the Select Model button, for the
// window's size and DPI, and the move to another DPI.
#include <algorithm>

#include "Dpi.h"
#include "KorvelDlg.h"
#include "resource.h"

namespace korvel::editor {

namespace {

constexpr int kControlGap = 8;

}  // namespace

int CKorvelDlg::Px(int pixels) const { return win::ScaleForDpi(pixels, dpi_); }

void CKorvelDlg::PlaceControls() {
    ArrangeFrame();
    tab_.Show(false);
    statusList_.Show(false);
    ShowItem(IDC_SAVE_AS_BINARY, false);
    SetItemText(IDC_FW_VERSION, L"");
    ShowItem(IDC_FW_VERSION, false);
    ShowItem(IDC_ALL_DEVICES, false);
}

void CKorvelDlg::ArrangeFrame() {
    const RECT client = ClientRect();
    tab_.Move(Px(10), Px(50), client.right - Px(20), client.bottom - Px(120));
    statusList_.Move(Px(10), client.bottom - Px(65), client.right - Px(20), Px(60));
    ArrangeToolRow();
}

void CKorvelDlg::ArrangePages() {
    const RECT tabClient = tab_.ClientRect();
    for (CConfigPage* page : pages_) {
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

void CKorvelDlg::PlaceSelectModelButton() {
    const RECT comboRect = modelCombo_.RectInParent();
    // It ends before the first command button: nothing may cover New.
    const int right = std::min<int>(comboRect.right, win::CWindow(Item(IDC_NEW)).RectInParent().left - Px(kControlGap));
    win::CWindow(Item(IDC_SELECT_MODEL))
        .Move(comboRect.left, comboRect.top, right - comboRect.left, comboRect.bottom - comboRect.top);
}

}  // namespace korvel::editor
