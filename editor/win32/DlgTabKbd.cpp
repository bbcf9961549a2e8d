#include "DlgTabKbd.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "AppTexts.h"
#include "DevConfig.h"
#include "DlgKeyDefine.h"
#include "Dpi.h"
#include "KeyEdit.h"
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
constexpr int kTipWidth = 400;  // pixels at 96 DPI

// A negative level gives the "mixed" icon. The others are counted up from IDI_VOLUME_MUTE, so the
// resource ids have to be consecutive. LR_SHARED icons belong to the system: they must not be
// destroyed, and loading one again gives the same handle, which ApplyVolume relies on when it
// compares icons.
HICON VolumeIcon(int level) {
    const UINT id = level < 0 ? IDI_VOLUME_MIXED : IDI_VOLUME_MUTE + static_cast<UINT>(level);
    return static_cast<HICON>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

}  // namespace

CDlgTabKbd::CDlgTabKbd(KeyPageMode mode) : CConfigPage(IDD_TAB_KBD), mode_(mode) {}

CDlgTabKbd::~CDlgTabKbd() {
    // The labels and keys are removed before the fonts they draw with are deleted.
    RemoveKeys();
    toolTip_.Destroy();
    DeleteFonts();
}

// ---- As a page of the main window ----------------------------------------------------

PageKind CDlgTabKbd::Kind() const { return mode_ == KeyPageMode::Keylock ? PageKind::Keylock : PageKind::Keyboard; }

std::wstring CDlgTabKbd::TabText() const {
    return win::LoadStringOrEmpty(mode_ == KeyPageMode::Keylock ? IDS_KEYLOCK : IDS_KEYBOARD);
}

bool CDlgTabKbd::StoreIntoImage() {
    StorePageOptions();
    return true;
}

std::optional<OldFilePart> CDlgTabKbd::OldFormatPart() const {
    return mode_ == KeyPageMode::Keylock ? OldFilePart::Keylock : OldFilePart::Keyboard;
}

void CDlgTabKbd::DeleteFonts() {
    for (HFONT* font : {&layerFont_, &labelFont_, &keyFont_}) {
        // Each handle is set to null after deletion, so CreateFonts and the destructor can both
        // call this without deleting a font twice.
        if (*font != nullptr) ::DeleteObject(*font);
        *font = nullptr;
    }
}

void CDlgTabKbd::CreateFonts() {
    DeleteFonts();
    // Stored together with the fonts made for it; OnSize compares it with the window's DPI to see
    // when they need replacing.
    dpi_ = win::WindowDpi(hwnd_);
    layerFont_ = win::ScaledFont(Font(), -13, FW_BOLD, dpi_);
    labelFont_ = win::PointFont(90, L"Microsoft Sans Serif", dpi_);
    keyFont_ = win::PointFont(75, L"Microsoft Sans Serif", dpi_);
    win::CComboBox(Item(IDC_LAYER_COMBO)).SetFont(layerFont_);
    keyGrid_.SetFont(keyFont_, false);
}

void CDlgTabKbd::PlaceFirmwareVersion() {
    // Right-aligned to the page as it is, from after the last button of the
    // top row: the template's place assumes the template's width.
    const win::CWindow version(Item(IDC_FW_VERSION));
    const RECT rect = version.RectInParent();
    const RECT copyLayer = win::CWindow(Item(IDC_COPY_LAYER)).RectInParent();
    const int gap = win::ScaleForDpi(8, dpi_);
    const int right = ClientRect().right - win::ScaleForDpi(10, dpi_);
    // At 96 DPI with a page 800 wide, `right` is 790. A label 150 wide whose template left is 700
    // moves to 640. If the page is only 600 wide and the copy button ends at 500, the left edge
    // stops at 508 and the label shrinks to 82.
    const int left = std::max<int>(copyLayer.right + gap, std::min<int>(rect.left, right - (rect.right - rect.left)));
    version.Move(left, rect.top, right - left, rect.bottom - rect.top);
}

void CDlgTabKbd::OnSize() {
    const RECT page = ClientRect();
    const bool newDpi = win::WindowDpi(hwnd_) != dpi_;
    // Rebuilding the grid is costly and would happen for each repeated WM_SIZE, so an unchanged
    // size at an unchanged DPI ends here.
    if (!newDpi && page.right == laidOutSize_.cx && page.bottom == laidOutSize_.cy) return;
    laidOutSize_ = {page.right, page.bottom};
    PlaceFirmwareVersion();
    if (newDpi) CreateFonts();
    if (image_ == nullptr) return;
    // The plan depends on page size and DPI, so the keys are placed anew, and their captions have
    // to be set again afterwards.
    BuildKeyGrid();
    RefreshKeyLabels(-1);
}

HWND CDlgTabKbd::Owner() const { return ::GetAncestor(hwnd_, GA_ROOT); }

BOOL CDlgTabKbd::OnInitDialog() {
    win::CComboBox layers(Item(IDC_LAYER_COMBO));
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const int index = layers.AddString(
            ToWide(FormatWithNumbers(ToU16(win::LoadStringOrProgramText(IDS_LAYER_COMBO_ITEM)), {layer + 1})));
        layers.SetItemData(index, layer);
    }
    layers.SetCurSel(0);

    win::CButton(Item(IDC_VOLUME_BUTTON)).SetIcon(VolumeIcon(-1));

    toolTip_.Create(hwnd_);
    toolTip_.SetBackgroundColor(RGB(207, 255, 0));
    toolTip_.SetDelayTime(TTDT_AUTOPOP, 30000);
    toolTip_.SetDelayTime(TTDT_INITIAL, 10);
    toolTip_.SetDelayTime(TTDT_RESHOW, 10);
    // A tip breaks lines only with a width to break at: a label's two lines stay apart.
    toolTip_.Send(TTM_SETMAXTIPWIDTH, 0, win::ScaleForDpi(kTipWidth, win::WindowDpi(hwnd_)));
    toolTip_.AddTool(Item(IDC_VOLUME_BUTTON), win::LoadStringOrEmpty(IDS_TIP_GLOBAL_VOLUME));
    // Above the key frame, and after the page's other controls in the order
    // of the Tab key, as it is read.
    if (keyGrid_.Create(hwnd_, *this, toolTip_)) {
        ::SetWindowPos(keyGrid_, Item(IDC_NOTIFY_KEYLOCK), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    CreateFonts();

    const bool keylock = mode_ == KeyPageMode::Keylock;
    for (int id : {IDC_LAYER_COMBO, IDC_CLEAR_LAYER, IDC_COPY_LAYER}) {
        ShowItem(id, !keylock);
        EnableItem(id, !keylock);
    }
    ShowItem(IDC_NOTIFY_KEYLOCK, keylock);
    EnableItem(IDC_NOTIFY_KEYLOCK, keylock);

    LocalizeDialogControls(hwnd_);
    // The page shows a version only once it was given one: its label alone
    // would stand beside the main window's own "F/W Version:".
    ShowFirmwareVersion(firmwareVersion_);
    return TRUE;
}

// ---- Image and grid ------------------------------------------------------------

void CDlgTabKbd::SetPageImage(CDevConfig* image) {
    // The old keys and version text are dropped even when the same image is given again, so this
    // also serves as a full reload of the page.
    if (image_ != nullptr) {
        RemoveKeys();
        image_ = nullptr;
        ShowFirmwareVersion(L"");
    }
    if (image == nullptr) return;
    // Called while image_ is still null: it resets the volume button and cannot write into the new
    // image.
    ApplyVolume(-1);
    image_ = image;
    // Without a window only the pointer is kept. OnSize builds the grid from it when a new size
    // arrives.
    if (hwnd_ == nullptr) return;
    BuildKeyGrid();
    RefreshKeyLabels(-1);
}

KeyGridModel CDlgTabKbd::GridModel() const { return image_ != nullptr ? GridModelOf(*image_) : KeyGridModel{}; }

void CDlgTabKbd::BuildKeyGrid() {
    RemoveKeys();
    const RECT page = ClientRect();
    const KeyGridPlan plan = PlanKeyGrid(mode_, GridModel(), page.right, page.bottom, static_cast<int>(dpi_));
    if (!plan.valid) {
        // A keylock page of a model without keylock simply stays empty.
        if (mode_ == KeyPageMode::Keylock && !GridModel().hasKeylock) return;
        const std::wstring text = ToWide(FormatWithNumbers(ToU16(win::LoadStringOrProgramText(IDS_INVALID_KEY_COUNT)),
                                                           {plan.buttons, plan.rows, plan.columns}));
        ::SendMessageW(Owner(), UM_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    win::CWindow(Item(IDC_KEY_FRAME)).Move(plan.frame.x, plan.frame.y, plan.frame.width, plan.frame.height);
    buttonCount_ = plan.buttons;
    const auto rectOf = [](const GridRect& place) {
        return RECT{place.x, place.y, place.x + place.width, place.y + place.height};
    };
    std::vector<CKeyGrid::Key> keys;
    for (const CaptionKey& caption : plan.captions) keys.push_back({-1, rectOf(caption.rect), ToWide(caption.text)});
    // Their labels follow at once from RefreshKeyLabels.
    for (const GridButton& planned : plan.keys) keys.push_back({planned.index, rectOf(planned.rect), {}});
    // The same grid again (a reload) keeps the key the user was on.
    const bool sameGrid =
        std::equal(plan.keys.begin(), plan.keys.end(), gridKeys_.begin(), gridKeys_.end(),
                   [](const GridButton& a, const GridButton& b) { return a.index == b.index && a.rect == b.rect; });
    keyGrid_.SetKeys(std::move(keys));
    gridKeys_ = plan.keys;
    keyGrid_.SetCurrentKey(sameGrid && keyGrid_.HasKey(keptKey_) ? keptKey_ : FirstKeyInReadingOrder(gridKeys_));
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
}

void CDlgTabKbd::RemoveKeys() {
    for (HWND& label : keylockLabels_) {
        if (label != nullptr && ::IsWindow(label)) ::DestroyWindow(label);
        label = nullptr;
    }
    // The key the user was on, for a rebuild of the same grid.
    if (keyGrid_.CurrentKey() >= 0) keptKey_ = keyGrid_.CurrentKey();
    // Emptied only after the current key was read above. A second call finds no current key and
    // leaves keptKey_ as it was, so BuildKeyGrid may follow an earlier RemoveKeys.
    if (keyGrid_.Exists()) keyGrid_.SetKeys({});
    buttonCount_ = 0;
}

HWND CDlgTabKbd::KeylockLabelWindow(int position) const {
    return position >= 0 && position < kMaxKeyButtons ? keylockLabels_[static_cast<std::size_t>(position)] : nullptr;
}

// ---- Labels and texts ------------------------------------------------------------

const KeyRecord* CDlgTabKbd::ButtonRecord(int index, int layer) const {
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
    // A record was found, so image_ is not null here.
    const int language = image_->Data().keyNameLanguage;
    if (mode_ == KeyPageMode::Keylock) return KeylockText(*record, form, language, LocalKeyTextWords());
    return KeyText(*record, form, language);
}

const std::string& CDlgTabKbd::ButtonLabel(int index) const {
    static const std::string kNone;
    const std::optional<LabelPlace> place = ButtonPlace(index);
    const EditingSession* session = Session();
    return session != nullptr && place ? session->Labels().Get(*place) : kNone;
}

std::optional<LabelPlace> CDlgTabKbd::ButtonPlace(int index) const {
    return ButtonLabelPlace(mode_, GridModel(), currentLayer_, index);
}

KeyFaceLabel CDlgTabKbd::FittedCaption(int index, std::string_view label, const std::u16string& function) const {
    const SIZE room = keyGrid_.TextSize(index);
    HDC dc = ::GetDC(keyGrid_);
    const MeasureLines measure = [&](const std::vector<std::u16string>& lines, int px) {
        const HGDIOBJ previous = ::SelectObject(dc, keyGrid_.FontAt(px));
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        TextExtent extent{0, static_cast<int>(lines.size()) * metrics.tmHeight};
        for (const std::u16string& line : lines) {
            const std::wstring wide = ToWide(line);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
            extent.width = std::max<int>(extent.width, size.cx);
        }
        ::SelectObject(dc, previous);
        return extent;
    };
    const int fontPx = keyGrid_.FontPx(dc);
    const std::u16string caption = KeyButtonCaption(label, function);
    // A function the key can break at its blanks keeps its text and the
    // grid's font; only one with a word wider than the key gets smaller.
    if (label.empty()) {
        const std::wstring wide = ToWide(caption);
        const HGDIOBJ previous = ::SelectObject(dc, keyGrid_.FontAt(0));
        RECT needed{0, 0, room.cx, 0};
        ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &needed,
                    DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        ::SelectObject(dc, previous);
        if (needed.right - needed.left <= room.cx && needed.bottom - needed.top <= room.cy) {
            ::ReleaseDC(keyGrid_, dc);
            return {{caption}, 0};
        }
    }
    const KeyFaceLabel face = label.empty() ? FitFunctionOnKey(caption, room.cx, room.cy, fontPx, measure)
                                            : FitLabelOnKey(label, room.cx, room.cy, fontPx, measure);
    ::ReleaseDC(keyGrid_, dc);
    return face.fontPx == fontPx ? KeyFaceLabel{face.lines, 0} : face;
}

bool CDlgTabKbd::SetKeyLabel(int index, const std::u16string& text, bool repaint) {
    if (!keyGrid_.HasKey(index)) return false;
    const std::string& keyLabel = ButtonLabel(index);
    const KeyFaceLabel face = FittedCaption(index, keyLabel, text);
    std::u16string caption;
    for (const std::u16string& line : face.lines) caption += (caption.empty() ? u"" : u"\r\n") + line;
    return keyGrid_.SetCaption(index, ToWide(caption), repaint, face.fontPx);
}

void CDlgTabKbd::RefreshKeyLabels(int index) {
    const win::CComboBox layers(Item(IDC_LAYER_COMBO));
    if (layers.GetCurSel() >= 0) currentLayer_ = static_cast<int>(layers.GetItemData(layers.GetCurSel()));
    if (image_ == nullptr) return;
    if (index >= 0) {
        SetKeyLabel(index, ButtonText(index, false), true);
        return;
    }
    std::vector<std::uint8_t> options;
    const int count = std::min(buttonCount_, kMaxKeyButtons);
    bool changed = false;
    for (int button = 0; button < count; ++button) {
        if (!keyGrid_.HasKey(button)) continue;
        changed |= SetKeyLabel(button, ButtonText(button, false), false);
        if (const KeyRecord* record = ButtonRecord(button, currentLayer_)) options.push_back(record->options);
    }
    if (changed) keyGrid_.Invalidate(false);
    commonVolume_ = CommonSoundLevel(options);
    if (mode_ == KeyPageMode::Keylock) {
        notifyKeylockOnReset_ = NotifiesKeylockOnReset(*image_);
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
    // Every relabel brings the level again; setting the same icon costs a
    // repaint of the button (under Wine over a millisecond).
    const HICON icon = VolumeIcon(commonVolume_);
    if (button.Icon() != icon) button.SetIcon(icon);
    EditingSession* session = Session();
    if (commonVolume_ < 0 || session == nullptr) return;
    // Only a real change counts as an edit: a refresh sets the same level.
    std::vector<int> shown;
    for (int index = 0; index < std::min(buttonCount_, kMaxKeyButtons); ++index) {
        const std::optional<LabelPlace> place = ButtonPlace(index);
        if (keyGrid_.HasKey(index) && place) shown.push_back(place->index);
    }
    const RecordKind kind = mode_ == KeyPageMode::Keylock ? RecordKind::Keylock : RecordKind::Key;
    session->SetSoundLevel(kind, currentLayer_, shown, commonVolume_);
}

// ---- Tips and clicks ---------------------------------------------------------------

std::wstring CDlgTabKbd::KeyTipText(int index) const {
    if (image_ == nullptr || !keyGrid_.HasKey(index)) return {};
    const std::u16string text = ButtonText(index, true);
    // The member function of the same name hides the free one, hence the qualified call. The
    // keylock tip needs no grid model because its positions form one column.
    const std::u16string tip =
        mode_ == KeyPageMode::Keylock ? KeylockTipText(index, text) : editor::KeyTipText(GridModel(), index, text);
    return ToWide(KeyTipWithLabel(ButtonLabel(index), tip));
}

std::wstring CDlgTabKbd::KeyAccessibleName(int index) const {
    if (image_ == nullptr || !keyGrid_.HasKey(index)) return {};
    // A keylock position is the row of a one-column grid, as its tip says.
    const KeyPosition position =
        mode_ == KeyPageMode::Keylock ? KeyPosition{index + 1, 1} : ButtonPosition(GridModel(), index);
    // The place counts layers from 1, while currentLayer_ counts from 0.
    const std::u16string place = KeyPlaceText(ToU16(win::LoadStringOrProgramText(IDS_KEY_PLACE)), currentLayer_ + 1,
                                              position.row, position.column);
    return ToWide(editor::KeyAccessibleName(place, ButtonLabel(index), ButtonText(index, true)));
}

void CDlgTabKbd::OnKeyClicked(int index) {
    // The dialog opens from the message loop, not inside the grid's click.
    Post(UM_KEY_BUTTON_CLICKED, static_cast<WPARAM>(index));
}

void CDlgTabKbd::OpenKey(int index) {
    EditingSession* session = Session();
    const std::optional<LabelPlace> place = ButtonPlace(index);
    if (session == nullptr || !place || !keyGrid_.HasKey(index)) return;
    const int interfaceType = image_->Data().interfaceType;
    if (interfaceType != kInterfacePs2 && interfaceType != kInterfaceUsb) return;
    const bool keylock = mode_ == KeyPageMode::Keylock;
    const int kind = !keylock                         ? static_cast<int>(KeyDefineKind::Key)
                     : interfaceType == kInterfacePs2 ? static_cast<int>(KeyDefineKind::KeylockPs2)
                                                      : static_cast<int>(KeyDefineKind::KeylockUsb);
    const KeyRecord* record = ButtonRecord(index, currentLayer_);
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
    const DevConfigData& data = image_->Data();
    CDlgKeyDefine dialog(hwnd_, kind, first, second, buffer, kRecordSize, data.keyNameLanguage, commonVolume_,
                         kAllTypes);
    if (!keylock) dialog.SetKeyLayer(currentLayer_ + 1);
    dialog.OfferLabel(ButtonLabel(index));
    if (dialog.DoModal() != IDOK) return;

    KeyRecord edited;
    std::memcpy(&edited, buffer, sizeof(edited));
    // A layer shift goes to every layer, or the user is stuck; a keylock
    // position does the same in every set. Record, label and language are
    // one step.
    const KeyStoreResult stored = session->DefineKey(*place, edited, dialog.Label(), dialog.KeyboardLanguage());
    if (stored.error != KeyFunctionError::None) ShowRefusal(stored.error);
    if (stored.languageChanged) {
        ::PostMessageW(Owner(), UM_LANGUAGE_CHANGED, 0, 0);
        return;
    }
    RefreshKeyLabels(index);
}

void CDlgTabKbd::ClearCurrentLayer() {
    EditingSession* session = Session();
    if (session == nullptr) return;
    const int answer = win::ShowMessageBox(hwnd_, win::LoadStringOrEmpty(IDS_CLEAR_LAYER_QUESTION), ApplicationTitle(),
                                           MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES) return;
    session->ClearLayer(currentLayer_);
    ApplyVolume(-1);
    RefreshKeyLabels(-1);
}

// ---- Options -------------------------------------------------------------------------

void CDlgTabKbd::StorePageOptions() {
    EditingSession* session = Session();
    if (mode_ != KeyPageMode::Keylock || session == nullptr) return;
    if (hwnd_ != nullptr) notifyKeylockOnReset_ = win::CButton(Item(IDC_NOTIFY_KEYLOCK)).IsChecked();
    session->StoreKeylockOptions(notifyKeylockOnReset_ != 0);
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
    case UM_KEY_BUTTON_CLICKED: OpenKey(static_cast<int>(wp)); return true;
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
    SetItemText(IDC_FW_VERSION, firmwareVersion_);
}

bool CDlgTabKbd::PreTranslateMessage(MSG& msg) {
    // The tool tip has to see the mouse messages before one of the handlers below takes them.
    toolTip_.RelayEvent(msg);
    // The first handler that takes the message ends the chain, so edit shortcuts win over moving
    // between keys, and Enter and Escape are considered last.
    return OnEditShortcut(msg) || OnKeyNavigation(msg) || IsEnterOrEscape(msg, false);
}

}  // namespace korvel::editor
