/*
 * Runs a dialog page whose mode, fixed at construction, decides which controls show and whether an
 * option is stored. SetPageImage reads that option from the image's settings record, a click
 * changes only the member, and StorePageOptions writes it back. The page keeps a plain pointer to
 * the image and never deletes it, so the image must stay alive until SetPageImage detaches it.
 */
#include "DlgTabKbd.h"

#include <cstring>

#include "DevConfig.h"
#include "Localize.h"
#include "Messages.h"
#include "ResourceModule.h"
#include "resource.h"

namespace korvel::editor {

CDlgTabKbd::CDlgTabKbd(KeyPageMode mode) : win::CDialogBase(IDD_TAB_KBD), mode_(mode) {}

CDlgTabKbd::~CDlgTabKbd() {
    toolTip_.Destroy();
    // The font was created in OnInitDialog and belongs to the page; a control given a font does
    // not delete it.
    if (layerFont_ != nullptr) ::DeleteObject(layerFont_);
}

BOOL CDlgTabKbd::OnInitDialog() {
    LOGFONTW font{};
    ::GetObjectW(Font(), sizeof(font), &font);
    // Starting from the dialog's own font keeps its face. A negative height asks for a character
    // height of 13 rather than a cell height.
    font.lfHeight = -13;
    font.lfWeight = FW_BOLD;
    layerFont_ = ::CreateFontIndirectW(&font);

    win::CComboBox layers(Item(IDC_LAYER_COMBO));
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const int index = layers.AddString(L"   Layer " + std::to_wstring(layer + 1));
        layers.SetItemData(index, layer);
    }
    layers.SetCurSel(0);
    layers.SetFont(layerFont_);

    // LR_SHARED leaves the icon to the system, so nothing here destroys it.
    win::CButton(Item(IDC_VOLUME_BUTTON))
        .SetIcon(static_cast<HICON>(::LoadImageW(
            win::ProgramModule(), MAKEINTRESOURCEW(IDI_VOLUME_MIXED), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED)));

    toolTip_.Create(hwnd_);
    toolTip_.SetBackgroundColor(RGB(207, 255, 0));
    toolTip_.SetDelayTime(TTDT_AUTOPOP, 30000);
    toolTip_.SetDelayTime(TTDT_INITIAL, 10);
    toolTip_.SetDelayTime(TTDT_RESHOW, 10);
    toolTip_.AddTool(Item(IDC_VOLUME_BUTTON), win::LoadStringOrEmpty(IDS_TIP_GLOBAL_VOLUME));

    const bool keylock = mode_ == KeyPageMode::Keylock;
    // The controls are disabled as well as hidden, because a hidden control that is enabled can
    // still be reached by its mnemonic.
    for (int id : {IDC_LAYER_COMBO, IDC_CLEAR_LAYER}) {
        win::CWindow(Item(id)).Show(!keylock);
        win::CWindow(Item(id)).Enable(!keylock);
    }
    win::CWindow(Item(IDC_NOTIFY_KEYLOCK)).Show(keylock);
    win::CWindow(Item(IDC_NOTIFY_KEYLOCK)).Enable(keylock);

    LocalizeDialogControls(hwnd_);
    return TRUE;
}

void CDlgTabKbd::SetPageImage(CDevConfig* image) {
    if (image_ != nullptr) {
        image_ = nullptr;
        firmwareVersion_.clear();
    }
    if (image == nullptr) return;
    image_ = image;
    if (mode_ == KeyPageMode::Keylock && hwnd_ != nullptr) {
        const KeyRecord* settings = image_->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 0);
        // A missing record counts as the option being off.
        notifyKeylockOnReset_ = settings != nullptr && settings->codes[1] == 1;
        win::CButton(Item(IDC_NOTIFY_KEYLOCK)).SetCheck(notifyKeylockOnReset_ != 0);
    }
}

void CDlgTabKbd::StorePageOptions() {
    if (mode_ != KeyPageMode::Keylock || image_ == nullptr) return;
    if (hwnd_ != nullptr) notifyKeylockOnReset_ = win::CButton(Item(IDC_NOTIFY_KEYLOCK)).IsChecked();
    KeyRecord* settings = image_->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 0);
    if (settings == nullptr) return;
    // Clearing the whole record first leaves codes[1] as the only code that can be non-zero; 1
    // there is what SetPageImage reads back as on.
    std::memset(settings, 0, sizeof(*settings));
    // Byte 3 of the record: notify the keylock position on keyboard reset.
    if (notifyKeylockOnReset_ != 0) settings->codes[1] = 1;
    image_->modified = true;
}

bool CDlgTabKbd::OnCommand(int id, int code, HWND control) {
    if (id == IDC_NOTIFY_KEYLOCK && code == BN_CLICKED) {
        notifyKeylockOnReset_ = win::CButton(control).IsChecked();
        return true;
    }
    return win::CDialogBase::OnCommand(id, code, control);
}

bool CDlgTabKbd::OnMessage(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    if (msg != UM_SET_FW_VERSION) return false;
    // The text is copied into the member, so the sender's buffer needs to last only until the
    // message returns. A null pointer empties the display.
    ShowFirmwareVersion(lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"");
    result = 0;
    return true;
}

void CDlgTabKbd::ShowFirmwareVersion(const std::wstring& text) {
    firmwareVersion_ = text;
    win::CWindow(Item(IDC_FW_VERSION)).SetText(firmwareVersion_);
}

bool CDlgTabKbd::PreTranslateMessage(MSG& msg) {
    toolTip_.RelayEvent(msg);
    return IsEnterOrEscape(msg, false);
}

}  // namespace korvel::editor
