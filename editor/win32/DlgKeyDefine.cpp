#include "DlgKeyDefine.h"

#include <algorithm>
#include <cstring>

#include "Controls.h"
#include "DeviceMessages.h"
#include "Dpi.h"
#include "KeyPageGrid.h"
#include "KeyPageLabels.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "TextUtf16.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// The index in this array is also the value of radioValue_ and the bit number in the visible and
// enabled type masks, so the order must match both.
constexpr int kRadioIds[] = {IDC_TYPE_VIRTUAL_INPUT, IDC_TYPE_LAYER, IDC_TYPE_OPOS_KEY};
constexpr int kStandaloneWidth = 790;
constexpr int kStandaloneHeight = 590;
constexpr int kButtonGap = 10;
constexpr int kButtonBottom = 8;

}  // namespace

CDlgKeyDefine::CDlgKeyDefine(HWND parent, int kind, int firstNumber, int secondNumber, std::uint8_t* buffer,
                             int bufferSize, int keyboardLanguage, int keyVolume, int enabledTypes)
    : win::CDialogBase(IDD_KEY_DEFINE),
      buffer_(buffer),
      secondNumber_(secondNumber),
      firstNumber_(firstNumber),
      enabledTypes_(enabledTypes),
      keyboardLanguage_(keyboardLanguage),
      bufferSize_(buffer != nullptr ? bufferSize : 0),
      kind_(KeyDefineKindFromInt(kind)),
      keyVolume_(keyVolume),
      parent_(parent) {}

// Guards each 32-byte copy to or from the buffer. A null buffer, one of 31 bytes or an MSR block
// gives false, and then nothing is saved, cleared or restored.
bool CDlgKeyDefine::HoldsKeyRecord() const {
    return buffer_ != nullptr && bufferSize_ >= kRecordSize && !IsMsrKind(kind_);
}

BOOL CDlgKeyDefine::OnInitDialog() {
    // A function other than a sequence leaves an empty editor behind, so that
    // switching to "Virtual Keyboard Input" starts afresh.
    choices_ = DecodeDefinition(kind_, buffer_, bufferSize_);
    if (HoldsKeyRecord()) {
        std::memcpy(original_.data(), buffer_, original_.size());
        if (choices_.type != FunctionType::VirtualInput) std::fill(buffer_ + 2, buffer_ + kRecordSize, 0);
    }
    functionType_ = choices_.type;
    radioValue_ = RadioForType(functionType_);
    ::CheckRadioButton(hwnd_, kRadioIds[0], kRadioIds[2], kRadioIds[radioValue_]);

    CreatePanes();
    const EditContext context = static_cast<EditContext>(kind_);
    if (IsMsrKind(kind_)) {
        editor_.ShowMsrSequence(context, firstNumber_, secondNumber_, buffer_, bufferSize_, keyboardLanguage_);
    } else {
        const int second = IsKeylockKind(kind_) ? 1 : secondNumber_;
        editor_.ShowKeyRecord(context, second, firstNumber_, buffer_, bufferSize_, keyboardLanguage_, keyVolume_);
    }
    // Laid out once the editor holds its picture, which sets the room it needs.
    PlaceControls();
    ShowFunctionType(functionType_);
    if (label_) {
        SetItemText(IDC_KEY_LABEL, ToWide(LabelDisplayText(*label_)));
        ShowItem(IDC_KEY_LABEL_CAPTION, true);
        ShowItem(IDC_KEY_LABEL, true);
    }
    LocalizeDialogControls(hwnd_);
    NameTheKey();
    return TRUE;
}

void CDlgKeyDefine::NameTheKey() {
    // Row before column, as the key tooltips say, and the layer edited.
    if (kind_ != KeyDefineKind::Key || keyLayer_ <= 0) return;
    const std::wstring place = ToWide(
        KeyPlaceText(ToU16(win::LoadStringOrProgramText(IDS_KEY_PLACE)), keyLayer_, firstNumber_, secondNumber_));
    editor_.SetCaption(place);
    SetText(Text() + L" - " + place);
}

void CDlgKeyDefine::CreatePanes() {
    list_.Create(hwnd_);
    list_.SetListMode(ListMode::Layers);
    list_.Post(UM_FILL_LIST, 0);
    editor_.Create(hwnd_);
    // The panes come after the Label in the Tab order, OK and Cancel after them.
    const UINT orderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    ::SetWindowPos(list_.Handle(), Item(IDC_KEY_LABEL), 0, 0, 0, 0, orderOnly);
    ::SetWindowPos(editor_.Handle(), list_.Handle(), 0, 0, 0, 0, orderOnly);
}

void CDlgKeyDefine::PlaceControls() {
    const UINT dpi = win::WindowDpi(hwnd_);
    const auto px = [dpi](int pixels) { return win::ScaleForDpi(pixels, dpi); };
    const win::CWindow group(Item(IDC_FUNCTION_TYPE_GROUP));
    const RECT groupRect = group.RectInParent();
    // The editor's children at this scale, not its template's size: its
    // picture is drawn for the DPI and may need more.
    const RECT editorRect = editor_.WindowRect();
    const SIZE content = editor_.ContentSize();
    const SIZE editorSize{std::max<LONG>(editorRect.right - editorRect.left, content.cx),
                          std::max<LONG>(editorRect.bottom - editorRect.top, content.cy)};
    const win::CWindow ok(Item(IDOK));
    const win::CWindow cancel(Item(IDCANCEL));
    const RECT okRect = ok.RectInParent();
    const SIZE buttonSize{okRect.right - okRect.left, okRect.bottom - okRect.top};
    const int buttonRow = buttonSize.cy + 2 * px(kButtonBottom);

    // Over its owner as before, but never smaller than its contents at this
    // scale, and never past the work area: there the editor scrolls, and OK
    // and Cancel stay in sight below it.
    // The Label field goes beside the function types where the work area
    // is wide enough for both, else on a row of its own below them.
    const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    const RECT work = win::WorkAreaOf(owner != nullptr ? owner : hwnd_);
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
    RECT frameOnly{0, 0, 0, 0};
    ::AdjustWindowRectEx(&frameOnly, style, FALSE, exStyle);
    const LONG widestClient = (work.right - work.left) - (frameOnly.right - frameOnly.left);
    const RECT fieldRect = win::CWindow(Item(IDC_KEY_LABEL)).RectInParent();
    const SIZE labelRoom = label_ ? LabelFieldRoom() : SIZE{};
    const bool labelBeside =
        !label_ || fieldRect.left - groupRect.left + labelRoom.cx + 2 * px(kButtonGap) <= widestClient;
    const int fieldHeight = std::max<int>(fieldRect.bottom - fieldRect.top, labelRoom.cy);
    const int labelRow = labelBeside ? 0 : fieldHeight + px(kButtonGap);
    LONG headerRight = groupRect.right;
    if (label_ && labelBeside) headerRight = std::max<LONG>(fieldRect.right, fieldRect.left + labelRoom.cx);
    RECT need{0, 0, std::max<LONG>(editorSize.cx, headerRight) + 2 * px(kButtonGap),
              groupRect.bottom + labelRow + editorSize.cy + buttonRow};
    ::AdjustWindowRectEx(&need, style, FALSE, exStyle);
    RECT area{0, 0, px(kStandaloneWidth), px(kStandaloneHeight)};
    if (owner != nullptr) area = win::CWindow(owner).WindowRect();
    const SIZE size{std::min(std::max(area.right - area.left, need.right - need.left), work.right - work.left),
                    std::min(std::max(area.bottom - area.top, need.bottom - need.top), work.bottom - work.top)};
    POINT place{area.left - (size.cx - (area.right - area.left)) / 2,
                area.top - (size.cy - (area.bottom - area.top)) / 2};
    if (owner == nullptr) {
        place = {work.left + (work.right - work.left - size.cx) / 2, work.top + (work.bottom - work.top - size.cy) / 2};
    }
    place.x = std::clamp<LONG>(place.x, work.left, work.right - size.cx);
    place.y = std::clamp<LONG>(place.y, work.top, work.bottom - size.cy);
    Move(place.x, place.y, size.cx, size.cy);

    const RECT client = ClientRect();
    const int x = std::max<int>(0, (client.right - editorSize.cx) / 2);
    // The function types line up with the editor, as far as the Label
    // field keeps its room beside them.
    int shift = x + px(kButtonGap) - groupRect.left;
    if (label_ && labelBeside) {
        shift = std::min<int>(shift, client.right - px(kButtonGap) - labelRoom.cx - fieldRect.left);
        shift = std::max<int>(shift, px(kButtonGap) - groupRect.left);
    }
    group.Move(groupRect.left + shift, groupRect.top, groupRect.right - groupRect.left,
               groupRect.bottom - groupRect.top);
    for (int bit = 0; bit < 3; ++bit) {
        const win::CWindow radio(Item(kRadioIds[bit]));
        const RECT rect = radio.RectInParent();
        radio.Move(rect.left + shift, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
    const RECT captionRect = win::CWindow(Item(IDC_KEY_LABEL_CAPTION)).RectInParent();
    if (labelBeside) {
        PlaceLabelField({captionRect.left + shift, captionRect.top}, fieldRect.left + shift,
                        client.right - px(kButtonGap));
    } else {
        const int top = groupRect.bottom + px(kButtonGap) / 2;
        const int captionLeft = groupRect.left + shift;
        PlaceLabelField({captionLeft, top + (captionRect.top - fieldRect.top)},
                        captionLeft + (fieldRect.left - captionRect.left),
                        std::min<int>(client.right - px(kButtonGap),
                                      captionLeft + (fieldRect.left - captionRect.left) + labelRoom.cx),
                        top);
    }

    const int paneTop = groupRect.bottom + labelRow;
    const int paneHeight = std::min<int>(editorSize.cy, client.bottom - buttonRow - paneTop);
    const RECT listRect = list_.WindowRect();
    list_.Move(x, paneTop, listRect.right - listRect.left, std::min<int>(listRect.bottom - listRect.top, paneHeight));
    editor_.Move(x, paneTop, std::min<int>(editorSize.cx, client.right - x), paneHeight);

    const int y = client.bottom - buttonSize.cy - px(kButtonBottom);
    ok.Move(client.right / 2 - buttonSize.cx - px(kButtonGap), y, buttonSize.cx, buttonSize.cy);
    cancel.Move(client.right / 2 + px(kButtonGap), y, buttonSize.cx, buttonSize.cy);
}

SIZE CDlgKeyDefine::LabelFieldRoom() const {
    // The widest label the tool accepts: two lines of 20 wide characters,
    // within the field's margins and frame.
    const win::CWindow field(Item(IDC_KEY_LABEL));
    HDC dc = ::GetDC(field);
    const HGDIOBJ previous = ::SelectObject(dc, field.Font());
    const std::wstring line(static_cast<size_t>(kLabelMaxLineCharacters), L'W');
    SIZE text{};
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &text);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(field, dc);
    const auto margins = static_cast<DWORD>(field.Send(EM_GETMARGINS));
    const RECT window = field.WindowRect();
    const RECT client = field.ClientRect();
    const int frameX = (window.right - window.left) - (client.right - client.left);
    const int frameY = (window.bottom - window.top) - (client.bottom - client.top);
    // One average character more: the caret and the edit's own rounding.
    return {text.cx + LOWORD(margins) + HIWORD(margins) + frameX + metrics.tmAveCharWidth,
            2 * metrics.tmHeight + frameY + 2};
}

void CDlgKeyDefine::PlaceLabelField(POINT caption, int left, int right, std::optional<int> top) {
    const win::CWindow captionWindow(Item(IDC_KEY_LABEL_CAPTION));
    const win::CWindow field(Item(IDC_KEY_LABEL));
    const RECT captionRect = captionWindow.RectInParent();
    const RECT fieldRect = field.RectInParent();
    captionWindow.Move(caption.x, caption.y, captionRect.right - captionRect.left,
                       captionRect.bottom - captionRect.top);
    const int height = std::max<int>(fieldRect.bottom - fieldRect.top, LabelFieldRoom().cy);
    field.Move(left, top.value_or(fieldRect.top), std::max(right - left, 0), height);
}

void CDlgKeyDefine::ShowFunctionType(FunctionType type) {
    const int visible = VisibleTypeMask(kind_);
    for (int bit = 0; bit < 3; ++bit) {
        const win::CWindow radio(Item(kRadioIds[bit]));
        const bool shown = (visible & (1 << bit)) != 0;
        radio.Show(shown);
        // A type can be visible yet greyed: with a visible mask of 5 and an enabled mask of 1, the
        // third button shows but cannot be chosen.
        radio.Enable(shown && (enabledTypes_ & (1 << bit)) != 0);
    }
    functionType_ = type;
    if (type == FunctionType::VirtualInput) {
        list_.Show(false);
        editor_.Show(true);
        // Device keys go to the editor only while it is the pane shown; the list branch below
        // turns capture off.
        CDlgKbdLayout::EnableCapture(true);
        return;
    }
    editor_.Show(false);
    CDlgKbdLayout::EnableCapture(false);
    list_.Show(true);
    list_.SetListMode(ListModeFor(kind_, type));
    list_.Post(UM_FILL_LIST, static_cast<WPARAM>(ListValueFor(choices_, type)));
}

bool CDlgKeyDefine::OnCommand(int id, int code, HWND control) {
    const auto radio = std::find(std::begin(kRadioIds), std::end(kRadioIds), id);
    if (radio == std::end(kRadioIds) || code != BN_CLICKED) return win::CDialogBase::OnCommand(id, code, control);
    // Has to happen before ShowFunctionType refills the list, or the selection made under the old
    // type would be lost.
    RememberListChoice(functionType_, list_.SelectedData(), choices_);
    for (int value = 0; value < 3; ++value) {
        if (win::CButton(Item(kRadioIds[value])).IsChecked()) radioValue_ = value;
    }
    const FunctionType type = TypeForRadio(kind_, radioValue_);
    // Clicking the type already shown leaves its pane and selection untouched.
    if (type != functionType_) ShowFunctionType(type);
    return true;
}

void CDlgKeyDefine::RestoreOriginal() {
    if (HoldsKeyRecord()) std::memcpy(buffer_, original_.data(), original_.size());
}

// Returns false to keep the dialog open when the text is refused; label_ then keeps its former
// value. With no label offered there is nothing to check.
bool CDlgKeyDefine::StoreLabel() {
    if (!label_) return true;
    const win::CWindow field(Item(IDC_KEY_LABEL));
    const LabelFieldValue value = LabelFromField(ToU16(field.Text()), *label_);
    if (value.error.empty()) {
        label_ = value.label;
        return true;
    }
    const std::u16string text =
        FormatWithText(ToU16(win::LoadStringOrProgramText(IDS_LABEL_REFUSED)), FromUtf8(value.error));
    win::ShowMessageBox(hwnd_, ToWide(text), Text(), MB_ICONWARNING | MB_OK);
    ::SetFocus(field.Handle());
    return false;
}

void CDlgKeyDefine::OnOK() {
    // Checked before anything is written, so a refused label leaves the buffer as it was.
    if (!StoreLabel()) return;
    if (functionType_ == FunctionType::VirtualInput) {
        // The editor has already told the user why it failed, so the dialog just stays open.
        if (!editor_.StoreSequence()) return;
        keyboardLanguage_ = editor_.KeyNameLanguage();
        EndDialog(IDOK);
        return;
    }
    if (HoldsKeyRecord()) {
        const int data = list_.SelectedData();
        RememberListChoice(functionType_, data, choices_);
        // The choice is written into a copy, so a failed WriteListChoice leaves no half-changed
        // record in the buffer.
        KeyRecord record;
        std::memcpy(&record, buffer_, sizeof(record));
        // Without a chosen item the key keeps what it had.
        if (data < 0 || !WriteListChoice(kind_, functionType_, data, record)) {
            // Leaving the buffer alone would not be enough, because opening the dialog may have
            // cleared most of it.
            RestoreOriginal();
        } else {
            std::memcpy(buffer_, &record, sizeof(record));
        }
    }
    EndDialog(IDOK);
}

void CDlgKeyDefine::OnCancel() {
    RestoreOriginal();
    EndDialog(IDCANCEL);
}

}  // namespace korvel::editor
