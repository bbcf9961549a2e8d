// The main window's tool row: the command buttons with their icons and
// tooltips, where they sit for the window's width and DPI, and which of them
// work for the image and page shown.
#include <algorithm>

#include "Dpi.h"
#include "IconButton.h"
#include "KorvelDlg.h"
#include "ResourceModule.h"
#include "resource.h"

namespace korvel::editor {

namespace {

constexpr int kCommandButtonSize = 36;
constexpr int kCommandIconSize = 32;
// Client width the tool row needs at 96 DPI: the command buttons, and room
// for the device presence text between Write and Info.
constexpr int kToolRowWidth = 774;

// Command buttons with their tooltips, in the order of the tool row.
struct CommandButton {
    int id;
    int x;  // from the left edge; negative: from the right edge
    int icon;
    int tooltip;
};
constexpr CommandButton kCommandButtons[] = {
    {IDC_NEW, 300, IDI_NEW, IDS_TIP_NEW},       {IDC_OPEN, 370, IDI_OPEN, IDS_TIP_OPEN},
    {IDC_SAVE, 420, IDI_SAVE, IDS_TIP_SAVE},    {IDC_SAVE_AS_BINARY, 470, IDI_SAVE_AS_BINARY, IDS_TIP_SAVE_AS_BINARY},
    {IDC_MERGE, 490, IDI_MERGE, IDS_TIP_MERGE}, {IDC_READ, 540, IDI_READ, IDS_TIP_READ},
    {IDC_WRITE, 590, IDI_WRITE, IDS_TIP_WRITE}, {IDC_INFO, -88, IDI_INFO, IDS_TIP_INFO},
    {IDC_EXIT, -38, IDI_EXIT, IDS_TIP_EXIT},
};

}  // namespace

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

void CKorvelDlg::SetButtonIcons() {
    for (const CommandButton& button : kCommandButtons) {
        // Drawn here, so that a disabled button shows its picture greyed.
        win::MakeIconButton(Item(button.id));
        SetButtonIcon(button.id, button.icon);
    }
}

bool CKorvelDlg::DrawCommandButton(const DRAWITEMSTRUCT& item) const {
    return win::DrawIconButton(item, ToolPx(kCommandIconSize));
}

void CKorvelDlg::CreateToolTips() {
    toolTip_.Create(hwnd_);
    for (const CommandButton& button : kCommandButtons) {
        toolTip_.AddTool(Item(button.id), win::LoadStringOrEmpty(static_cast<UINT>(button.tooltip)));
    }
    toolTip_.AddTool(Item(IDC_ALL_DEVICES), win::LoadStringOrEmpty(IDS_TIP_ALL_DEVICES));
}

void CKorvelDlg::UpdateCommandButtons() {
    const CommandButtonStates states =
        CommandButtonsFor(image_ != nullptr, CurrentPageKind(), image_ ? image_->Data().msrLayout : 0);
    EnableItem(IDC_NEW, states.newButton);
    EnableItem(IDC_OPEN, states.open);
    EnableItem(IDC_SAVE, states.save);
    EnableItem(IDC_SAVE_AS_BINARY, states.saveAsBinary);
    EnableItem(IDC_MERGE, states.merge);
    EnableItem(IDC_READ, states.read);
    EnableItem(IDC_INFO, states.info);
    EnableItem(IDC_WRITE, states.write);
    if (!image_) return;
    SetButtonIcon(IDC_READ, states.readIcon);
    SetButtonIcon(IDC_WRITE, states.writeIcon);
}

void CKorvelDlg::SetButtonIcon(int id, int iconId) const {
    win::SetIconButtonIcon(Item(id), iconId, ToolPx(kCommandIconSize));
}

}  // namespace korvel::editor
