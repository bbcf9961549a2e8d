#include "DlgKbdLayout.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "DeviceLibrary.h"
#include "DeviceMessages.h"
#include "DeviceWindowMessages.h"
#include "Dpi.h"
#include "KeyCaptureLibrary.h"
#include "KeyCodes.h"
#include "KeyEventCallback.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

constexpr int kNumberColumnWidth = 80;
constexpr int kNameColumnSpare = 102;
constexpr int kDeviceInitCode = 0x2101;

// Message 210 is shown at most once at a time, however fast keys arrive.
std::atomic<int> openFullListMessages{0};

HICON LoadIconResource(UINT id) {
    return static_cast<HICON>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

std::wstring RowNumber(int row) {
    wchar_t text[16];
    ::swprintf(text, std::size(text), L"%2d", row + 1);
    return text;
}

std::wstring CodeName(int code, int language) { return ToWide(KeyName(code, language)); }

class CListView : public win::CWindow {
public:
    using win::CWindow::CWindow;
    int Count() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    void DeleteAll() const { Send(LVM_DELETEALLITEMS); }
    void AddColumn(int index, const std::wstring& text, int width) const {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(text.c_str());
        column.cx = width;
        Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
    }
    // The list copies the text during the call and does not write to it, so a cast away from const
    // and a short-lived string will do.
    void AddRow(const std::wstring& number, const std::wstring& name, LPARAM data) const {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = Count();
        item.pszText = const_cast<wchar_t*>(number.c_str());
        item.lParam = data;
        const int row = static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // An insert fills only the first column; the name needs its own message, addressed by the
        // row the list returned.
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<wchar_t*>(name.c_str());
        Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
    void Select(int row) const {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    }
    int Selected() const { return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }
};

}  // namespace

CDlgKbdLayout::CDlgKbdLayout() : win::CDialogBase(IDD_KBD_LAYOUT) {
    // Wakes the device library once, so that its key handler can be set.
    if (DeviceLibrary* library = KeyCaptureLibrary()) {
        library->Init(0, kDeviceInitCode);
        library->Unload(0, 0);
    }
}

CDlgKbdLayout::~CDlgKbdLayout() { toolTip_.Destroy(); }

CDlgKbdLayout::SharedBitmap CDlgKbdLayout::KeyboardPicture(int language, UINT dpi) {
    // The dialog opens for every key, and at 192 DPI loading and scaling the
    // picture took a quarter of its opening time: the last one is kept.
    static struct {
        int language = -1;
        UINT dpi = 0;
        SharedBitmap picture;
    } last;
    // The shared pointer lets a dialog keep the picture it shows after another language or scale
    // has replaced it here. A language with no picture, or a failed load, leaves the kept one in
    // place.
    if (last.picture != nullptr && last.language == language && last.dpi == dpi) return last.picture;
    if (language < 0 || language > IDB_KEYBOARD_PICTURE_LAST - IDB_KEYBOARD_PICTURE_FIRST) return nullptr;
    const LPCWSTR name = MAKEINTRESOURCEW(IDB_KEYBOARD_PICTURE_FIRST + language);
    auto picture = static_cast<HBITMAP>(
        ::LoadImageW(win::FindResourceModule(name, RT_BITMAP), name, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    // The picture is drawn for 96 DPI; at other scales it grows with the
    // controls.
    BITMAP size{};
    // LR_COPYDELETEORG frees the original once the copy exists, so only the new handle may be used
    // afterwards. A picture 400 wide becomes 600 at 144 DPI; when scaling fails, the unscaled one
    // is used.
    if (picture != nullptr && dpi != win::kDefaultDpi && ::GetObjectW(picture, sizeof(size), &size) != 0) {
        if (HANDLE scaled = ::CopyImage(picture, IMAGE_BITMAP, win::ScaleForDpi(size.bmWidth, dpi),
                                        win::ScaleForDpi(size.bmHeight, dpi), LR_COPYDELETEORG)) {
            picture = static_cast<HBITMAP>(scaled);
        }
    }
    if (picture == nullptr) return nullptr;
    last = {language, dpi, SharedBitmap(picture, [](HBITMAP bitmap) { ::DeleteObject(bitmap); })};
    return last.picture;
}

const CDlgKbdLayout::HitTestPicture& CDlgKbdLayout::HitTest(int kind) {
    // The pictures never change: read once per process, not per dialog.
    static const HitTestPicture pictures[2] = {LoadHitTestPicture(IDB_HIT_TEST_KIND0),
                                               LoadHitTestPicture(IDB_HIT_TEST_KIND1)};
    return pictures[kind == 0 ? 0 : 1];
}

CDlgKbdLayout::HitTestPicture CDlgKbdLayout::LoadHitTestPicture(UINT id) {
    HitTestPicture picture;
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) return picture;
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(format.bmiHeader);
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(info.bmWidth) * static_cast<std::size_t>(info.bmHeight));
    HDC dc = ::GetDC(nullptr);
    const int rows =
        ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(bitmap);
    if (rows == info.bmHeight) {
        picture.width = info.bmWidth;
        picture.height = info.bmHeight;
        picture.pixels = std::move(pixels);
    }
    return picture;
}

BOOL CDlgKbdLayout::OnInitDialog() {
    toolTip_.Create(hwnd_);
    const struct {
        int control;
        UINT tip;
    } tips[] = {{IDC_MOVE_UP, IDS_TIP_MOVE_UP},
                {IDC_MOVE_DOWN, IDS_TIP_MOVE_DOWN},
                {IDC_DELETE_ITEM, IDS_TIP_DELETE_ITEM},
                {IDC_CLEAR_ALL, IDS_TIP_CLEAR_ALL},
                {IDC_APPEND_KEY, IDS_TIP_APPEND_KEY}};
    for (const auto& tip : tips) toolTip_.AddTool(Item(tip.control), win::LoadStringOrEmpty(tip.tip));
    win::CButton(Item(IDC_MOVE_UP)).SetIcon(LoadIconResource(IDI_MOVE_UP));
    win::CButton(Item(IDC_MOVE_DOWN)).SetIcon(LoadIconResource(IDI_MOVE_DOWN));
    win::CButton(Item(IDC_APPEND_KEY)).SetIcon(LoadIconResource(IDI_APPEND_KEY));

    const CListView list(Item(IDC_SEQUENCE_LIST));
    list.Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const RECT listRect = list.ClientRect();
    list.AddColumn(0, win::LoadStringOrEmpty(IDS_COLUMN_NO), kNumberColumnWidth);
    list.AddColumn(1, win::LoadStringOrEmpty(IDS_COLUMN_KEY_NAME), listRect.right - kNameColumnSpare);

    const win::CListBox specials(Item(IDC_SPECIAL_KEYS));
    // The key code travels as item data, so it does not depend on where AddString puts the text.
    for (const SpecialKey& key : SpecialKeys()) specials.SetItemData(specials.AddString(ToWide(key.name)), key.code);

    const win::CComboBox languages(Item(IDC_LANGUAGE_COMBO));
    for (const KeyboardLanguage& language : KeyboardLanguages()) {
        languages.SetItemData(languages.AddString(ToWide(language.name)), language.languageId);
    }
    const win::CComboBox sound(Item(IDC_KEY_SOUND));
    int level = 0;
    // The level is stored as item data, but ShowKeyRecord selects by index, so the entries must
    // stay in level order, without sorting.
    for (const char16_t* name : SoundLevelNames()) sound.SetItemData(sound.AddString(ToWide(name)), level++);

    EnableCapture(true);
    if (DeviceLibrary* library = KeyCaptureLibrary()) library->HandlerSetKeyboard(KeyEventCallback, 1, hwnd_);
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

void CDlgKbdLayout::OnDestroy() {
    // Ends capture along with the window, so that the library does not keep a handler with a dead
    // window handle.
    EnableCapture(false);
    if (DeviceLibrary* library = KeyCaptureLibrary()) library->HandlerRemoveKeyboard();
}

void CDlgKbdLayout::EnableCapture(bool enable) { captureEnabled = enable; }

void CDlgKbdLayout::SetCaption(const std::wstring& what) {
    SetItemText(IDC_SEQUENCE_GROUP,
                ToWide(FormatWithText(ToU16(win::LoadStringOrProgramText(IDS_VIRTUAL_INPUT_LIST_FOR)), ToU16(what))));
}

void CDlgKbdLayout::ShowKeyRecord(EditContext context, int first, int second, std::uint8_t* buffer, int bufferLength,
                                  int language, int soundOverride) {
    const bool keylock = context == EditContext::KeylockPs2 || context == EditContext::KeylockUsb;
    SetCaption(win::LoadStringOrEmpty(keylock ? IDS_KEYLOCK : IDS_KEYBOARD) + L" Key (" + std::to_wstring(first) +
               L"," + std::to_wstring(second) + L")");
    buffer_ = buffer;
    bufferLength_ = buffer != nullptr ? bufferLength : 0;
    context_ = context;
    soundOverride_ = soundOverride >= 0 && soundOverride <= 3 ? soundOverride : -1;

    KeyOptions options = KeyOptions::FromByte(bufferLength_ > 0 ? buffer_[0] : 0);
    const bool repeat = HasRepeatOptions(context);
    if (!repeat) options.autoRepeat = options.lowSpeedRepeat = false;
    win::CButton(Item(IDC_AUTO_REPEAT)).SetCheck(options.autoRepeat);
    win::CButton(Item(IDC_PROTECT)).SetCheck(options.protect);
    win::CButton(Item(IDC_LOW_SPEED_REPEAT)).SetCheck(options.lowSpeedRepeat);
    EnableItem(IDC_AUTO_REPEAT, repeat);
    EnableItem(IDC_LOW_SPEED_REPEAT, repeat);
    const win::CComboBox sound(Item(IDC_KEY_SOUND));
    sound.SetCurSel(soundOverride_ < 0 ? options.soundLevel : soundOverride_);
    sound.Enable(soundOverride_ < 0);

    const int space = std::max(bufferLength_ - 2, 0);
    sequence_.Load(
        std::span<const std::uint8_t>(bufferLength_ > 2 ? buffer_ + 2 : nullptr, static_cast<std::size_t>(space)),
        MaxCodesFor(context, 0));
    SelectKeyNameLanguage(language, sequence_.Count() - 1);
}

void CDlgKbdLayout::ShowMsrSequence(EditContext context, int track, int side, std::uint8_t* buffer, int bufferLength,
                                    int language) {
    SetCaption(L"MSR Track" + std::to_wstring(track + 1) + (side == 0 ? L", Prefix" : L", Suffix"));
    buffer_ = buffer;
    bufferLength_ = buffer != nullptr ? bufferLength : 0;
    context_ = context;
    msrSide_ = side;
    soundOverride_ = -1;
    for (int id : {IDC_PROTECT, IDC_AUTO_REPEAT, IDC_LOW_SPEED_REPEAT, IDC_SOUND_LABEL, IDC_KEY_SOUND}) {
        ShowItem(id, false);
    }
    sequence_.Load(std::span<const std::uint8_t>(buffer_, static_cast<std::size_t>(bufferLength_)),
                   MaxCodesFor(context, side));
    SelectKeyNameLanguage(language, sequence_.Count() - 1);
}

// Changes the language of the key names and the picture; the codes stay the same. A language
// missing from the combo leaves found at -1, which clears its selection, yet the names are still
// asked for in that language.
void CDlgKbdLayout::SelectKeyNameLanguage(int language, int selectRow) {
    language_ = language;
    const win::CComboBox languages(Item(IDC_LANGUAGE_COMBO));
    int found = -1;
    for (int index = 0; index < languages.GetCount(); ++index) {
        if (languages.GetItemData(index) == language) found = index;
    }
    languages.SetCurSel(found);
    ShowCodes(selectRow);

    // Clicks are mapped back to the picture's own pixels.
    pictureDpi_ = win::WindowDpi(hwnd_);
    SharedBitmap picture = KeyboardPicture(language, pictureDpi_);
    const HWND control = Item(IDC_KEYBOARD_PICTURE);
    const HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(
        ::SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.get())));
    // A copy the control made for itself is ours to delete.
    if (previous != nullptr && previous != picture_.get()) ::DeleteObject(previous);
    // picture_ keeps the old bitmap alive until the control has taken the new one, so it is
    // replaced last.
    picture_ = std::move(picture);
    scrollArea_.Attach(hwnd_);
}

int CDlgKbdLayout::SelectedRow() const { return CListView(Item(IDC_SEQUENCE_LIST)).Selected(); }

// Rebuilds all rows from sequence_, so call it after each change of the codes or the language. A
// selectRow outside the list, such as -1, selects nothing.
void CDlgKbdLayout::ShowCodes(int selectRow) {
    const CListView list(Item(IDC_SEQUENCE_LIST));
    // With redraw on, the list sets its scroll bars again after every row.
    list.Send(WM_SETREDRAW, FALSE);
    list.DeleteAll();
    int row = 0;
    for (std::uint8_t code : sequence_.Codes()) list.AddRow(RowNumber(row++), CodeName(code, language_), code);
    list.Send(WM_SETREDRAW, TRUE);
    if (selectRow >= 0 && selectRow < list.Count()) list.Select(selectRow);
    UpdateAutoRepeat();
}

void CDlgKbdLayout::UpdateAutoRepeat() {
    if (IsMsrContext(context_) || !HasRepeatOptions(context_)) return;
    const bool allowed = sequence_.AllowsAutoRepeat();
    if (!allowed) win::CButton(Item(IDC_AUTO_REPEAT)).SetCheck(false);
    EnableItem(IDC_AUTO_REPEAT, allowed);
}

void CDlgKbdLayout::AppendCode(int code) {
    // Anything outside 1 to 255 is dropped, so callers can pass what they found without checking.
    if (code <= 0 || code > 255) return;
    if (sequence_.Append(static_cast<std::uint8_t>(code))) {
        ShowCodes(sequence_.Count() - 1);
        return;
    }
    // The box dispatches messages, so further keys can reach this method while it is open. The
    // first call sees 0 and shows it; a second sees 1, skips the box and takes back its own count,
    // leaving 1 until the box closes.
    if (openFullListMessages.fetch_add(1) == 0) {
        win::ShowMessageBox(hwnd_, win::LoadStringOrEmpty(IDS_NO_MORE_KEYS), ApplicationTitle(),
                            MB_OK | MB_ICONINFORMATION);
    }
    --openFullListMessages;
}

void CDlgKbdLayout::OnPictureClick(int x, int y) {
    const int kind = PictureKindOf(language_);
    if (kind != 0 && kind != 1) return;
    // At 144 DPI a click at 150 is looked up at 100, the pixel of the unscaled hit test picture.
    x = ::MulDiv(x, win::kDefaultDpi, static_cast<int>(pictureDpi_));
    y = ::MulDiv(y, win::kDefaultDpi, static_cast<int>(pictureDpi_));
    const HitTestPicture& hitTest = HitTest(kind);
    // A point outside the picture reads as black, which is no key's mark.
    std::uint32_t pixel = 0;
    if (x >= 0 && y >= 0 && x < hitTest.width && y < hitTest.height) {
        pixel = hitTest.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(hitTest.width) +
                               static_cast<std::size_t>(x)];
    }
    // Pixels are 0x00RRGGBB: 0x00123456 gives red 0x12 and green 0x34. Blue is not used.
    const auto red = static_cast<std::uint8_t>(pixel >> 16);
    const auto green = static_cast<std::uint8_t>(pixel >> 8);
    AppendCode(PictureClickCode(kind, red, green, sequence_.Codes()));
}

bool CDlgKbdLayout::OnCommand(int id, int code, HWND control) {
    const int row = SelectedRow();
    switch (id) {
    case IDC_MOVE_UP:
        if (sequence_.MoveUp(row)) ShowCodes(row - 1);
        return true;
    case IDC_MOVE_DOWN:
        if (sequence_.MoveDown(row)) ShowCodes(row + 1);
        return true;
    case IDC_DELETE_ITEM:
        if (row >= 0) ShowCodes(sequence_.Delete(row));
        return true;
    case IDC_CLEAR_ALL:
        sequence_.Clear();
        ShowCodes(-1);
        return true;
    case IDC_APPEND_KEY: {
        const win::CListBox specials(Item(IDC_SPECIAL_KEYS));
        if (specials.GetCurSel() >= 0) AppendCode(static_cast<int>(specials.GetItemData(specials.GetCurSel())));
        return true;
    }
    case IDC_SPECIAL_KEYS:
        if (code == LBN_DBLCLK) return OnCommand(IDC_APPEND_KEY, BN_CLICKED, nullptr);
        return false;
    case IDC_LANGUAGE_COMBO:
        if (code != CBN_SELCHANGE) return false;
        {
            const win::CComboBox languages(control);
            if (languages.GetCurSel() >= 0) {
                SelectKeyNameLanguage(static_cast<int>(languages.GetItemData(languages.GetCurSel())), SelectedRow());
            }
        }
        return true;
    default: return win::CDialogBase::OnCommand(id, code, control);
    }
}

bool CDlgKbdLayout::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (scrollArea_.OnMessage(msg, wp, lp)) {
        result = 0;
        return true;
    }
    if (msg == UM_PICTURE_CLICK) {
        OnPictureClick(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    } else if (msg == UM_KEY_CAPTURED) {
        if (const auto code = capture_.OnKeyEvent(static_cast<std::int32_t>(lp))) AppendCode(*code);
    } else {
        return false;
    }
    result = 0;
    return true;
}

// Returns true when the key is used up. With the mode off, or for a message that is no key press
// or release, false lets the dialog handle it as usual.
bool CDlgKbdLayout::OnTypedKey(const MSG& msg) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    const win::CButton mode(Item(IDC_TYPE_TO_ADD));
    if ((!down && !up) || !mode.IsChecked()) return false;
    // Esc is the way out; every other key, Tab and Enter too, is an entry.
    if (msg.wParam == VK_ESCAPE) {
        if (down) mode.SetCheck(false);
        return true;
    }
    // The same event as a key of the device: scan code set 1, released,
    // extended; modifiers give their press and their release.
    const auto scanCode = static_cast<std::int32_t>((msg.lParam >> 16) & 0xFF);
    const std::int32_t extended = (msg.lParam & (1 << 24)) != 0 ? 1 : 0;
    // Bits 0-7 hold the scan code, bit 16 the release, bit 24 the extended mark. Releasing right
    // Ctrl, scan code 0x1D and extended, gives 0x0101001D.
    const std::int32_t parameter = scanCode | (up ? 1 << 16 : 0) | extended << 24;
    if (const auto code = typed_.OnKeyEvent(parameter)) AppendCode(*code);
    return true;
}

bool CDlgKbdLayout::OnNotify(NMHDR& header, LRESULT&) {
    // Delete on the list removes the entry, as the delete button does.
    if (header.idFrom != IDC_SEQUENCE_LIST || header.code != LVN_KEYDOWN) return false;
    if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey != VK_DELETE) return false;
    return OnCommand(IDC_DELETE_ITEM, BN_CLICKED, nullptr);
}

bool CDlgKbdLayout::PreTranslateMessage(MSG& msg) {
    // Must come first, or Enter and Tab would be taken by the dialog's own handling before the
    // mode could enter them.
    if (OnTypedKey(msg)) return true;
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) toolTip_.RelayEvent(msg);
    if (msg.message == WM_LBUTTONUP && msg.hwnd == Item(IDC_KEYBOARD_PICTURE)) {
        // The posted copy carries the click's position within the picture control, which
        // OnPictureClick maps to a key; the original message is not used up by this.
        Post(UM_PICTURE_CLICK, 0, msg.lParam);
    }
    return IsEnterOrEscape(msg, false);
}

// Returns true when the buffer holds the edited sequence or there is no buffer to fill. On
// MarkerFirst the user is told which code stands first; other errors return false without a box,
// and the caller must take false as not stored.
bool CDlgKbdLayout::StoreSequence() {
    if (buffer_ == nullptr) return true;
    const std::span<std::uint8_t> buffer(buffer_, static_cast<std::size_t>(bufferLength_));
    StoreError error;
    if (IsMsrContext(context_)) {
        error = StoreMsrSequence(msrSide_, sequence_.Codes(), buffer);
    } else {
        KeyOptions options;
        options.autoRepeat = win::CButton(Item(IDC_AUTO_REPEAT)).IsChecked();
        options.protect = win::CButton(Item(IDC_PROTECT)).IsChecked();
        options.lowSpeedRepeat = win::CButton(Item(IDC_LOW_SPEED_REPEAT)).IsChecked();
        const win::CComboBox sound(Item(IDC_KEY_SOUND));
        options.soundLevel = sound.GetCurSel() < 0 ? 0 : static_cast<int>(sound.GetItemData(sound.GetCurSel()));
        error = StoreKeySequence(context_, options, sequence_.Codes(), buffer);
    }
    if (error == StoreError::None) return true;
    if (error != StoreError::MarkerFirst) return false;
    std::wstring text = win::LoadStringOrEmpty(IDS_SEQUENCE_MARKER_FIRST);
    const std::wstring first = sequence_.Codes().empty() ? L"" : CodeName(sequence_.Codes().front(), language_);
    if (const auto mark = text.find(L"%s"); mark != std::wstring::npos) text.replace(mark, 2, first);
    win::ShowMessageBox(hwnd_, text, ApplicationTitle(), MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace korvel::editor
