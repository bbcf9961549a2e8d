// Undo and redo, copy and paste of keys and Copy Layer To... on the real main
// window: every kind of edit goes back to the exact bytes and comes again,
// with `modified` right at each step.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevConfig.h"
#include "KeyClipboard.h"
#include "KeyClipboardAccess.h"
#include "KeyDefineScript.h"
#include "KorvelWindowFixture.h"
#include "ScriptedPrompts.h"
#include "WideText.h"

namespace korvel::editor {
namespace {

using testing::ChooseListItem;
using testing::DefineKey;
using testing::OldFile;
using testing::RecordBytes;
using win::testing::PumpMessages;

constexpr int kFullModel = 13;  // "  Maple (PS/2)": keyboard, MSR, keylock; 84 keys
constexpr int kKeyboardTab = 0;
constexpr int kMsrTab = 1;
constexpr int kKeylockTab = 2;
constexpr std::uint8_t kLayer2Shift = CODE_LAYER0 + 1;

void SetCodes(KeyRecord& record, std::initializer_list<std::uint8_t> codes, std::uint8_t options = 1) {
    record = KeyRecord{};
    record.options = options;
    std::copy(codes.begin(), codes.end(), record.codes);
}

class UndoRedo : public testing::KorvelWindowTest {
protected:
    // Model 13 with a sequence on key 0 of layers 1 and 2, a layer shift on
    // key 1 of every layer and an OPOS key on key 2 of layer 1; `tab` shown.
    void Start(int tab) {
        const auto blank = std::make_unique<CDevConfig>(*Catalogue().FindById(kFullModel));
        auto record = std::make_unique<DevConfigData>(blank->Data());
        SetCodes(record->keys[0][0].record, {4, 5}, 0x02);
        SetCodes(record->keys[1][0].record, {6});
        for (auto& layer : record->keys) SetCodes(layer[1].record, {kLayer2Shift});
        SetCodes(record->keys[0][2].record, {106, 1, 2, 3, 4, 5, 6, 7, 8});
        UseRecord(*record);
        Reload(tab);
    }

    CDlgTabKbd& Keyboard() { return Dialog().KeyboardPage(); }
    CDlgTabKbd& Keylock() { return Dialog().KeylockPage(); }
    CDevConfig& Image() { return *Dialog().Image(); }
    std::vector<std::uint8_t> Bytes() { return RecordBytes(Image().Data()); }
    int ShownLayer() {
        const win::CComboBox layers(Keyboard().Item(IDC_LAYER_COMBO));
        return static_cast<int>(layers.GetItemData(layers.GetCurSel()));
    }
    void ShowLayer(int layer) {
        win::CComboBox layers(Keyboard().Item(IDC_LAYER_COMBO));
        layers.SetCurSel(layer);
        Keyboard().Send(WM_COMMAND, MAKEWPARAM(IDC_LAYER_COMBO, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(layers.Handle()));
    }
    // What a click on a tab does: the tab asks, changes, then says so.
    void ClickTab(int index) {
        const HWND tab = Dialog().Item(IDC_TAB);
        NMHDR header{tab, static_cast<UINT_PTR>(IDC_TAB), static_cast<UINT>(TCN_SELCHANGING)};
        // A page that refuses to be left keeps the tab where it is.
        if (Dialog().Send(WM_NOTIFY, IDC_TAB, reinterpret_cast<LPARAM>(&header)) != 0) {
            PumpMessages();
            return;
        }
        win::CTabCtrl(tab).SetCurSel(index);
        header.code = static_cast<UINT>(TCN_SELCHANGE);
        Dialog().Send(WM_NOTIFY, IDC_TAB, reinterpret_cast<LPARAM>(&header));
        PumpMessages();
    }
    std::wstring Label(CDlgTabKbd& page, int index) { return page.KeyGrid().Caption(index); }
    std::wstring TopLogLine() {
        const win::CListBox log(Dialog().Item(IDC_STATUS_LIST));
        return log.GetCount() > 0 ? log.GetText(0) : L"";
    }
    // Right-clicks key `index` of `page` and picks `command` from the menu.
    void MenuCommand(CDlgTabKbd& page, int index, int command) {
        menus_.Answer(command);
        RECT rect = page.KeyGrid().KeyRect(index);
        ::MapWindowPoints(page.KeyGrid(), HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
        page.Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page.KeyGrid().Handle()),
                  MAKELPARAM(rect.left + 2, rect.top + 2));
        PumpMessages();
    }
    // A key-down of `key` with Ctrl (and Shift) held, on `target`, through the
    // dialogs' message filters as the message loop offers it; true when taken.
    bool PressWithControl(HWND target, WPARAM key, bool shift = false) {
        BYTE saved[256];
        ::GetKeyboardState(saved);
        BYTE held[256];
        std::memcpy(held, saved, sizeof(held));
        held[VK_CONTROL] = 0x80;
        held[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(held);
        MSG msg{target, WM_KEYDOWN, key, 0, 0, {}};
        const bool taken = win::CDialogBase::PreTranslateChain(msg, nullptr);
        ::SetKeyboardState(saved);
        PumpMessages();
        return taken;
    }
    void DefineLayerShift(CDlgTabKbd& page, int index, int layer) {
        DefineKey(page, index, [layer](CDlgKeyDefine& dialog) {
            ChooseListItem(dialog, IDC_TYPE_LAYER, layer);
            return IDOK;
        });
    }
    static std::wstring ClipboardText() {
        std::wstring text;
        if (!::OpenClipboard(nullptr)) return text;
        if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* units = static_cast<const wchar_t*>(::GlobalLock(block))) {
                text = units;
                ::GlobalUnlock(block);
            }
        }
        ::CloseClipboard();
        return text;
    }

    win::testing::ScriptedPopupMenus menus_;
};

struct EditCase {
    const char* name;
    int tab;
    std::function<void()> edit;
};

// Each kind of edit, undone back to the exact bytes and redone, with
// `modified` following; the log names the step.
TEST_F(UndoRedo, EveryKindOfEditGoesBackAndComesAgainByteForByte) {
    const EditCase cases[] = {
        {"key definition", kKeyboardTab, [this] { DefineLayerShift(Keyboard(), 5, 2); }},
        {"keylock definition", kKeylockTab,
         [this] {
             DefineKey(Keylock(), 3, [](CDlgKeyDefine& dialog) {
                 ChooseListItem(dialog, IDC_TYPE_LAYER, kKeyboardLockChoice);
                 return IDOK;
             });
         }},
        {"Clear Current Layer", kKeyboardTab,
         [this] {
             boxes_.Answer(IDYES);
             Click(Keyboard(), IDC_CLEAR_LAYER);
         }},
        {"global volume", kKeyboardTab,
         [this] {
             win::testing::ScopedModalRunHook hook([](win::CDialogBase& volume) {
                 win::CButton(volume.Item(IDC_USE_GLOBAL_SOUND)).SetCheck(true);
                 ::CheckRadioButton(volume, IDC_VOLUME_MUTE, IDC_VOLUME_HIGH, IDC_VOLUME_HIGH);
                 win::CButton(volume.Item(IDOK)).Click();
             });
             Click(Keyboard(), IDC_VOLUME_BUTTON);
         }},
        {"MSR page values applied", kMsrTab,
         [this] {
             win::CComboBox level(Dialog().MsrPage().Item(IDC_MSR_SOUND_LEVEL));
             level.SetCurSel(0);
             Dialog().MsrPage().Send(WM_COMMAND, MAKEWPARAM(IDC_MSR_SOUND_LEVEL, CBN_SELCHANGE),
                                     reinterpret_cast<LPARAM>(level.Handle()));
             ASSERT_TRUE(Dialog().StorePagesIntoImage());
         }},
        {"keylock notify option applied", kKeylockTab,
         [this] {
             Click(Keylock(), IDC_NOTIFY_KEYLOCK);
             ASSERT_TRUE(Dialog().StorePagesIntoImage());
         }},
        {"merge of an old keyboard file", kKeyboardTab,
         [this] {
             files_.Answer(folder_.Write("old.kbd", OldFile(16384)).wstring());
             ClickCommand(IDC_MERGE);
         }},
        {"paste on another layer", kKeyboardTab,
         [this] {
             ASSERT_TRUE(Keyboard().CopyKey(0));
             ShowLayer(3);
             Keyboard().PasteKey(7);
         }},
        {"clear from the key's menu", kKeyboardTab, [this] { MenuCommand(Keyboard(), 0, IDM_KEY_CLEAR); }},
        {"copy layer", kKeyboardTab,
         [this] {
             boxes_.Answer(IDYES);  // layer 2 has a function
             menus_.Answer(IDM_COPY_TO_LAYER_FIRST + 1);
             Click(Keyboard(), IDC_COPY_LAYER);
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.tab);
        ASSERT_FALSE(Image().modified);
        const std::vector<std::uint8_t> before = Bytes();
        c.edit();
        const std::vector<std::uint8_t> after = Bytes();
        ASSERT_NE(after, before);
        EXPECT_TRUE(Image().modified);
        EXPECT_EQ(boxes_.Unanswered(), 0);

        Dialog().Undo();
        EXPECT_EQ(Bytes(), before);
        EXPECT_FALSE(Image().modified);
        EXPECT_NE(TopLogLine().find(L"Undone: "), std::wstring::npos) << TopLogLine();
        Dialog().Redo();
        EXPECT_EQ(Bytes(), after);
        EXPECT_TRUE(Image().modified);
        EXPECT_NE(TopLogLine().find(L"Redone: "), std::wstring::npos) << TopLogLine();
        // Nothing more to redo: the image stays.
        Dialog().Redo();
        EXPECT_EQ(Bytes(), after);
    }
}

TEST_F(UndoRedo, UndoShowsThePageAndLayerOfTheStepAndTheirLabels) {
    Start(kKeyboardTab);
    ShowLayer(2);
    DefineLayerShift(Keyboard(), 9, 3);
    EXPECT_EQ(Label(Keyboard(), 9), L"[L 4]");
    ShowLayer(0);
    Reload(kMsrTab);
    ASSERT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);

    Dialog().Undo();
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Keyboard);
    EXPECT_EQ(ShownLayer(), 2);
    EXPECT_EQ(Label(Keyboard(), 9), L"");
    EXPECT_NE(TopLogLine().find(L"Undone: Key definition (Layer 3)"), std::wstring::npos) << TopLogLine();
}

TEST_F(UndoRedo, TheSavedStateIsNotModifiedWhereverUndoAndRedoReachIt) {
    Start(kKeyboardTab);
    DefineLayerShift(Keyboard(), 5, 2);
    files_.Answer((folder_.Path() / L"saved.qkbd").wstring());
    ClickCommand(IDC_SAVE);
    ASSERT_FALSE(Image().modified);
    const std::vector<std::uint8_t> saved = Bytes();

    Keyboard().ClearKey(0);
    EXPECT_TRUE(Image().modified);
    Dialog().Undo();
    EXPECT_EQ(Bytes(), saved);
    EXPECT_FALSE(Image().modified);
    Dialog().Undo();  // before the save
    EXPECT_TRUE(Image().modified);
    Dialog().Redo();
    EXPECT_FALSE(Image().modified);
    // A new edit from an earlier state leaves the saved state unreachable.
    Dialog().Undo();
    Keyboard().ClearKey(0);
    EXPECT_TRUE(Image().modified);
    EXPECT_FALSE(Dialog().History().CanRedo());
}

TEST_F(UndoRedo, OpenAndModelChoiceStartANewHistory) {
    Start(kKeyboardTab);
    const auto path = folder_.Write("other.qkbd", RecordBytes(Image().Data()));
    Keyboard().ClearKey(0);
    files_.Answer(path.wstring());
    boxes_.Answer(IDOK);  // the modified image is not saved
    ClickCommand(IDC_OPEN);
    const std::vector<std::uint8_t> opened = Bytes();
    Dialog().Undo();
    EXPECT_EQ(Bytes(), opened);
    EXPECT_FALSE(Dialog().History().CanUndo());

    Keyboard().ClearKey(0);
    Dialog().CreateConfiguration(kFullModel);
    EXPECT_FALSE(Dialog().History().CanUndo());
}

TEST_F(UndoRedo, ShortcutsUndoAndRedoButTextBoxesKeepTheirOwnCtrlZ) {
    Start(kKeyboardTab);
    const std::vector<std::uint8_t> before = Bytes();
    Keyboard().ClearKey(0);
    const std::vector<std::uint8_t> cleared = Bytes();
    const HWND key = Keyboard().KeyGrid().Handle();
    EXPECT_TRUE(PressWithControl(key, 'Z'));
    EXPECT_EQ(Bytes(), before);
    EXPECT_TRUE(PressWithControl(key, 'Y'));
    EXPECT_EQ(Bytes(), cleared);
    EXPECT_TRUE(PressWithControl(key, 'Z'));
    EXPECT_TRUE(PressWithControl(key, 'Z', true));
    EXPECT_EQ(Bytes(), cleared);

    Reload(kMsrTab);
    const HWND start = Dialog().MsrPage().Item(IDC_TRACK1_START);
    EXPECT_FALSE(PressWithControl(start, 'Z'));
    EXPECT_EQ(Bytes(), cleared);
}

TEST_F(UndoRedo, UndoTakesBackValuesTypedIntoTheMsrPageFirst) {
    Start(kMsrTab);
    CDlgTabMSR& page = Dialog().MsrPage();
    Click(page, IDC_CHANGE_FILTERING);
    const std::vector<std::uint8_t> before = Bytes();
    win::CWindow(page.Item(IDC_TRACK2_START)).SetText(L"17");
    Dialog().Undo();
    EXPECT_EQ(Bytes(), before);
    EXPECT_NE(win::CWindow(page.Item(IDC_TRACK2_START)).Text(), L"17");
    Dialog().Redo();
    EXPECT_EQ(Image().Data().tracks[1].readStart, 17);

    // A value the page refuses stops the undo, after the page said why.
    win::CWindow(page.Item(IDC_TRACK2_START)).SetText(L"0");
    const std::vector<std::uint8_t> refused = Bytes();
    boxes_.Answer(IDOK);
    Dialog().Undo();
    EXPECT_EQ(Bytes(), refused);
    EXPECT_EQ(boxes_.Shown().size(), 1u);
}

TEST_F(UndoRedo, ValuesOfAPageBecomeAStepWhenTheUserLeavesIt) {
    Start(kMsrTab);
    CDlgTabMSR& page = Dialog().MsrPage();
    Click(page, IDC_CHANGE_FILTERING);
    const std::uint8_t startBefore = Image().Data().tracks[1].readStart;
    win::CWindow(page.Item(IDC_TRACK2_START)).SetText(L"17");
    ClickTab(kKeyboardTab);
    EXPECT_EQ(Image().Data().tracks[1].readStart, 17);
    const std::vector<std::uint8_t> withValue = Bytes();
    Keyboard().ClearKey(0);

    // The key goes back first, then the value.
    Dialog().Undo();
    EXPECT_EQ(Bytes(), withValue);
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Keyboard);
    Dialog().Undo();
    EXPECT_EQ(Image().Data().tracks[1].readStart, startBefore);
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);

    // A value the page refuses keeps the user on the page, told why, with
    // the value in its box and nothing stored.
    ASSERT_TRUE(win::CButton(page.Item(IDC_CHANGE_FILTERING)).IsChecked());
    win::CWindow(page.Item(IDC_TRACK2_START)).SetText(L"0");
    const std::vector<std::uint8_t> before = Bytes();
    boxes_.Answer(IDOK);
    // A click on the tab takes the focus from the box first: that leave and
    // the switch say it once between them.
    ::SetFocus(page.Item(IDC_TRACK2_START));
    ::SetFocus(Dialog().Item(IDC_TAB));
    ClickTab(kKeyboardTab);
    EXPECT_EQ(Bytes(), before);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, win::LoadStringOrEmpty(IDS_START_POSITION_RANGE));
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);
    EXPECT_EQ(win::CTabCtrl(Dialog().Item(IDC_TAB)).GetCurSel(), kMsrTab);
    EXPECT_EQ(::GetFocus(), page.Item(IDC_TRACK2_START));
    EXPECT_EQ(win::CWindow(page.Item(IDC_TRACK2_START)).Text(), L"0");
}

TEST_F(UndoRedo, KeysPasteAcrossLayersAndPagesAsTheirBytesAndAsText) {
    Start(kKeyboardTab);
    Keyboard().FocusKey(0);
    EXPECT_TRUE(PressWithControl(Keyboard().KeyGrid().Handle(), 'C'));
    EXPECT_EQ(ClipboardText(), ToWide(KeyText(Image().Data().keys[0][0].record, KeyTextForm::Long, 0)));
    EXPECT_FALSE(ClipboardText().empty());
    const std::wstring copiedLabel = Label(Keyboard(), 0);

    ShowLayer(3);
    Keyboard().FocusKey(20);
    EXPECT_TRUE(PressWithControl(Keyboard().KeyGrid().Handle(), 'V'));
    const int slot = KeyTableIndex(GridModelOf(Image()), 20);
    EXPECT_EQ(std::memcmp(&Image().Data().keys[3][slot].record, &Image().Data().keys[0][0].record, sizeof(KeyRecord)),
              0);
    EXPECT_EQ(Label(Keyboard(), 20), copiedLabel);

    // A sequence goes onto a keylock position, in every set.
    Reload(kKeylockTab);
    MenuCommand(Keylock(), 4, IDM_KEY_PASTE);
    for (int set = 0; set < kKeylockSetCount; ++set) {
        EXPECT_EQ(std::memcmp(Image().GetKeylockRecord(4, nullptr, set), &Image().Data().keys[0][0].record,
                              sizeof(KeyRecord)),
                  0)
            << set;
    }
    ASSERT_FALSE(menus_.Shown().empty());
    const std::vector<win::testing::ShownMenuItem>& offered = menus_.Shown().back();
    ASSERT_EQ(offered.size(), 6u);
    EXPECT_EQ(offered[1].id, static_cast<UINT>(IDM_KEY_PASTE));
    EXPECT_TRUE(offered[1].enabled);
    EXPECT_EQ(offered[4].id, static_cast<UINT>(IDM_UNDO));
    EXPECT_TRUE(offered[4].enabled);
    EXPECT_EQ(offered[5].id, static_cast<UINT>(IDM_REDO));
    EXPECT_FALSE(offered[5].enabled);

    // An OPOS key cannot go onto a keylock position: refused, nothing changes.
    Reload(kKeyboardTab);
    ShowLayer(0);
    ASSERT_TRUE(Keyboard().CopyKey(2));
    Reload(kKeylockTab);
    const std::vector<std::uint8_t> before = Bytes();
    const std::size_t steps = Dialog().History().UndoCount();
    boxes_.Answer(IDOK);
    Keylock().PasteKey(5);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Dialog().History().UndoCount(), steps);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_NE(boxes_.Shown()[0].text.find(L"cannot hold"), std::wstring::npos) << boxes_.Shown()[0].text;
}

// A label is part of each key edit: a paste brings the copied key's label
// (alone a step when the bytes are the same), Copy Layer To copies a layer's
// labels, Clear drops one, and undo and redo bring each back on the button.
TEST_F(UndoRedo, LabelsGoWithPasteCopyLayerClearAndUndo) {
    Start(kKeyboardTab);
    const KeyGridModel model = GridModelOf(Image());
    const int slot7 = KeyTableIndex(model, 7);
    const int slot20 = KeyTableIndex(model, 20);
    const auto labelAt = [this](int layer, int slot) { return Dialog().Labels().Get({RecordKind::Key, layer, slot}); };
    const std::vector<std::uint8_t> start = Bytes();

    const ClipboardKey total{Image().Data().keys[0][slot7].record, RecordKind::Key, "SUB\nTOTAL"};
    ASSERT_TRUE(PutKeyOnClipboard(Keyboard().Handle(), total, L"SUB TOTAL"));
    Keyboard().PasteKey(7);
    EXPECT_EQ(Bytes(), start);
    EXPECT_EQ(labelAt(0, slot7), "SUB\nTOTAL");
    EXPECT_EQ(Dialog().History().UndoCount(), 1u);
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Label(Keyboard(), 7), L"SUB\r\nTOTAL");
    EXPECT_NE(Keyboard().KeyTipText(7).find(L"\"SUB\r\nTOTAL\""), std::wstring::npos) << Keyboard().KeyTipText(7);

    // Copied from the button, the label travels on the clipboard.
    ASSERT_TRUE(Keyboard().CopyKey(7));
    ShowLayer(3);
    Keyboard().PasteKey(20);
    EXPECT_EQ(labelAt(3, slot20), "SUB\nTOTAL");

    // Layer 1 over layer 3, which held no label.
    ShowLayer(0);
    menus_.Answer(IDM_COPY_TO_LAYER_FIRST + 2);
    Click(Keyboard(), IDC_COPY_LAYER);
    EXPECT_EQ(ShownLayer(), 2);
    EXPECT_EQ(labelAt(2, slot7), "SUB\nTOTAL");

    Keyboard().ClearKey(7);
    EXPECT_EQ(labelAt(2, slot7), "");
    EXPECT_NE(Label(Keyboard(), 7), L"SUB\r\nTOTAL");

    const KeyLabels afterAll = Dialog().Labels();
    for (int step = 0; step < 4; ++step) Dialog().Undo();
    EXPECT_TRUE(Dialog().Labels().Empty());
    EXPECT_EQ(Bytes(), start);
    EXPECT_FALSE(Image().modified);
    ShowLayer(0);
    EXPECT_NE(Label(Keyboard(), 7), L"SUB\r\nTOTAL");

    for (int step = 0; step < 4; ++step) Dialog().Redo();
    EXPECT_EQ(Dialog().Labels(), afterAll);
    Dialog().Undo();
    EXPECT_EQ(labelAt(2, slot7), "SUB\nTOTAL");
    EXPECT_EQ(Label(Keyboard(), 7), L"SUB\r\nTOTAL");
}

// The key definition dialog's "Label" field: an edit of it alone is a step;
// a label that cannot be one is refused with the dialog left open; a keylock
// position's label goes to every set, as its function does.
TEST_F(UndoRedo, TheLabelFieldOfTheKeyDialogIsAnUndoableStep) {
    Start(kKeyboardTab);
    const int slot7 = KeyTableIndex(GridModelOf(Image()), 7);
    const std::vector<std::uint8_t> start = Bytes();
    const auto field = [](CDlgKeyDefine& dialog) { return win::CWindow(dialog.Item(IDC_KEY_LABEL)); };

    DefineKey(Keyboard(), 7, [&](CDlgKeyDefine& dialog) {
        EXPECT_TRUE(field(dialog).IsVisible());
        EXPECT_EQ(field(dialog).Text(), L"");
        field(dialog).SetText(L"No\r\nSale\r\n");
        return IDOK;
    });
    EXPECT_EQ(Dialog().Labels().Get({RecordKind::Key, 0, slot7}), "No\nSale");
    EXPECT_EQ(Bytes(), start);
    EXPECT_EQ(Dialog().History().UndoCount(), 1u);
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Label(Keyboard(), 7), L"No\r\nSale");

    boxes_.Answer(IDOK);
    DefineKey(Keyboard(), 7, [&](CDlgKeyDefine& dialog) {
        EXPECT_EQ(field(dialog).Text(), L"No\r\nSale");
        field(dialog).SetText(L"One\r\nTwo\r\nThree");
        win::CButton(dialog.Item(IDOK)).Click();
        PumpMessages();
        EXPECT_TRUE(dialog.IsModalRunning());
        return IDCANCEL;
    });
    ASSERT_FALSE(boxes_.Shown().empty());
    EXPECT_NE(boxes_.Shown().back().text.find(L"This label cannot be used: a label has at most 2 lines"),
              std::wstring::npos)
        << boxes_.Shown().back().text;
    EXPECT_EQ(Dialog().Labels().Get({RecordKind::Key, 0, slot7}), "No\nSale");
    EXPECT_EQ(Dialog().History().UndoCount(), 1u);

    ClickTab(kKeylockTab);
    DefineKey(Keylock(), 2, [&](CDlgKeyDefine& dialog) {
        field(dialog).SetText(L"Mgr");
        return IDOK;
    });
    for (int set = 0; set < kKeylockSetCount; ++set) {
        EXPECT_EQ(Dialog().Labels().Get({RecordKind::Keylock, set, 2}), "Mgr") << set;
    }
    EXPECT_EQ(Label(Keylock(), 2), L"Mgr");

    Dialog().Undo();
    Dialog().Undo();
    EXPECT_TRUE(Dialog().Labels().Empty());
    EXPECT_EQ(Bytes(), start);
    EXPECT_FALSE(Image().modified);
}

TEST_F(UndoRedo, APastedLayerShiftShiftsOnEveryLayer) {
    Start(kKeyboardTab);
    ASSERT_TRUE(Keyboard().CopyKey(1));
    ShowLayer(2);
    Keyboard().PasteKey(30);
    const int slot = KeyTableIndex(GridModelOf(Image()), 30);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        EXPECT_EQ(Image().Data().keys[layer][slot].record.codes[0], kLayer2Shift) << layer;
    }
    Dialog().Undo();
    for (int layer = 0; layer < kLayerCount; ++layer) {
        EXPECT_EQ(Image().Data().keys[layer][slot].record.codes[0], 0) << layer;
    }
}

TEST_F(UndoRedo, CopyLayerAsksOnlyBeforeOverwritingFunctions) {
    Start(kKeyboardTab);
    // Layer 3 holds only the layer shift: no question.
    menus_.Answer(IDM_COPY_TO_LAYER_FIRST + 2);
    Click(Keyboard(), IDC_COPY_LAYER);
    EXPECT_TRUE(boxes_.Shown().empty());
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
        EXPECT_EQ(
            std::memcmp(&Image().Data().keys[2][slot].record, &Image().Data().keys[0][slot].record, sizeof(KeyRecord)),
            0)
            << slot;
    }
    EXPECT_EQ(ShownLayer(), 2);
    // The menu offers the other three layers.
    ASSERT_EQ(menus_.Shown().size(), 1u);
    EXPECT_EQ(menus_.Shown()[0].size(), 3u);

    // Layer 2 has a sequence: a No keeps it.
    ShowLayer(0);
    const std::vector<std::uint8_t> before = Bytes();
    boxes_.Answer(IDNO);
    menus_.Answer(IDM_COPY_TO_LAYER_FIRST + 1);
    Click(Keyboard(), IDC_COPY_LAYER);
    EXPECT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace korvel::editor
