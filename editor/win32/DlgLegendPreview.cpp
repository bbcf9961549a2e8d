#include "DlgLegendPreview.h"

#include <string>

#include "DeviceMessages.h"
#include "LegendPageView.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "Window.h"
#include "resource.h"

namespace korvel::editor {

CDlgLegendPreview::CDlgLegendPreview(const legends::LegendSheet& sheet)
    : win::CDialogBase(IDD_LEGEND_PREVIEW), sheet_(sheet) {
    RegisterLegendPageView();
}

BOOL CDlgLegendPreview::OnInitDialog() {
    ShowPage(0);
    return TRUE;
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
    win::CWindow(Item(IDC_LEGEND_PAGE_TEXT)).SetText(ToWide(text));
    const HWND focus = ::GetFocus();
    win::CWindow(Item(IDC_LEGEND_PREVIOUS)).Enable(page > 0);
    win::CWindow(Item(IDC_LEGEND_NEXT)).Enable(page + 1 < sheet_.pages.size());
    // A button that just disabled itself gives the focus to the page.
    if (focus != nullptr && !::IsWindowEnabled(focus)) ::SetFocus(Item(IDC_LEGEND_PAGE));
}

}  // namespace korvel::editor
