// The key definition dialog with its list pane and virtual input editor,
// created from the real resources and driven by messages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Controls.h"
#include "DevConfig.h"
#include "DeviceWindowMessages.h"
#include "DlgKeyDefine.h"
#include "KeyCaptureLibrary.h"
#include "KeyCodes.h"
#include "Messages.h"
#include "QEMPManLibrary.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "SimulatorCalls.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using win::CButton;
using win::CComboBox;
using win::CDialogBase;
using win::CWindow;
using win::testing::PumpMessages;
using win::testing::ScopedModalRunHook;
using win::testing::ScriptedMessageBoxes;

using Buffer = std::array<std::uint8_t, 32>;

// The kind is the dialog's second argument. It decides which function types are offered, what the
// lists hold and how the buffer is laid out.
constexpr int kKeyKind = 0;
constexpr int kKeylockPs2Kind = 4;
constexpr int kKeylockUsbKind = 5;
constexpr int kMsrLayout1Kind = 2;
// One bit for each function type, all set; a cleared bit disables its type.
constexpr int kAllTypes = 255;

// Builds a 32 byte key record: options in byte 0, byte 1 left at zero, codes from byte 2, the rest
// zero. Record({4, 5}) gives 0x42, 0, 4, 5, 0 and so on. There is room for 30 codes, and nothing
// checks that the list is shorter.
Buffer Record(std::initializer_list<std::uint8_t> codes, std::uint8_t options = 0x42) {
    Buffer buffer{};
    buffer[0] = options;
    std::copy(codes.begin(), codes.end(), buffer.begin() + 2);
    return buffer;
}

// The marker code goes to byte 2 and the number follows as digit codes from byte 3. Number 5, for
// example, is seven times 39 and then 34.
Buffer OposRecord(std::uint32_t number, std::uint8_t options = 0x42) {
    Buffer buffer = Record({CODE_OPOS_KEY}, options);
    const auto digits = EncodeOposKey(number);
    std::copy(digits.begin(), digits.end(), buffer.begin() + 3);
    return buffer;
}

// Runs the dialog; `drive` sees it once its posted messages are handled and
// returns the button that ends it (IDOK, IDCANCEL) or 0 to end it itself.
INT_PTR RunDialog(CDlgKeyDefine& dialog, const std::function<int(CDlgKeyDefine&)>& drive) {
    // The hook is called while the dialog runs modally, so the test acts on a live window and
    // DoModal still returns its real result.
    ScopedModalRunHook hook([&](CDialogBase&) {
        PumpMessages();
        const int button = drive(dialog);
        PumpMessages();
        if (button == IDOK && dialog.IsModalRunning()) CButton(dialog.Item(IDOK)).Click();
        // Also reached when OK was clicked but refused. The dialog is then cancelled, so the test
        // gets IDCANCEL to compare instead of waiting for a dialog that does not end.
        if (dialog.IsModalRunning()) CButton(dialog.Item(IDCANCEL)).Click();
    });
    return dialog.DoModal();
}

bool IsChecked(const CDialogBase& dialog, int id) { return CButton(dialog.Item(id)).IsChecked(); }

// Setting a check mark by message neither clears the other buttons of the group nor tells the
// dialog. So all three are set here, and then the click notification is sent that makes the dialog
// switch panes.
void ChooseType(CDlgKeyDefine& dialog, int radioId) {
    for (int id : {IDC_TYPE_VIRTUAL_INPUT, IDC_TYPE_LAYER, IDC_TYPE_OPOS_KEY}) {
        CButton(dialog.Item(id)).SetCheck(id == radioId);
    }
    dialog.Send(WM_COMMAND, MAKEWPARAM(radioId, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.Item(radioId)));
    PumpMessages();
}

CComboBox ListCombo(CDlgKeyDefine& dialog) { return CComboBox(dialog.ListPane().Item(IDC_LIST_COMBO)); }

// Selects by item data, since positions in the list depend on the type and kind. Without a match
// the selection stays as it was. No change notification is sent.
void SelectListData(CDlgKeyDefine& dialog, int data) {
    const CComboBox combo = ListCombo(dialog);
    for (int index = 0; index < combo.GetCount(); ++index) {
        if (combo.GetItemData(index) == data) combo.SetCurSel(index);
    }
}

std::vector<std::wstring> ListTexts(CDlgKeyDefine& dialog) {
    std::vector<std::wstring> texts;
    const CComboBox combo = ListCombo(dialog);
    for (int index = 0; index < combo.GetCount(); ++index) texts.push_back(combo.GetItemText(index));
    return texts;
}

// Sends the notification the control itself would send to its parent: id in the low word, code in
// the high word, window handle in lParam.
void Command(CDialogBase& pane, int id, int code = BN_CLICKED) {
    pane.Send(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(pane.Item(id)));
}

// The append command works on the selected row, so the row is selected first. Rows 0 to 3 append
// the codes 116, 117, 176 and 177.
void AppendSpecialKey(CDlgKbdLayout& editor, int row) {
    win::CListBox(editor.Item(IDC_SPECIAL_KEYS)).SetCurSel(row);
    Command(editor, IDC_APPEND_KEY);
}

void SelectRow(CDlgKbdLayout& editor, int row) {
    LVITEMW state{};
    // The mask names the bits to change. With a mask of zero the message would leave the row's
    // state alone.
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    ::SendMessageW(editor.Item(IDC_SEQUENCE_LIST), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&state));
}

int ListViewRows(CDlgKbdLayout& editor) {
    return static_cast<int>(::SendMessageW(editor.Item(IDC_SEQUENCE_LIST), LVM_GETITEMCOUNT, 0, 0));
}

// The list view copies the text into this buffer and cuts it at 63 characters and a zero, so
// longer texts cannot be compared with this helper.
std::wstring ListViewText(CDlgKbdLayout& editor, int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(editor.Item(IDC_SEQUENCE_LIST), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(KeyDefineDialog, EveryFunctionTypeRoundTripsByteForByte) {
    struct Case {
        int kind;
        Buffer record;
        int radio;
    };
    // Auto repeat (bit 7) belongs to single keys only.
    Buffer longSequence = Record({}, 0x63);
    std::fill(longSequence.begin() + 2, longSequence.begin() + 31, std::uint8_t{0x1E});
    const Case cases[] = {
        {kKeyKind, Record({4, 5, 6}, 0x41), IDC_TYPE_VIRTUAL_INPUT},
        {kKeyKind, longSequence, IDC_TYPE_VIRTUAL_INPUT},
        {kKeyKind, Record({}, 0x02), IDC_TYPE_VIRTUAL_INPUT},
        {kKeyKind, Record({210}), IDC_TYPE_LAYER},
        {kKeyKind, OposRecord(77), IDC_TYPE_OPOS_KEY},
        {kKeylockPs2Kind, Record({CODE_KEYBOARD_LOCK}), IDC_TYPE_LAYER},
        {kKeylockUsbKind, Record({CODE_KEYLOCK_POSITION, 36}), IDC_TYPE_OPOS_KEY},
        {kKeylockPs2Kind, Record({208}), IDC_TYPE_LAYER},
    };
    for (const Case& c : cases) {
        Buffer buffer = c.record;
        CDlgKeyDefine dialog(nullptr, c.kind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
        ASSERT_EQ(RunDialog(dialog,
                            [&](CDlgKeyDefine& d) {
                                EXPECT_TRUE(IsChecked(d, c.radio)) << "radio " << c.radio;
                                return IDOK;
                            }),
                  IDOK);
        EXPECT_EQ(buffer, c.record) << "kind " << c.kind << " first code " << int{c.record[2]};
    }
}

TEST(KeyDefineDialog, LayerShiftOpensWithItsLayerAndSwitchingShowsAnEmptyEditor) {
    Buffer buffer = Record({210});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 2, 3, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        EXPECT_TRUE(IsChecked(d, IDC_TYPE_LAYER));
        EXPECT_TRUE(d.ListPane().IsVisible());
        EXPECT_FALSE(d.Editor().IsVisible());
        EXPECT_EQ(ListTexts(d).size(), 4u);  // a key has no keyboard lock
        // Layer codes count from 208, so 210 is item data 2.
        EXPECT_EQ(d.ListPane().SelectedData(), 2);
        ChooseType(d, IDC_TYPE_VIRTUAL_INPUT);
        EXPECT_TRUE(d.Editor().IsVisible());
        EXPECT_FALSE(d.ListPane().IsVisible());
        // The layer code must not turn up as an entry of the sequence, or OK would store it again
        // as if it had been typed.
        EXPECT_TRUE(d.Editor().Codes().empty());
        EXPECT_EQ(ListViewRows(d.Editor()), 0);
        return IDCANCEL;
    });
    EXPECT_EQ(buffer, Record({210})) << "Cancel gives the record back as it came";
}

// Each record starts full of codes and ends up with a short function. The options must survive,
// and all bytes behind the new codes must be zero.
TEST(KeyDefineDialog, ListChoicesWriteTheirFunctionOverAnEarlierSequence) {
    struct Case {
        int kind;
        int radio;
        int data;
        std::vector<std::uint8_t> codes;
    };
    // OPOS key 5 is written as the eight digits 00000005, with 39 for the digit 0 and 34 for 5.
    // Layer data 1 is 208 + 1, and data 4 is the keyboard lock, which only the keylock list has.
    const Case cases[] = {
        {kKeyKind, IDC_TYPE_LAYER, 1, {209}},
        {kKeylockPs2Kind, IDC_TYPE_LAYER, 4, {CODE_KEYBOARD_LOCK}},
        {kKeyKind, IDC_TYPE_OPOS_KEY, 5, {CODE_OPOS_KEY, 39, 39, 39, 39, 39, 39, 39, 34}},
        {kKeylockUsbKind, IDC_TYPE_OPOS_KEY, 2, {CODE_KEYLOCK_POSITION, 32}},
    };
    for (const Case& c : cases) {
        Buffer buffer = Record({}, 0xC1);
        // Bytes 2 to 30 hold old codes, so any that the dialog failed to clear would show in the
        // comparison.
        std::fill(buffer.begin() + 2, buffer.end() - 1, std::uint8_t{0x1E});
        CDlgKeyDefine dialog(nullptr, c.kind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
        RunDialog(dialog, [&](CDlgKeyDefine& d) {
            ChooseType(d, c.radio);
            SelectListData(d, c.data);
            return IDOK;
        });
        Buffer expected{};
        expected[0] = 0xC1;
        std::copy(c.codes.begin(), c.codes.end(), expected.begin() + 2);
        EXPECT_EQ(buffer, expected) << "kind " << c.kind << " data " << c.data;
    }
}

// One combo box serves several lists, so the counts tell which one is loaded: 112 OPOS keys for a
// key, 7 positions for a keylock, and 5 layer items for a keylock against 4 for a key. Both
// dialogs can share the buffer because both are cancelled.
TEST(KeyDefineDialog, OposListsOfferTheirItems) {
    Buffer buffer = Record({4});
    CDlgKeyDefine key(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(key, [&](CDlgKeyDefine& d) {
        ChooseType(d, IDC_TYPE_OPOS_KEY);
        const auto texts = ListTexts(d);
        EXPECT_EQ(texts.size(), 112u);
        EXPECT_EQ(texts.front(), L"  OPOS Key #1");
        EXPECT_EQ(texts.back(), L"  OPOS Key #112");
        EXPECT_EQ(CWindow(d.ListPane().Item(IDC_LIST_GROUP)).Text(), L"OPOS Keyboard");
        return IDCANCEL;
    });
    CDlgKeyDefine keylock(nullptr, kKeylockPs2Kind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(keylock, [&](CDlgKeyDefine& d) {
        ChooseType(d, IDC_TYPE_OPOS_KEY);
        EXPECT_EQ(ListTexts(d).size(), 7u);
        EXPECT_EQ(CWindow(d.ListPane().Item(IDC_LIST_LABEL)).Text(), L"Select Position:");
        ChooseType(d, IDC_TYPE_LAYER);
        EXPECT_EQ(ListTexts(d).size(), 5u);
        return IDCANCEL;
    });
}

// These records are valid but have no entry in a plain key's lists: the keyboard lock belongs to
// keylocks, and the OPOS list ends at 112. Nothing is selected then, and OK has to leave the
// record alone instead of writing a default over it.
TEST(KeyDefineDialog, ValuesWithoutListItemKeepTheirRecord) {
    const Buffer cases[] = {Record({CODE_KEYBOARD_LOCK}), OposRecord(0x12345), OposRecord(113)};
    for (const Buffer& record : cases) {
        Buffer buffer = record;
        CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
        RunDialog(dialog, [&](CDlgKeyDefine& d) {
            EXPECT_EQ(d.ListPane().SelectedData(), -1);
            return IDOK;
        });
        EXPECT_EQ(buffer, record);
    }
    // OPOS key number 0 preselects the first item.
    Buffer zero = OposRecord(0);
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, zero.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        EXPECT_EQ(d.ListPane().SelectedData(), 1);
        return IDCANCEL;
    });
}

// Both types fill the same combo box, so the selection of one is lost from the control when the
// other is shown. The dialog has to remember each choice by itself and put it back.
TEST(KeyDefineDialog, SwitchingTypesKeepsTheChoiceMadeBefore) {
    Buffer buffer = Record({4});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        ChooseType(d, IDC_TYPE_LAYER);
        SelectListData(d, 3);
        ChooseType(d, IDC_TYPE_OPOS_KEY);
        SelectListData(d, 9);
        ChooseType(d, IDC_TYPE_LAYER);
        EXPECT_EQ(d.ListPane().SelectedData(), 3);
        ChooseType(d, IDC_TYPE_OPOS_KEY);
        EXPECT_EQ(d.ListPane().SelectedData(), 9);
        return IDCANCEL;
    });
}

TEST(KeyDefineDialog, MsrBlocksOfferOnlyVirtualInput) {
    Buffer block{};
    block[0] = 210;  // a prefix block is a sequence, whatever its first byte
    CDlgKeyDefine dialog(nullptr, kMsrLayout1Kind, 0, 1, block.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        EXPECT_TRUE(CWindow(d.Item(IDC_TYPE_VIRTUAL_INPUT)).IsVisible());
        EXPECT_FALSE(CWindow(d.Item(IDC_TYPE_LAYER)).IsVisible());
        EXPECT_FALSE(CWindow(d.Item(IDC_TYPE_OPOS_KEY)).IsVisible());
        EXPECT_FALSE(CWindow(d.Editor().Item(IDC_PROTECT)).IsVisible());
        EXPECT_EQ(CWindow(d.Editor().Item(IDC_SEQUENCE_GROUP)).Text(),
                  L"Virtual Input List for [ MSR Track1, Suffix ]");
        EXPECT_EQ(d.Editor().Codes(), std::vector<std::uint8_t>{210});
        return IDCANCEL;
    });
}

// The mask 0x01 leaves virtual input alone. Types it rules out are still shown but disabled,
// whereas MSR blocks hide them.
TEST(KeyDefineDialog, TypeMaskDisablesTypes) {
    Buffer buffer = Record({4});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, 0x01);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        EXPECT_TRUE(CWindow(d.Item(IDC_TYPE_VIRTUAL_INPUT)).IsEnabled());
        EXPECT_FALSE(CWindow(d.Item(IDC_TYPE_LAYER)).IsEnabled());
        EXPECT_FALSE(CWindow(d.Item(IDC_TYPE_OPOS_KEY)).IsEnabled());
        return IDCANCEL;
    });
}

TEST(KeyDefineDialog, NoBufferOpensAsSequenceAndWritesNothing) {
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, nullptr, 32, 3, -1, kAllTypes);
    EXPECT_EQ(RunDialog(dialog,
                        [&](CDlgKeyDefine& d) {
                            EXPECT_TRUE(IsChecked(d, IDC_TYPE_VIRTUAL_INPUT));
                            ChooseType(d, IDC_TYPE_LAYER);
                            return IDOK;
                        }),
              IDOK);
}

// ---- The virtual input editor ------------------------------------------------------

// Opened from a key page the dialog names the layer, then row and column in
// the order of the key tooltips, in its caption and above the list.
TEST(VirtualInputEditor, NamesTheLayerRowAndColumnOfAPageKey) {
    Buffer buffer = Record({4}, 0);
    CDlgKeyDefine dialog(nullptr, kKeyKind, 3, 5, buffer.data(), 32, 0, -1, kAllTypes);
    // Has to be set before the dialog runs. Without a layer the same two numbers appear as column
    // and row, (5,3), as the next test shows.
    dialog.SetKeyLayer(2);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        EXPECT_EQ(CWindow(d.Editor().Item(IDC_SEQUENCE_GROUP)).Text(),
                  L"Virtual Input List for [ Layer 2, row 3, column 5 ]");
        EXPECT_EQ(d.Text(), L"User Key Define - Layer 2, row 3, column 5");
        return IDCANCEL;
    });
}

TEST(VirtualInputEditor, ShowsTheRecordWithItsOptions) {
    // 0xE2 is 0x80 for auto repeat, 0x40 for protect, 0x20 for low speed repeat and 2 for the
    // sound level. Auto repeat is set here although the record has three codes, and the editor
    // must not show it as on.
    Buffer buffer = Record({4, 5, 6}, 0xE2);
    CDlgKeyDefine dialog(nullptr, kKeyKind, 3, 5, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        CDlgKbdLayout& editor = d.Editor();
        EXPECT_EQ(CWindow(editor.Item(IDC_SEQUENCE_GROUP)).Text(), L"Virtual Input List for [ Keyboard Key (5,3) ]");
        EXPECT_EQ(ListViewRows(editor), 3);
        EXPECT_EQ(ListViewText(editor, 0, 0), L" 1");
        EXPECT_EQ(ListViewText(editor, 2, 1), std::wstring(KeyName(6, 0).begin(), KeyName(6, 0).end()));
        // Three codes: no auto repeat.
        EXPECT_FALSE(IsChecked(editor, IDC_AUTO_REPEAT));
        EXPECT_FALSE(CWindow(editor.Item(IDC_AUTO_REPEAT)).IsEnabled());
        EXPECT_TRUE(IsChecked(editor, IDC_PROTECT));
        EXPECT_TRUE(IsChecked(editor, IDC_LOW_SPEED_REPEAT));
        EXPECT_EQ(CComboBox(editor.Item(IDC_KEY_SOUND)).GetCurSel(), 2);
        EXPECT_TRUE(CWindow(editor.Item(IDC_KEY_SOUND)).IsEnabled());
        SelectRow(editor, 0);
        Command(editor, IDC_DELETE_ITEM);
        // Row 0 is selected again because the rows below have moved up; the two deletions remove 4
        // and then 5.
        SelectRow(editor, 0);
        Command(editor, IDC_DELETE_ITEM);
        EXPECT_EQ(editor.Codes(), std::vector<std::uint8_t>{6});
        EXPECT_TRUE(CWindow(editor.Item(IDC_AUTO_REPEAT)).IsEnabled());
        // The box was unchecked while there were three codes. It is checked again here so that bit
        // 7 is stored and the options come back as 0xE2.
        CButton(editor.Item(IDC_AUTO_REPEAT)).SetCheck(true);
        return IDOK;
    });
    EXPECT_EQ(buffer, Record({6}, 0xE2));
}

// An appended row becomes the selected one, so the move commands act on the code added last.
// Moving keeps the selection on the same code, not on the same row, which is what lets Move Down
// bring it back.
TEST(VirtualInputEditor, RowCommandsAndSpecialKeys) {
    Buffer buffer = Record({});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, 1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        CDlgKbdLayout& editor = d.Editor();
        // The page's common volume fixes the sound level.
        EXPECT_EQ(CComboBox(editor.Item(IDC_KEY_SOUND)).GetCurSel(), 1);
        EXPECT_FALSE(CWindow(editor.Item(IDC_KEY_SOUND)).IsEnabled());
        AppendSpecialKey(editor, 0);  // "00"
        AppendSpecialKey(editor, 1);  // "000"
        ::SendMessageW(editor.Item(IDC_SPECIAL_KEYS), LB_SETCURSEL, 2, 0);
        // A double click appends like the button. The control does not select anything for a
        // notification sent by hand, so the row was selected before.
        Command(editor, IDC_SPECIAL_KEYS, LBN_DBLCLK);  // "Next"
        EXPECT_EQ(editor.Codes(), (std::vector<std::uint8_t>{116, 117, 176}));
        EXPECT_EQ(editor.SelectedRow(), 2);
        Command(editor, IDC_MOVE_UP);
        EXPECT_EQ(editor.Codes(), (std::vector<std::uint8_t>{116, 176, 117}));
        EXPECT_EQ(editor.SelectedRow(), 1);
        Command(editor, IDC_MOVE_DOWN);
        Command(editor, IDC_MOVE_DOWN);  // already the last row
        EXPECT_EQ(editor.Codes(), (std::vector<std::uint8_t>{116, 117, 176}));
        EXPECT_EQ(ListViewText(editor, 2, 0), L" 3");
        Command(editor, IDC_CLEAR_ALL);
        EXPECT_EQ(ListViewRows(editor), 0);
        AppendSpecialKey(editor, 3);
        return IDOK;
    });
    // The options began as 0x42; the common volume 1 replaced the sound level 2 and left the
    // protect bit.
    EXPECT_EQ(buffer, Record({177}, 0x41));
}

// Delete on the list removes the selected entry; in the Tab order the panes
// come between the Label and OK, Cancel.
TEST(VirtualInputEditor, DeleteRemovesTheSelectedEntryAndTheTabOrderEndsWithOkAndCancel) {
    Buffer buffer = Record({4, 5, 6});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    ScopedModalRunHook hook([&](CDialogBase&) {
        PumpMessages();
        const HWND list = dialog.Editor().Item(IDC_SEQUENCE_LIST);
        SelectRow(dialog.Editor(), 1);
        ::SetFocus(list);
        ::PostMessageW(list, WM_KEYDOWN, VK_DELETE, 1 | (LPARAM{0x53} << 16) | (LPARAM{1} << 24));
        ::PostMessageW(list, WM_KEYUP, VK_DELETE, 1 | (LPARAM{0x53} << 16) | (LPARAM{1} << 24) | (LPARAM{3} << 30));
        dialog.Post(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 2, buffer.begin() + 5), (std::vector<std::uint8_t>{4, 6, 0}));

    RunDialog(dialog, [](CDlgKeyDefine& d) {
        std::vector<HWND> order;
        for (HWND child = ::GetWindow(d.Handle(), GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            order.push_back(child);
        }
        const auto at = [&](HWND window) { return std::find(order.begin(), order.end(), window) - order.begin(); };
        EXPECT_LT(at(d.Item(IDC_KEY_LABEL)), at(d.ListPane().Handle()));
        EXPECT_LT(at(d.ListPane().Handle()), at(d.Item(IDOK)));
        EXPECT_LT(at(d.Editor().Handle()), at(d.Item(IDOK)));
        EXPECT_LT(at(d.Item(IDOK)), at(d.Item(IDCANCEL)));
        return IDCANCEL;
    });
}

// The limit depends on the buffer: six codes in a prefix or suffix block of this MSR layout, 29 in
// a key record. At the limit the list stays as it is and a message appears.
TEST(VirtualInputEditor, ListStopsAtItsLimitWithMessage210) {
    Buffer block{};
    CDlgKeyDefine dialog(nullptr, kMsrLayout1Kind, 1, 0, block.data(), 32, 0, -1, kAllTypes);
    // Answers message boxes by script for as long as it lives. It must exist before the dialog
    // runs, or a real box would wait for a user.
    ScriptedMessageBoxes boxes;
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        for (int i = 0; i < 6; ++i) AppendSpecialKey(d.Editor(), 0);
        EXPECT_TRUE(boxes.Shown().empty());
        AppendSpecialKey(d.Editor(), 0);
        EXPECT_EQ(d.Editor().Codes().size(), 6u);
        return IDOK;
    });
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"No more key can be appended.");
    EXPECT_EQ(boxes.Shown()[0].style & MB_ICONINFORMATION, static_cast<UINT>(MB_ICONINFORMATION));
    // The seventh byte must still be zero: a seventh code would have run past the block's six.
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 7),
              (std::vector<std::uint8_t>{116, 116, 116, 116, 116, 116, 0}));

    Buffer key = Record({});
    CDlgKeyDefine full(nullptr, kKeyKind, 1, 1, key.data(), 32, 0, -1, kAllTypes);
    RunDialog(full, [&](CDlgKeyDefine& d) {
        // The first 29 codes fill bytes 2 to 30. The thirtieth is refused, so byte 31 stays zero.
        for (int i = 0; i < 30; ++i) AppendSpecialKey(d.Editor(), 0);
        return IDOK;
    });
    EXPECT_EQ(key[30], 116);
    EXPECT_EQ(key[31], 0);
}

TEST(VirtualInputEditor, MarkerFirstSequenceIsRefusedAndStaysInTheEditor) {
    Buffer buffer = Record({4, CODE_OPOS_KEY, 5});
    const Buffer before = buffer;
    ScriptedMessageBoxes boxes;
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    EXPECT_EQ(RunDialog(dialog,
                        [&](CDlgKeyDefine& d) {
                            SelectRow(d.Editor(), 0);
                            Command(d.Editor(), IDC_DELETE_ITEM);
                            CButton(d.Item(IDOK)).Click();
                            PumpMessages();
                            EXPECT_TRUE(d.IsModalRunning());
                            EXPECT_EQ(d.Editor().Codes(), (std::vector<std::uint8_t>{CODE_OPOS_KEY, 5}));
                            return IDCANCEL;
                        }),
              IDCANCEL);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find(L"cannot begin"), std::wstring::npos);
    EXPECT_EQ(buffer, before);
}

// Keylock positions do not repeat. The record comes in with both repeat bits, 0xA0 being 0x80 and
// 0x20, and the boxes are even checked by hand, yet the options byte must be stored as zero.
TEST(VirtualInputEditor, ContextsWithoutRepeatStoreNoRepeatBits) {
    Buffer buffer = Record({4}, 0xA0);
    CDlgKeyDefine dialog(nullptr, kKeylockUsbKind, 2, 1, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        EXPECT_EQ(CWindow(d.Editor().Item(IDC_SEQUENCE_GROUP)).Text(), L"Virtual Input List for [ Keylock Key (1,2) ]");
        EXPECT_FALSE(CWindow(d.Editor().Item(IDC_AUTO_REPEAT)).IsEnabled());
        CButton(d.Editor().Item(IDC_AUTO_REPEAT)).SetCheck(true);
        CButton(d.Editor().Item(IDC_LOW_SPEED_REPEAT)).SetCheck(true);
        return IDOK;
    });
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[2], 4);
}

TEST(VirtualInputEditor, LanguageChoiceRelabelsRowsAndIsReported) {
    Buffer buffer = Record({4});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        const CComboBox languages(d.Editor().Item(IDC_LANGUAGE_COMBO));
        EXPECT_EQ(languages.GetCount(), KeyboardLanguageCount());
        EXPECT_EQ(languages.GetItemData(languages.GetCurSel()), 0);
        languages.SetCurSel(3);
        Command(d.Editor(), IDC_LANGUAGE_COMBO, CBN_SELCHANGE);
        const int language = static_cast<int>(languages.GetItemData(3));
        EXPECT_EQ(d.Editor().KeyNameLanguage(), language);
        EXPECT_EQ(ListViewText(d.Editor(), 0, 1),
                  std::wstring(KeyName(4, language).begin(), KeyName(4, language).end()));
        return IDOK;
    });
    EXPECT_EQ(dialog.KeyboardLanguage(), 3);
}

// The keyboard picture is kept from one dialog to the next: neither a language
// switch nor the end of a dialog may delete a picture still to be shown.
TEST(VirtualInputEditor, EveryDialogShowsALivePictureOfItsLanguage) {
    // Asks the static control for the bitmap it is showing. GetObjectType gives 0 for a handle
    // that has been deleted, so comparing it with OBJ_BITMAP tells a live picture from a stale
    // one.
    const auto shown = [](CDlgKeyDefine& d) {
        return reinterpret_cast<HGDIOBJ>(
            ::SendMessageW(d.Editor().Item(IDC_KEYBOARD_PICTURE), STM_GETIMAGE, IMAGE_BITMAP, 0));
    };
    for (int round = 0; round < 2; ++round) {
        Buffer buffer = Record({4});
        CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
        RunDialog(dialog, [&](CDlgKeyDefine& d) {
            const CComboBox languages(d.Editor().Item(IDC_LANGUAGE_COMBO));
            // Goes to another language and back, so a picture deleted when it was replaced would
            // be found when it is shown again. The second round does the same for pictures left by
            // the first dialog.
            for (int item : {0, 3, 0}) {
                EXPECT_EQ(::GetObjectType(shown(d)), static_cast<DWORD>(OBJ_BITMAP)) << round << " " << item;
                languages.SetCurSel(item);
                Command(d.Editor(), IDC_LANGUAGE_COMBO, CBN_SELCHANGE);
            }
            EXPECT_EQ(::GetObjectType(shown(d)), static_cast<DWORD>(OBJ_BITMAP)) << round;
            return IDCANCEL;
        });
    }
}

// Every pixel mark of a hit-test picture, with one point that carries it.
std::map<int, POINT> PictureMarks(UINT id) {
    // The first point found for a mark is kept; emplace ignores later ones. If the picture cannot
    // be loaded its size stays zero, no pixel is read and the map is empty, which the callers
    // notice.
    std::map<int, POINT> marks;
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) {
            const COLORREF pixel = ::GetPixel(dc, x, y);
            // Red 255 is background. On all other pixels the green value is the mark.
            if (GetRValue(pixel) != 255) marks.emplace(GetGValue(pixel), POINT{x, y});
        }
    }
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return marks;
}

// Any language with this picture will do, so the first one found is taken; -1 means that no
// language uses it.
int LanguageOfKind(int kind) {
    for (const KeyboardLanguage& language : KeyboardLanguages()) {
        if (language.pictureKind == kind) return language.languageId;
    }
    return -1;
}

// Checks both directions: each mark in the pictures leads to a key and clicking it adds that key's
// code, and each key of the table that claims a place on a picture was reached in at least one of
// them.
TEST(VirtualInputEditor, PictureClicksHitEveryKeyOfBothPictureKinds) {
    std::set<int> reached;
    for (int kind : {0, 1}) {
        const std::map<int, POINT> marks = PictureMarks(kind == 0 ? IDB_HIT_TEST_KIND0 : IDB_HIT_TEST_KIND1);
        ASSERT_FALSE(marks.empty());
        const int language = LanguageOfKind(kind);
        ASSERT_GE(language, 0);
        for (const auto& [mark, point] : marks) {
            const int code = KeyCodeByPictureId(mark);
            ASSERT_GE(code, 0) << "mark " << mark << " of kind " << kind << " has no key";
            Buffer buffer = Record({});
            // A new dialog for each mark, since a modifier alternates between down and up and one
            // click would otherwise affect the next.
            CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, language, -1, kAllTypes);
            RunDialog(dialog, [&](CDlgKeyDefine& d) {
                d.Editor().Post(UM_PICTURE_CLICK, 0, MAKELPARAM(point.x, point.y));
                PumpMessages();
                const auto pair = FindModifierPair(code);
                // Modifier keys are 224 to 231 and are entered as separate down and up codes. A
                // first click on Shift, 225, therefore gives its down code 232 and not 225.
                const int expected = code >= 224 && code <= 231 && pair ? pair->downCode : code;
                EXPECT_EQ(d.Editor().Codes(), std::vector<std::uint8_t>{static_cast<std::uint8_t>(expected)})
                    << "mark " << mark;
                return IDCANCEL;
            });
            reached.insert(mark);
        }
    }
    for (const KeyCodeInfo& key : KeyCodeTable()) {
        if (key.pictureKeyId >= 0) {
            EXPECT_TRUE(reached.count(key.pictureKeyId)) << "key " << key.keyCode;
        }
    }
}

// The editor decides between down and up by what came before: the first click gives 232, the
// second 233, the third 232 again.
TEST(VirtualInputEditor, ShiftOnThePictureAlternatesDownAndUp) {
    const std::map<int, POINT> marks = PictureMarks(IDB_HIT_TEST_KIND0);
    // The place on the picture is looked up through the key table, so the test needs no fixed
    // coordinates. If the mark were missing, at would throw.
    const int shiftMark = KeyCodeTable()[static_cast<std::size_t>(FindKeyByCode(225))].pictureKeyId;
    const POINT shift = marks.at(shiftMark);
    Buffer buffer = Record({});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, LanguageOfKind(0), -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        for (int i = 0; i < 3; ++i) d.Editor().Post(UM_PICTURE_CLICK, 0, MAKELPARAM(shift.x, shift.y));
        d.Editor().Post(UM_PICTURE_CLICK, 0, MAKELPARAM(0, 0));  // a corner: no key
        PumpMessages();
        EXPECT_EQ(d.Editor().Codes(), (std::vector<std::uint8_t>{232, 233, 232}));
        return IDCANCEL;
    });
}

TEST(VirtualInputEditor, KeysPressedOnTheSimulatedDeviceAreCaptured) {
    // The library is set for the whole program, not for one dialog. It has to be there before the
    // editor opens and is taken out again at the end, so that later tests run without capture.
    SetKeyCaptureLibrary(&TheQEMPManLibrary());
    Buffer buffer = Record({});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    RunDialog(dialog, [&](CDlgKeyDefine& d) {
        // A held A repeats; Shift reports down and up; a release adds nothing.
        EXPECT_EQ(test::PlaySimulatedKeyEvents("1E 1E 1E -1E 2A -2A 1E -1E"), 8);
        PumpMessages();
        EXPECT_EQ(d.Editor().Codes(), (std::vector<std::uint8_t>{4, 232, 233, 4}));
        // With the list shown, capture is off.
        ChooseType(d, IDC_TYPE_LAYER);
        test::PlaySimulatedKeyEvents("1F -1F");
        PumpMessages();
        ChooseType(d, IDC_TYPE_VIRTUAL_INPUT);
        // The four codes captured before are kept while the list is showing, and the key played
        // meanwhile is not among them.
        EXPECT_EQ(d.Editor().Codes().size(), 4u);
        return IDOK;
    });
    EXPECT_EQ(buffer, Record({4, 232, 233, 4}, 0x42));
    // The window is gone: the device's keys reach nobody.
    EXPECT_EQ(test::PlaySimulatedKeyEvents("1E"), 0);
    SetKeyCaptureLibrary(nullptr);
}

// "Type to add": keys typed on the PC keyboard become the entries their
// keys on the picture make, Tab and Enter included; Esc ends the mode, and
// outside it the keys are the dialog's again.
TEST(VirtualInputEditor, KeysTypedInTypeToAddModeBecomeEntries) {
    Buffer buffer = Record({});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    // Builds lParam as Windows does for a real key: repeat count 1 in the low bits, scan code from
    // bit 16, and bits 30 and 31 set for a release. The editor can then work from the scan code.
    const auto press = [](HWND target, int scanCode, bool up) {
        const LPARAM state = up ? (LPARAM{1} << 30) | (LPARAM{1} << 31) : 0;
        const WPARAM virtualKey = ::MapVirtualKeyW(static_cast<UINT>(scanCode), MAPVK_VSC_TO_VK);
        ::PostMessageW(target, up ? WM_KEYUP : WM_KEYDOWN, virtualKey, 1 | (LPARAM{scanCode} << 16) | state);
    };
    const auto type = [&](HWND target, std::initializer_list<int> keys) {
        // A negative number releases the key whose scan code it negates.
        for (int key : keys) press(target, key < 0 ? -key : key, key < 0);
    };
    // The hook only posts messages. They are handled after it returns, by the dialog's own loop,
    // which is where Tab, Enter and Esc could be taken for dialog keys.
    ScopedModalRunHook hook([&](CDialogBase&) {
        const HWND list = dialog.Editor().Item(IDC_SEQUENCE_LIST);
        win::CButton(dialog.Editor().Item(IDC_TYPE_TO_ADD)).Click();
        ::SetFocus(list);
        // A, Shift+B, Tab, Enter (scan codes; negative: released), held A
        // repeating once, then Esc.
        type(list, {0x1E, -0x1E, 0x2A, 0x30, -0x30, -0x2A, 0x0F, -0x0F, 0x1C, -0x1C, 0x1E, 0x1E, -0x1E, 0x01, -0x01});
        // Outside the mode A is no entry.
        type(list, {0x1E, -0x1E});
        // Posted last, so it is handled after all the keys before it in the queue.
        dialog.Post(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const std::vector<std::uint8_t> codes(buffer.begin() + 2, buffer.begin() + 10);
    // Tab is 43 and Enter is 40. The held A gives a single 4, and the final zero shows that the A
    // typed after Esc added nothing.
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{4, 232, 5, 233, 43, 40, 4, 0}));
}

// Type to add is off here, so Enter and Esc reach the list as ordinary keys, and an Enter that
// pressed OK would make DoModal return IDOK.
TEST(VirtualInputEditor, EnterAndEscapeDoNotEndTheDialog) {
    Buffer buffer = Record({4});
    CDlgKeyDefine dialog(nullptr, kKeyKind, 1, 1, buffer.data(), 32, 0, -1, kAllTypes);
    // The keys go through the dialog's own loop; the closing command after
    // them tells whether one of them ended the dialog first.
    ScopedModalRunHook hook([&](CDialogBase&) {
        const HWND list = dialog.Editor().Item(IDC_SEQUENCE_LIST);
        ::SetFocus(list);
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) ::PostMessageW(list, WM_KEYDOWN, key, 0);
        dialog.Post(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(buffer, Record({4}));
}

}  // namespace
}  // namespace korvel::editor
