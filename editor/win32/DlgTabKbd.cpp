#include "DlgTabKbd.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "DevConfig.h"
#include "DlgKeyDefine.h"
#include "Dpi.h"
#include "KeyFunction.h"
#include "KeyPageLabels.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

constexpr int kInterfacePs2 = 1;
constexpr int kInterfaceUsb = 2;
constexpr int kAllTypes = 255;
constexpr int kRecordSize = static_cast<int>(sizeof(KeyRecord));

HICON VolumeIcon(int level) {
    const UINT id = level < 0 ? IDI_VOLUME_MIXED : IDI_VOLUME_MUTE + static_cast<UINT>(level);
    return static_cast<HICON>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

bool IsLayerShiftOrLock(const KeyRecord& record) {
    const KeyFunctionType type = DecodeKeyFunction(record).type;
    return type == KeyFunctionType::LayerShift || type == KeyFunctionType::KeyboardLock;
}

// Copies `source` into `target` and says whether a byte changed.
bool CopyRecord(const KeyRecord& source, KeyRecord& target) {
    const bool changed = std::memcmp(&source, &target, sizeof(KeyRecord)) != 0;
    std::memcpy(&target, &source, sizeof(KeyRecord));
    return changed;
}

// Pixels at 96 DPI between a button's edge and its text.
constexpr int kButtonTextMargin = 2;

}  // namespace

CDlgTabKbd::CDlgTabKbd(KeyPageMode mode) : win::CDialogBase(IDD_TAB_KBD), mode_(mode) {}

CDlgTabKbd::~CDlgTabKbd() {
    RemoveKeyButtons();
    for (std::size_t index = 0; index < keyButtons_.size(); ++index) DeleteKeyButton(index);
    toolTip_.Destroy();
    DeleteFonts();
}

void CDlgTabKbd::DeleteFonts() {
    for (HFONT* font : {&layerFont_, &labelFont_, &keyFont_}) {
        if (*font != nullptr) ::DeleteObject(*font);
        *font = nullptr;
    }
}

void CDlgTabKbd::CreateFonts() {
    DeleteFonts();
    dpi_ = win::WindowDpi(hwnd_);
    layerFont_ = win::ScaledFont(Font(), -13, FW_BOLD, dpi_);
    labelFont_ = win::PointFont(90, L"Microsoft Sans Serif", dpi_);
    keyFont_ = win::PointFont(75, L"Microsoft Sans Serif", dpi_);
    win::CComboBox(Item(IDC_LAYER_COMBO)).SetFont(layerFont_);
}

void CDlgTabKbd::PlaceFirmwareVersion() {
    // Right-aligned to the page as it is, from after the last button of the
    // top row: the template's place assumes the template's width.
    const win::CWindow version(Item(IDC_FW_VERSION));
    const RECT rect = version.RectInParent();
    const RECT copyLayer = win::CWindow(Item(IDC_COPY_LAYER)).RectInParent();
    const int gap = win::ScaleForDpi(8, dpi_);
    const int right = ClientRect().right - win::ScaleForDpi(10, dpi_);
    const int left = std::max<int>(copyLayer.right + gap, std::min<int>(rect.left, right - (rect.right - rect.left)));
    version.Move(left, rect.top, right - left, rect.bottom - rect.top);
}

void CDlgTabKbd::OnSize() {
    const RECT page = ClientRect();
    const bool newDpi = win::WindowDpi(hwnd_) != dpi_;
    if (!newDpi && page.right == laidOutSize_.cx && page.bottom == laidOutSize_.cy) return;
    laidOutSize_ = {page.right, page.bottom};
    PlaceFirmwareVersion();
    // A new DPI brings new fonts, and the buttons made with the old ones go.
    if (newDpi) {
        CreateFonts();
        RemoveKeyButtons();
        for (std::size_t index = 0; index < keyButtons_.size(); ++index) DeleteKeyButton(index);
    }
    if (image_ == nullptr) return;
    BuildKeyGrid();
    RefreshKeyLabels(-1);
}

HWND CDlgTabKbd::Owner() const { return ::GetAncestor(hwnd_, GA_ROOT); }

BOOL CDlgTabKbd::OnInitDialog() {
    win::CComboBox layers(Item(IDC_LAYER_COMBO));
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const int index = layers.AddString(L"   Layer " + std::to_wstring(layer + 1));
        layers.SetItemData(index, layer);
    }
    layers.SetCurSel(0);
    CreateFonts();

    win::CButton(Item(IDC_VOLUME_BUTTON)).SetIcon(VolumeIcon(-1));

    toolTip_.Create(hwnd_);
    toolTip_.SetBackgroundColor(RGB(207, 255, 0));
    toolTip_.SetDelayTime(TTDT_AUTOPOP, 30000);
    toolTip_.SetDelayTime(TTDT_INITIAL, 10);
    toolTip_.SetDelayTime(TTDT_RESHOW, 10);
    toolTip_.AddTool(Item(IDC_VOLUME_BUTTON), win::LoadStringOrEmpty(IDS_TIP_GLOBAL_VOLUME));

    const bool keylock = mode_ == KeyPageMode::Keylock;
    for (int id : {IDC_LAYER_COMBO, IDC_CLEAR_LAYER, IDC_COPY_LAYER}) {
        win::CWindow(Item(id)).Show(!keylock);
        win::CWindow(Item(id)).Enable(!keylock);
    }
    win::CWindow(Item(IDC_NOTIFY_KEYLOCK)).Show(keylock);
    win::CWindow(Item(IDC_NOTIFY_KEYLOCK)).Enable(keylock);

    LocalizeDialogControls(hwnd_);
    // The page shows a version only once it was given one: its label alone
    // would stand beside the main window's own "F/W Version:".
    ShowFirmwareVersion(firmwareVersion_);
    return TRUE;
}

// ---- Image and grid ------------------------------------------------------------

void CDlgTabKbd::SetPageImage(CDevConfig* image) {
    if (image_ != nullptr) {
        RemoveKeyButtons();
        image_ = nullptr;
        ShowFirmwareVersion(L"");
    }
    if (image == nullptr) return;
    ApplyVolume(-1);
    image_ = image;
    if (hwnd_ == nullptr) return;
    BuildKeyGrid();
    RefreshKeyLabels(-1);
}

KeyGridModel CDlgTabKbd::GridModel() const { return image_ != nullptr ? GridModelOf(*image_) : KeyGridModel{}; }

void CDlgTabKbd::BuildKeyGrid() {
    RemoveKeyButtons();
    const RECT page = ClientRect();
    const KeyGridPlan plan = PlanKeyGrid(mode_, GridModel(), page.right, page.bottom, static_cast<int>(dpi_));
    if (!plan.valid) {
        // A keylock page of a model without keylock simply stays empty.
        if (mode_ == KeyPageMode::Keylock && !GridModel().hasKeylock) return;
        wchar_t text[160];
        ::swprintf(text, std::size(text), L"Invalid key count definition error. (Buttons: %d, Rows: %d, Columns: %d)",
                   plan.buttons, plan.rows, plan.columns);
        ::SendMessageW(Owner(), UM_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(text));
        return;
    }
    win::CWindow(Item(IDC_KEY_FRAME)).Move(plan.frame.x, plan.frame.y, plan.frame.width, plan.frame.height);
    buttonCount_ = plan.buttons;
    // One repaint for the whole grid instead of one per button. Redraw must
    // stay untouched on a hidden page: switching it on shows the window.
    const bool shown = HasVisibleStyle();
    if (shown) Send(WM_SETREDRAW, FALSE);
    for (const CaptionKey& caption : plan.captions) {
        auto key = std::make_unique<CKeyButton>(nullptr, 0);
        const RECT rect{caption.rect.x, caption.rect.y, caption.rect.x + caption.rect.width,
                        caption.rect.y + caption.rect.height};
        if (!key->Create(hwnd_, rect, ToWide(caption.text))) continue;
        key->SetFont(keyFont_, false);
        key->Enable(false);
        captionKeys_.push_back(std::move(key));
    }
    // Buttons of the last grid are moved and renumbered rather than made
    // anew: a reload of the same model then costs no window at all.
    // Their labels follow at once from RefreshKeyLabels; all moves go in one
    // batch.
    std::array<bool, kMaxKeyButtons> used{};
    int running = 0;
    HDWP moves = ::BeginDeferWindowPos(static_cast<int>(plan.keys.size()));
    for (const GridButton& planned : plan.keys) {
        const auto index = static_cast<std::size_t>(planned.index);
        used[index] = true;
        const std::wstring number = std::to_wstring(running++);
        std::unique_ptr<CKeyButton>& key = keyButtons_[index];
        if (key != nullptr) {
            toolTip_.SetToolTextCallback(*key);
            if (moves != nullptr) {
                moves = ::DeferWindowPos(moves, *key, nullptr, planned.rect.x, planned.rect.y, planned.rect.width,
                                         planned.rect.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            }
            if (moves == nullptr) {
                key->Move(planned.rect.x, planned.rect.y, planned.rect.width, planned.rect.height, false);
                key->Show(true);
            }
            continue;
        }
        key = std::make_unique<CKeyButton>(hwnd_, KeyButtonId + planned.index);
        const RECT rect{planned.rect.x, planned.rect.y, planned.rect.x + planned.rect.width,
                        planned.rect.y + planned.rect.height};
        if (!key->Create(hwnd_, rect, number)) {
            key.reset();
            continue;
        }
        key->SetFont(keyFont_, false);
        toolTip_.AddToolWithTextCallback(*key);
    }
    if (moves != nullptr) ::EndDeferWindowPos(moves);
    for (std::size_t index = 0; index < keyButtons_.size(); ++index) {
        if (!used[index]) DeleteKeyButton(index);
    }
    // The same grid again (a reload) keeps the key the user was on.
    const bool sameGrid = std::equal(plan.keys.begin(), plan.keys.end(), gridKeys_.begin(), gridKeys_.end(),
                                     [](const GridButton& a, const GridButton& b) {
                                         return a.index == b.index && a.rect == b.rect;
                                     });
    gridKeys_ = plan.keys;
    MakeCurrentKey(sameGrid && KeyButtonWindow(currentKey_) != nullptr ? currentKey_
                                                                        : FirstKeyInReadingOrder(gridKeys_));
    for (std::size_t position = 0; position < plan.keylockLabels.size(); ++position) {
        const GridRect& place = plan.keylockLabels[position];
        const std::wstring text =
            win::LoadStringOrEmpty(IDS_KEYLOCK) + L" #" + std::to_wstring(static_cast<int>(position) + 1);
        HWND label = ::CreateWindowExW(0, WC_STATICW, text.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT | SS_CENTERIMAGE,
                                       place.x, place.y, place.width, place.height, hwnd_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(KeylockLabelId + position)),
                                       ::GetModuleHandleW(nullptr), nullptr);
        win::CWindow(label).SetFont(labelFont_, false);
        keylockLabels_[position] = label;
    }
    if (!shown) return;
    Send(WM_SETREDRAW, TRUE);
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CDlgTabKbd::RemoveKeyButtons() {
    for (std::size_t slot = 0; slot < keyButtons_.size(); ++slot) {
        if (keyButtons_[slot] != nullptr) keyButtons_[slot]->Show(false);
        if (keylockLabels_[slot] != nullptr && ::IsWindow(keylockLabels_[slot])) ::DestroyWindow(keylockLabels_[slot]);
        keylockLabels_[slot] = nullptr;
    }
    captionKeys_.clear();
    buttonCount_ = 0;
}

void CDlgTabKbd::DeleteKeyButton(std::size_t index) {
    std::unique_ptr<CKeyButton>& key = keyButtons_[index];
    if (key != nullptr && toolTip_.Exists()) toolTip_.DelTool(*key);
    key.reset();
}

HWND CDlgTabKbd::KeyButtonWindow(int index) const {
    if (index < 0 || index >= kMaxKeyButtons) return nullptr;
    const auto& key = keyButtons_[static_cast<std::size_t>(index)];
    // A hidden button belongs to no grid: it waits to be used again.
    return key != nullptr && key->HasVisibleStyle() ? key->Handle() : nullptr;
}

HWND CDlgTabKbd::KeylockLabelWindow(int position) const {
    return position >= 0 && position < kMaxKeyButtons ? keylockLabels_[static_cast<std::size_t>(position)] : nullptr;
}

std::vector<HWND> CDlgTabKbd::CaptionKeyWindows() const {
    std::vector<HWND> windows;
    for (const auto& key : captionKeys_) windows.push_back(*key);
    return windows;
}

std::wstring CDlgTabKbd::KeyToolTipText(int index) const {
    const HWND button = KeyButtonWindow(index);
    return button != nullptr ? toolTip_.ToolText(button) : std::wstring();
}

// ---- Labels and texts ------------------------------------------------------------

KeyRecord* CDlgTabKbd::ButtonRecord(int index, int layer) const {
    if (image_ == nullptr) return nullptr;
    if (mode_ == KeyPageMode::Keylock) {
        return index >= 0 && index < kKeylockPositionCount ? image_->GetKeylockRecord(index, nullptr, layer) : nullptr;
    }
    const int slot = KeyTableIndex(GridModel(), index);
    return slot >= 0 ? image_->GetKeyRecord(layer, slot) : nullptr;
}

std::u16string CDlgTabKbd::ButtonText(int index, bool longForm) const {
    const KeyRecord* record = ButtonRecord(index, currentLayer_);
    if (record == nullptr) return {};
    const KeyTextForm form = longForm ? KeyTextForm::Long : KeyTextForm::Short;
    const int language = image_->Data().keyNameLanguage;
    if (mode_ == KeyPageMode::Keylock) return KeylockText(*record, form, language, LocalKeyTextWords());
    return KeyText(*record, form, language);
}

const std::string& CDlgTabKbd::ButtonLabel(int index) const {
    static const std::string kNone;
    const std::optional<LabelPlace> place = ButtonLabelPlace(mode_, GridModel(), currentLayer_, index);
    return labels_ != nullptr && place ? labels_->Get(*place) : kNone;
}

void CDlgTabKbd::SetButtonLabel(int index, const std::string& label) {
    if (labels_ != nullptr) editor::SetButtonLabel(*labels_, mode_, GridModel(), currentLayer_, index, label);
}

// A label whose words each fit the button: a button breaks lines at blanks
// only, so a longer word would be cut at both ends.
std::u16string CDlgTabKbd::FittedLabel(HWND button, const std::u16string& caption) const {
    RECT inside{};
    ::GetClientRect(button, &inside);
    const int room = inside.right - inside.left - 2 * win::ScaleForDpi(kButtonTextMargin, win::WindowDpi(button));
    HDC dc = ::GetDC(button);
    const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)));
    const std::u16string fitted = FitCaptionWords(caption, [&](std::u16string_view word) {
        const std::wstring wide = ToWide(std::u16string(word));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        return size.cx <= room;
    });
    ::SelectObject(dc, previous);
    ::ReleaseDC(button, dc);
    return fitted;
}

bool CDlgTabKbd::SetKeyLabel(int index, const std::u16string& text) {
    const win::CWindow button(KeyButtonWindow(index));
    if (button.Handle() == nullptr) return false;
    const std::string& keyLabel = ButtonLabel(index);
    std::u16string caption = KeyButtonCaption(keyLabel, text);
    if (!keyLabel.empty()) caption = FittedLabel(button.Handle(), caption);
    const std::wstring label = ToWide(caption);
    if (button.Text() == label) return false;
    button.SetText(label);
    return true;
}

void CDlgTabKbd::RefreshKeyLabels(int index) {
    const win::CComboBox layers(Item(IDC_LAYER_COMBO));
    if (layers.GetCurSel() >= 0) currentLayer_ = static_cast<int>(layers.GetItemData(layers.GetCurSel()));
    if (image_ == nullptr) return;
    if (index >= 0) {
        SetKeyLabel(index, ButtonText(index, false));
        return;
    }
    std::vector<std::uint8_t> options;
    const int count = std::min(buttonCount_, kMaxKeyButtons);
    // A button repaints at once when its text changes; the changed ones
    // repaint together afterwards instead. Redraw stays untouched on a hidden
    // page, as in the grid.
    const bool shown = HasVisibleStyle();
    if (shown) Send(WM_SETREDRAW, FALSE);
    std::vector<HWND> changed;
    for (int button = 0; button < count; ++button) {
        if (KeyButtonWindow(button) == nullptr) continue;
        if (SetKeyLabel(button, ButtonText(button, false))) changed.push_back(KeyButtonWindow(button));
        if (const KeyRecord* record = ButtonRecord(button, currentLayer_)) options.push_back(record->options);
    }
    if (shown) {
        Send(WM_SETREDRAW, TRUE);
        for (HWND button : changed) ::InvalidateRect(button, nullptr, TRUE);
    }
    commonVolume_ = CommonSoundLevel(options);
    if (mode_ == KeyPageMode::Keylock) {
        const KeyRecord* settings = image_->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 0);
        notifyKeylockOnReset_ = settings != nullptr && settings->codes[1] == 1;
        const win::CButton notify(Item(IDC_NOTIFY_KEYLOCK));
        notify.SetCheck(notifyKeylockOnReset_ != 0);
        notify.Show(true);
    }
    Post(UM_APPLY_VOLUME, 0, commonVolume_);
}

// ---- Volume ------------------------------------------------------------------------

void CDlgTabKbd::ApplyVolume(int level) {
    commonVolume_ = level >= 0 && level <= 3 ? level : -1;
    const win::CButton button(Item(IDC_VOLUME_BUTTON));
    button.SetCheck(commonVolume_ >= 0);
    button.SetIcon(VolumeIcon(commonVolume_));
    if (commonVolume_ < 0 || image_ == nullptr) return;
    // Only a real change counts as an edit: a refresh rewrites the same bits.
    bool changed = false;
    for (int index = 0; index < std::min(buttonCount_, kMaxKeyButtons); ++index) {
        if (KeyButtonWindow(index) == nullptr) continue;
        KeyRecord* record = ButtonRecord(index, currentLayer_);
        if (record == nullptr) continue;
        const auto options = static_cast<std::uint8_t>((record->options & ~0x03) | commonVolume_);
        if (options == record->options) continue;
        record->options = options;
        changed = true;
    }
    if (!changed) return;
    image_->modified = true;
    NotifyEdited(EditKind::Volume, currentLayer_);
}

// ---- Hover and click ---------------------------------------------------------------

bool CDlgTabKbd::OnNotify(NMHDR& header, LRESULT& result) {
    if (header.code == TTN_GETDISPINFOW) return GiveToolTipText(reinterpret_cast<NMTTDISPINFOW&>(header));
    if (header.code != BCN_HOTITEMCHANGE) return false;
    const auto& hot = reinterpret_cast<const NMBCHOTITEM&>(header);
    const int id = ::GetDlgCtrlID(header.hwndFrom);
    if ((hot.dwFlags & HICF_ENTERING) != 0 && id >= KeyButtonId && ::IsWindow(Owner())) {
        Post(UM_KEY_HOVER, static_cast<WPARAM>(id - KeyButtonId), 0);
    }
    result = 0;
    return true;
}

std::wstring CDlgTabKbd::BuildToolTipText(int index) const {
    const std::u16string text = ButtonText(index, true);
    const std::u16string tip =
        mode_ == KeyPageMode::Keylock ? KeylockTipText(index, text) : KeyTipText(GridModel(), index, text);
    return ToWide(KeyTipWithLabel(ButtonLabel(index), tip));
}

std::wstring CDlgTabKbd::KeyAccessibleName(int index) const {
    if (image_ == nullptr || KeyButtonWindow(index) == nullptr) return {};
    // A keylock position is the row of a one-column grid, as its tip says.
    const KeyPosition position =
        mode_ == KeyPageMode::Keylock ? KeyPosition{index + 1, 1} : ButtonPosition(GridModel(), index);
    const std::u16string place = KeyPlaceText(ToU16(win::LoadStringOrProgramText(IDS_KEY_PLACE)), currentLayer_ + 1,
                                              position.row, position.column);
    return ToWide(editor::KeyAccessibleName(place, ButtonLabel(index), ButtonText(index, true)));
}

void CDlgTabKbd::OnKeyHover(int index) {
    // The index may come from a button that a rebuild has since removed.
    const HWND button = KeyButtonWindow(index);
    if (button == nullptr || image_ == nullptr) return;
    toolTip_.SetToolText(button, BuildToolTipText(index));
}

bool CDlgTabKbd::GiveToolTipText(NMTTDISPINFOW& request) {
    // A tip about to show asks for its text: where the buttons report no hot
    // item, this is the moment the text is built.
    const HWND tool = reinterpret_cast<HWND>(request.hdr.idFrom);
    const int index = ::GetDlgCtrlID(tool) - KeyButtonId;
    if (image_ == nullptr || KeyButtonWindow(index) != tool) return false;
    toolTipText_ = BuildToolTipText(index);
    request.lpszText = toolTipText_.data();
    return true;
}

void CDlgTabKbd::OnKeyButtonClicked(int id) {
    if (image_ == nullptr) return;
    const int index = id - KeyButtonId;
    if (KeyButtonWindow(index) == nullptr) return;
    const int interfaceType = image_->Data().interfaceType;
    if (interfaceType != kInterfacePs2 && interfaceType != kInterfaceUsb) return;
    const bool keylock = mode_ == KeyPageMode::Keylock;
    const int kind = !keylock ? static_cast<int>(KeyDefineKind::Key)
                     : interfaceType == kInterfacePs2 ? static_cast<int>(KeyDefineKind::KeylockPs2)
                                                      : static_cast<int>(KeyDefineKind::KeylockUsb);
    KeyRecord* record = ButtonRecord(index, currentLayer_);
    if (record == nullptr) return;
    int first = index + 1;
    int second = 1;
    if (!keylock) {
        const KeyPosition position = ButtonPosition(GridModel(), index);
        first = position.row;
        second = position.column;
    }
    std::uint8_t buffer[kRecordSize];
    std::memcpy(buffer, record, sizeof(buffer));
    DevConfigData& data = image_->Data();
    CDlgKeyDefine dialog(hwnd_, kind, first, second, buffer, kRecordSize, data.keyNameLanguage, commonVolume_,
                         kAllTypes);
    if (!keylock) dialog.SetKeyLayer(currentLayer_ + 1);
    if (labels_ != nullptr && ButtonLabelPlace(mode_, GridModel(), currentLayer_, index)) {
        dialog.OfferLabel(ButtonLabel(index));
    }
    if (dialog.DoModal() != IDOK) return;

    KeyRecord edited;
    std::memcpy(&edited, buffer, sizeof(edited));
    // A layer shift goes to every layer, or the user is stuck; a keylock
    // position does the same in every set.
    bool changed = false;
    StoreButtonRecord(index, edited, changed);
    if (dialog.Label() && *dialog.Label() != ButtonLabel(index)) {
        SetButtonLabel(index, *dialog.Label());
        changed = true;
    }
    const bool languageChanged = dialog.KeyboardLanguage() != data.keyNameLanguage;
    if (languageChanged) {
        data.keyNameLanguage = static_cast<std::uint8_t>(dialog.KeyboardLanguage());
        image_->modified = true;
        changed = true;
    }
    if (changed) NotifyEdited(EditKind::KeyDefinition, currentLayer_);
    if (languageChanged) {
        ::PostMessageW(Owner(), UM_LANGUAGE_CHANGED, 0, 0);
        return;
    }
    RefreshKeyLabels(index);
}

void CDlgTabKbd::ClearCurrentLayer() {
    if (image_ == nullptr) return;
    const int answer = win::ShowMessageBox(hwnd_, win::LoadStringOrEmpty(IDS_CLEAR_LAYER_QUESTION),
                                           ApplicationTitle(), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;
    bool changed = false;
    for (int index = 0; index < std::min<int>(image_->Data().keyCount, kMaxKeyButtons); ++index) {
        KeyRecord* record = ButtonRecord(index, currentLayer_);
        if (record == nullptr || IsLayerShiftOrLock(*record)) continue;
        changed |= CopyRecord(KeyRecord{}, *record);
        changed |= !ButtonLabel(index).empty();
        SetButtonLabel(index, {});
    }
    if (changed) {
        image_->modified = true;
        NotifyEdited(EditKind::ClearLayer, currentLayer_);
    }
    ApplyVolume(-1);
    RefreshKeyLabels(-1);
}

// ---- Options -------------------------------------------------------------------------

void CDlgTabKbd::StorePageOptions() {
    if (mode_ != KeyPageMode::Keylock || image_ == nullptr) return;
    if (hwnd_ != nullptr) notifyKeylockOnReset_ = win::CButton(Item(IDC_NOTIFY_KEYLOCK)).IsChecked();
    KeyRecord* settings = image_->GetKeylockRecord(kKeylockSettingsPosition, nullptr, 0);
    if (settings == nullptr) return;
    KeyRecord stored{};
    // Byte 3 of the record: notify the keylock position on keyboard reset.
    if (notifyKeylockOnReset_ != 0) stored.codes[1] = 1;
    if (CopyRecord(stored, *settings)) image_->modified = true;
}

// ---- Messages --------------------------------------------------------------------------

bool CDlgTabKbd::OnCommand(int id, int code, HWND control) {
    switch (id) {
        case IDC_NOTIFY_KEYLOCK:
            if (code == BN_CLICKED) notifyKeylockOnReset_ = win::CButton(control).IsChecked();
            return true;
        case IDC_LAYER_COMBO:
            if (code == CBN_SELCHANGE) RefreshKeyLabels(-1);
            return true;
        case IDC_CLEAR_LAYER:
            if (code == BN_CLICKED) ClearCurrentLayer();
            return true;
        case IDC_COPY_LAYER:
            if (code == BN_CLICKED) ShowCopyLayerMenu();
            return true;
        case IDC_VOLUME_BUTTON:
            if (code != BN_CLICKED) return true;
            ::PostMessageW(Owner(), UM_GLOBAL_VOLUME, win::CButton(control).IsChecked() ? 1 : 0, commonVolume_);
            // The button shows the keys' state, not the click: the dialog may be cancelled.
            win::CButton(control).SetCheck(commonVolume_ >= 0);
            return true;
        default: return win::CDialogBase::OnCommand(id, code, control);
    }
}

bool CDlgTabKbd::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    switch (msg) {
        case UM_SET_FW_VERSION: ShowFirmwareVersion(lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L""); return true;
        case UM_RELOAD_CONFIG:
        case UM_LANGUAGE_CHANGED: RefreshKeyLabels(-1); return true;
        case UM_KEY_HOVER: OnKeyHover(static_cast<int>(wp)); return true;
        case UM_KEY_BUTTON_CLICKED: OnKeyButtonClicked(static_cast<int>(wp)); return true;
        case UM_KEY_ACCESSIBLE_NAME:
            *reinterpret_cast<std::wstring*>(lp) = KeyAccessibleName(static_cast<int>(wp) - KeyButtonId);
            return true;
        case UM_APPLY_VOLUME: ApplyVolume(static_cast<int>(lp)); return true;
        case WM_SIZE: OnSize(); return false;
        case WM_CONTEXTMENU:
            ShowEditMenu(reinterpret_cast<HWND>(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return true;
        default: return false;
    }
}

void CDlgTabKbd::ShowFirmwareVersion(const std::wstring& text) {
    firmwareVersion_ = text;
    win::CWindow(Item(IDC_FW_VERSION)).SetText(firmwareVersion_);
}

bool CDlgTabKbd::PreTranslateMessage(MSG& msg) {
    toolTip_.RelayEvent(msg);
    return OnEditShortcut(msg) || OnKeyNavigation(msg) || IsEnterOrEscape(msg, false);
}

}  // namespace korvel::editor
