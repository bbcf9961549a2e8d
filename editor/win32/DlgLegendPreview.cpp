#include "DlgLegendPreview.h"

#include <algorithm>
#include <string>

#include "DeviceMessages.h"
#include "Dpi.h"
#include "LegendPageView.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "Window.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// IDD_LEGEND_PREVIEW's size in dialog units.
constexpr int kTemplateWidth = 440;
constexpr int kTemplateHeight = 300;

}  // namespace

CDlgLegendPreview::CDlgLegendPreview(const legends::LegendSheet& sheet)
    : win::CDialogBase(IDD_LEGEND_PREVIEW), sheet_(sheet) {
    RegisterLegendPageView();
}

BOOL CDlgLegendPreview::OnInitDialog() {
    // The template's own client area: the system clamps a dialog larger than
    // the screen, but its controls keep the places the template gives them.
    templateClient_ = {0, 0, kTemplateWidth, kTemplateHeight};
    ::MapDialogRect(hwnd_, &templateClient_);
    templatePage_ = win::CWindow(Item(IDC_LEGEND_PAGE)).RectInParent();
    const RECT window = WindowRect();
    templateWindow_ = {window.right - window.left, window.bottom - window.top};
    for (const int id : {IDC_LEGEND_PAGE_TEXT, IDC_LEGEND_PREVIOUS, IDC_LEGEND_NEXT, IDC_LEGEND_PRINT, IDCANCEL}) {
        bottomRow_.push_back({id, win::CWindow(Item(id)).RectInParent(), id != IDC_LEGEND_PAGE_TEXT});
    }
    FitToWorkArea();
    Layout();
    ShowPage(0);
    return TRUE;
}

// A page at screen scale is larger than most screens: the dialog takes what
// the work area has and no more, and the user may make it larger or smaller.
void CDlgLegendPreview::FitToWorkArea() {
    const RECT work = win::WorkAreaOf(hwnd_);
    const RECT window = WindowRect();
    const int width = std::min<int>(window.right - window.left, work.right - work.left);
    const int height = std::min<int>(window.bottom - window.top, work.bottom - work.top);
    const int left = std::clamp<int>(window.left, work.left, work.right - width);
    const int top = std::clamp<int>(window.top, work.top, work.bottom - height);
    Move(left, top, width, height);
}

void CDlgLegendPreview::Layout() {
    const RECT client = ClientRect();
    const int bottomShift = client.bottom - templateClient_.bottom;
    const int rightShift = client.right - templateClient_.right;
    int firstButton = client.right;
    for (const BottomControl& control : bottomRow_) {
        if (!control.fromRight) continue;
        const int left = control.rect.left + rightShift;
        firstButton = std::min(firstButton, left);
        win::CWindow(Item(control.id))
            .Move(left, control.rect.top + bottomShift, control.rect.right - control.rect.left,
                  control.rect.bottom - control.rect.top);
    }
    for (const BottomControl& control : bottomRow_) {
        if (control.fromRight) continue;
        // The page line gives way to the buttons when the dialog is narrow.
        const int right = std::min<int>(control.rect.right, firstButton - control.rect.left);
        win::CWindow(Item(control.id))
            .Move(control.rect.left, control.rect.top + bottomShift, std::max<int>(right - control.rect.left, 0),
                  control.rect.bottom - control.rect.top);
    }
    win::CWindow(Item(IDC_LEGEND_PAGE))
        .Move(templatePage_.left, templatePage_.top,
              std::max<int>(templatePage_.right - templatePage_.left + rightShift, 0),
              std::max<int>(templatePage_.bottom - templatePage_.top + bottomShift, 0));
    Invalidate();
}

bool CDlgLegendPreview::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_SIZE:
        if (!bottomRow_.empty()) Layout();
        return false;
    case WM_GETMINMAXINFO: {
        // Room for the buttons and a little of the page.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lp);
        limits->ptMinTrackSize.x = templateWindow_.cx / 2;
        limits->ptMinTrackSize.y = templateWindow_.cy / 2;
        result = 0;
        return templateWindow_.cx > 0;
    }
    default: return win::CDialogBase::OnMessage(msg, wp, lp, result);
    }
}

bool CDlgLegendPreview::OnCommand(int id, int code, HWND control) {
    switch (id) {
    case IDC_LEGEND_PREVIOUS:
        if (page_ > 0) ShowPage(page_ - 1);
        return true;
    case IDC_LEGEND_NEXT:
        if (page_ + 1 < sheet_.pages.size()) ShowPage(page_ + 1);
        return true;
    case IDC_LEGEND_PRINT: EndDialog(IDC_LEGEND_PRINT); return true;
    default: return win::CDialogBase::OnCommand(id, code, control);
    }
}

void CDlgLegendPreview::ShowPage(std::size_t page) {
    if (page >= sheet_.pages.size()) return;
    page_ = page;
    ShowLegendPage(Item(IDC_LEGEND_PAGE), sheet_, page);
    std::u16string text = ToU16(win::LoadStringOrProgramText(IDS_LEGEND_PREVIEW_PAGE));
    for (const std::size_t number : {page + 1, sheet_.pages.size(), std::size_t(sheet_.pages[page].layer) + 1}) {
        text = FormatWithText(text, ToU16(std::to_wstring(number)));
    }
    SetItemText(IDC_LEGEND_PAGE_TEXT, ToWide(text));
    const HWND focus = ::GetFocus();
    EnableItem(IDC_LEGEND_PREVIOUS, page > 0);
    EnableItem(IDC_LEGEND_NEXT, page + 1 < sheet_.pages.size());
    // A button that just disabled itself gives the focus to the page.
    if (focus != nullptr && !::IsWindowEnabled(focus)) ::SetFocus(Item(IDC_LEGEND_PAGE));
}

}  // namespace korvel::editor
