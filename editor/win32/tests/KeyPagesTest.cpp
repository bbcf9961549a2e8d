// The Keyboard and Keylock pages inside the real main window: grids, labels,
// tooltips, volume, Clear Current Layer and key definitions through the key
// definition dialog, driven by messages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Controls.h"
#include "DevConfig.h"
#include "DlgKeyDefine.h"
#include "DlgTabKbd.h"
#include "KeyClipboardAccess.h"
#include "KeyCodes.h"
#include "KeyDefineScript.h"
#include "KeyGridAccessible.h"
#include "KorvelDlg.h"
#include "Messages.h"
#include "ModelCatalogue.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using testing::ChooseListItem;
using testing::DefineKey;
using win::CButton;
using win::CComboBox;
using win::CDialogBase;
using win::CWindow;
using win::testing::PumpMessages;
using win::testing::ScopedModalRunHook;
using win::testing::ScriptedMessageBoxes;

// LR_SHARED makes Windows return the same handle each time for the same icon, so the volume test
// can compare handles. A shared icon must not be destroyed by its user.
HICON VolumeIcon(UINT id) {
    return static_cast<HICON>(
        ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

// Resets the whole record first, so an older, longer sequence leaves nothing behind and the
// options fall back to 0 unless given. The list must fit in record.codes, since std::copy checks
// no bound.
void SetCodes(KeyRecord& record, std::initializer_list<std::uint8_t> codes, std::uint8_t options = 0) {
    record = KeyRecord{};
    record.options = options;
    std::copy(codes.begin(), codes.end(), record.codes);
}

class KeyPages : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<CKorvelDlg>(catalogue_.Models());
        ASSERT_TRUE(window_->Create(nullptr));
        window_->Show(true);
    }
    void TearDown() override {
        // The window goes while the catalogue and scripted boxes still exist; the pump then
        // handles messages left in the queue, so they do not run into the next test.
        window_.reset();
        PumpMessages();
    }

    void ChooseModel(int modelId) {
        const auto& models = catalogue_.Models();
        const int index = static_cast<int>(
            std::find_if(models.begin(), models.end(), [&](const ModelInfo& m) { return m.id == modelId; }) -
            models.begin());
        ScopedModalRunHook hook([index](CDialogBase& select) {
            CComboBox combo(select.Item(IDC_MODEL_COMBO));
            combo.SetCurSel(index);
            select.Send(WM_COMMAND, MAKEWPARAM(IDC_MODEL_COMBO, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(combo.Handle()));
            CButton(select.Item(IDC_SELECT_MODEL_OK)).Click();
        });
        CButton(window_->Item(IDC_SELECT_MODEL)).Click();
        PumpMessages();
    }
    CDlgTabKbd& Keyboard() { return window_->KeyboardPage(); }
    CDlgTabKbd& Keylock() { return window_->KeylockPage(); }
    CDevConfig& Image() { return *window_->Image(); }
    KeyRecord& Key(int layer, int slot) { return *Image().GetKeyRecord(layer, slot); }
    KeyRecord& Position(int position, int set) { return *Image().GetKeylockRecord(position, nullptr, set); }
    void Reload(CDlgTabKbd& page) {
        page.Post(UM_RELOAD_CONFIG, 0, -1);
        PumpMessages();
    }
    std::wstring Label(CDlgTabKbd& page, int index) { return page.KeyGrid().Caption(index); }
    RECT ButtonRect(CDlgTabKbd& page, int index) { return page.KeyGrid().KeyRectInParent(index); }
    int ButtonCount(CDlgTabKbd& page) {
        int count = 0;
        for (int index = 0; index < kMaxKeyButtons; ++index) count += page.KeyGrid().HasKey(index);
        return count;
    }
    // The text of a key's tip, asked for as the tooltip asks when it shows;
    // empty when the grid gives none.
    std::wstring Tip(CDlgTabKbd& page, int index) {
        NMTTDISPINFOW request{};
        request.hdr.idFrom = static_cast<UINT_PTR>(index);
        request.hdr.code = TTN_GETDISPINFOW;
        page.KeyGrid().Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
        return request.lpszText != nullptr ? request.lpszText : L"";
    }
    // A key press as the message loop offers it, with Ctrl and Shift as given.
    bool Press(HWND target, WPARAM key, bool control = false, bool shift = false) {
        BYTE saved[256];
        ::GetKeyboardState(saved);
        BYTE held[256];
        std::memcpy(held, saved, sizeof(held));
        held[VK_CONTROL] = control ? 0x80 : 0;
        held[VK_SHIFT] = shift ? 0x80 : 0;
        ::SetKeyboardState(held);
        MSG msg{target, WM_KEYDOWN, key, 0, 0, {}};
        const bool taken = CDialogBase::PreTranslateChain(msg, nullptr);
        ::SetKeyboardState(saved);
        PumpMessages();
        return taken;
    }
    CModelCatalogue catalogue_{u"VANTOREL"};
    ScriptedMessageBoxes boxes_;
    std::unique_ptr<CKorvelDlg> window_;
};

// There are fourteen columns of eight keys, numbered down each column. The eighth row is drawn
// first: index 7 is at the top, index 0 one pitch below it, and index 8 to the right of index 0.
TEST_F(KeyPages, GridOf112KeysDrawsTheBottomRowOnTop) {
    ChooseModel(17);
    EXPECT_EQ(ButtonCount(Keyboard()), 112);
    const int pitch = ButtonRect(Keyboard(), 1).top - ButtonRect(Keyboard(), 0).top;
    EXPECT_EQ(ButtonRect(Keyboard(), 7).top, 53);
    EXPECT_EQ(ButtonRect(Keyboard(), 0).top, 53 + pitch);
    EXPECT_EQ(ButtonRect(Keyboard(), 8).left - ButtonRect(Keyboard(), 0).left, pitch);
    EXPECT_TRUE(Keyboard().KeyGrid().HasKey(111));
    EXPECT_FALSE(Keyboard().KeyGrid().HasKey(112));
    // Every key lies inside the key area frame.
    const RECT frame = CWindow(Keyboard().Item(IDC_KEY_FRAME)).RectInParent();
    const RECT page = Keyboard().ClientRect();
    EXPECT_LE(frame.right, page.right);
    for (int index = 0; index < 112; ++index) {
        const RECT key = ButtonRect(Keyboard(), index);
        EXPECT_LE(key.right, frame.right) << index;
        EXPECT_LE(key.bottom, frame.bottom) << index;
    }
    // Slot 15 is 8 + 7, the eighth key of column 2, so its tip says row 1, column 2. Key 0 has no
    // codes and its tip gives the place alone.
    SetCodes(Key(0, 15), {4});
    Reload(Keyboard());
    EXPECT_EQ(Tip(Keyboard(), 15), L"(1,2)   " + std::wstring(KeyName(4, 0).begin(), KeyName(4, 0).end()));
    EXPECT_EQ(Tip(Keyboard(), 0), L"(2,1)");
}

// Without a mouse: the grid is one stop of the Tab key, on the key drawn
// first; arrows, Home and End move over the keys as they are drawn.
TEST_F(KeyPages, ArrowKeysMoveOverTheKeysAsDrawnAndTheGridIsOneTabStop) {
    const struct {
        int modelId;
        int first;                                    // the key drawn top left
        std::vector<std::pair<WPARAM, int>> presses;  // key, index of the key focused after it
    } walks[] = {
        // clang-format off
        // 112 keys, row 8 drawn on top: index 7 is row 8 of column 1.
        {17, 7, {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_UP, 0}, {VK_UP, 7}, {VK_UP, 7}, {VK_RIGHT, 15},
                 {VK_END, 111}, {VK_RIGHT, 111}, {VK_HOME, 7}, {VK_LEFT, 7}}},
        // 98 keys in 7 rows, column by column.
        {9, 0, {{VK_RIGHT, 7}, {VK_DOWN, 8}, {VK_END, 92}, {VK_DOWN, 93}, {VK_HOME, 2}, {VK_UP, 1}}},
        // clang-format on
    };
    for (const auto& walk : walks) {
        SCOPED_TRACE(walk.modelId);
        window_->ClearConfiguration();
        ChooseModel(walk.modelId);
        ASSERT_EQ(window_->Image()->Data().modelId, walk.modelId);
        ASSERT_EQ(Keyboard().KeyGrid().CurrentKey(), walk.first);
        // Tab from the control before the grid lands on it, and the grid
        // is one stop: the next goes on past it.
        const HWND grid = Keyboard().KeyGrid().Handle();
        const HWND before = Keyboard().Item(IDC_COPY_LAYER);
        EXPECT_EQ(::GetNextDlgTabItem(*window_, before, FALSE), grid);
        EXPECT_NE(::GetNextDlgTabItem(*window_, grid, FALSE), grid);
        for (const auto& [key, reached] : walk.presses) {
            EXPECT_TRUE(Press(grid, key)) << key;
            EXPECT_EQ(Keyboard().KeyGrid().CurrentKey(), reached) << "after key " << key;
            EXPECT_EQ(::GetFocus(), grid) << "after key " << key;
        }
    }
}

// A new image of the same model (a read, an open) keeps the key the user was
// on; another model starts again at the key drawn first.
TEST_F(KeyPages, ARebuildOfTheSameGridKeepsTheCurrentKey) {
    ChooseModel(17);
    Keyboard().FocusKey(20);
    Keyboard().SetPageImage(&Image());
    PumpMessages();
    EXPECT_EQ(Keyboard().KeyGrid().CurrentKey(), 20);
    // Queued before ChooseModel, because the question about replacing model 17 comes up during
    // that call.
    boxes_.Answer(IDYES);
    ChooseModel(9);
    EXPECT_EQ(Keyboard().KeyGrid().CurrentKey(), 0);
}

TEST_F(KeyPages, EnterOpensTheFocusedKeyAndDeleteClearsItAsAnUndoableStep) {
    // A file's image: the key's codes are where the edit history starts.
    // With eight rows, button 15 edits slot 15.
    CDevConfig blank(*catalogue_.FindById(17));
    DevConfigData record = blank.Data();
    // The codes go into the data that the image is created from, not into the live image, so one
    // undo after Delete must bring back 4 and 5.
    SetCodes(record.keys[0][15].record, {4, 5});
    ASSERT_TRUE(window_->CreateConfiguration(record));
    window_->Post(UM_RELOAD_CONFIG, 0, -1);
    PumpMessages();
    Keyboard().FocusKey(15);
    const HWND key = Keyboard().KeyGrid().Handle();
    std::wstring opened;
    {
        ScopedModalRunHook hook([&](CDialogBase& dialog) {
            // Lets messages posted while the dialog opens be handled before its group title is
            // read. Ending with Cancel leaves the key alone, so the Delete below still finds codes
            // 4 and 5.
            PumpMessages();
            opened = CWindow(static_cast<CDlgKeyDefine&>(dialog).Editor().Item(IDC_SEQUENCE_GROUP)).Text();
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_TRUE(Press(key, VK_RETURN));
    }
    // Key 15 is row 1 of column 2.
    EXPECT_NE(opened.find(L"row 1, column 2"), std::wstring::npos) << std::string(opened.begin(), opened.end());
    // Space opens it too, as on a button.
    opened.clear();
    {
        ScopedModalRunHook hook([&](CDialogBase& dialog) {
            opened = L"opened";
            dialog.EndDialog(IDCANCEL);
        });
        EXPECT_TRUE(Press(key, VK_SPACE));
    }
    EXPECT_EQ(opened, L"opened");

    EXPECT_TRUE(Press(key, VK_DELETE));
    EXPECT_EQ(Key(0, 15).codes[0], 0);
    EXPECT_EQ(Label(Keyboard(), 15), L"");
    EXPECT_TRUE(Press(key, 'Z', true));
    EXPECT_EQ(Key(0, 15).codes[0], 4);
    EXPECT_EQ(Key(0, 15).codes[1], 5);
}

// A screen reader hears where a key is, as drawn, and what it does; the name
// follows an edit, its undo and a label. (Asked of the accessible object the
// grid's window hands over: see the grid's own tests.)
TEST_F(KeyPages, AKeySaysItsPlaceAndWhatItDoesToAScreenReader) {
    const auto nameOf = [this](int index) {
        IAccessible* accessible = CreateKeyGridAccessible(Keyboard().KeyGrid());
        VARIANT child{};
        child.vt = VT_I4;
        child.lVal = Keyboard().KeyGrid().ChildOfKey(index);
        BSTR name = nullptr;
        accessible->get_accName(child, &name);
        std::wstring text = name != nullptr ? name : L"";
        ::SysFreeString(name);
        accessible->Release();
        return text;
    };
    const std::wstring letter(KeyName(4, 0).begin(), KeyName(4, 0).end());
    const struct {
        int modelId;
        int index;
        const wchar_t* name;
    } places[] = {
        {17, 0, L"Layer 1, row 2, column 1"},  // 112 keys, the bottom row drawn on top
        {17, 7, L"Layer 1, row 1, column 1"},  {17, 111, L"Layer 1, row 1, column 14"},
        {9, 8, L"Layer 1, row 2, column 2"},  // 98 keys in 7 rows
        {9, 97, L"Layer 1, row 7, column 14"},
    };
    for (const auto& c : places) {
        SCOPED_TRACE(c.index);
        window_->ClearConfiguration();
        ChooseModel(c.modelId);
        EXPECT_EQ(nameOf(c.index), c.name);
    }

    // A file's image: the key's code is where the edit history starts.
    // Key 15 is drawn in row 1 of column 2.
    CDevConfig blank(*catalogue_.FindById(17));
    DevConfigData record = blank.Data();
    SetCodes(record.keys[0][15].record, {4});
    ASSERT_TRUE(window_->CreateConfiguration(record));
    window_->Post(UM_RELOAD_CONFIG, 0, -1);
    PumpMessages();
    Keyboard().FocusKey(15);
    const HWND key = Keyboard().KeyGrid().Handle();
    const int button = 15;
    const std::wstring place = L"Layer 1, row 1, column 2";
    EXPECT_EQ(nameOf(button), place + L": " + letter);
    EXPECT_TRUE(Press(key, VK_DELETE));
    EXPECT_EQ(nameOf(button), place);
    EXPECT_TRUE(Press(key, 'Z', true));
    EXPECT_EQ(nameOf(button), place + L": " + letter);

    const ClipboardKey total{record.keys[0][15].record, RecordKind::Key, "SUB\nTOTAL"};
    ASSERT_TRUE(PutKeyOnClipboard(Keyboard().Handle(), total, L"SUB TOTAL"));
    Keyboard().PasteKey(15);
    EXPECT_EQ(nameOf(button), place + L": SUB TOTAL (" + letter + L")");

    // The key's caption stays what it shows.
    EXPECT_EQ(Label(Keyboard(), 15), L"SUB\r\nTOTAL");
}

// Any label the tool accepts shows whole on its key, both lines and nothing
// cut, in a font small enough that each line fits the key; the tip keeps the
// lines apart. Asked of the key grid, which draws what it was given.
TEST_F(KeyPages, AKeyShowsBothLinesOfAnyLabelInAFontThatFits) {
    CDevConfig blank(*catalogue_.FindById(17));
    const std::string wide(20, 'W');
    const struct {
        RecordKind kind;
        int index;
        std::string label;
        std::wstring caption;
    } cases[] = {
        {RecordKind::Key, 15, "MANAGER OVERRIDE\n12345678901234567890", L"MANAGER OVERRIDE\r\n12345678901234567890"},
        {RecordKind::Key, 16, wide + "\n" + wide, std::wstring(20, L'W') + L"\r\n" + std::wstring(20, L'W')},
        {RecordKind::Keylock, 1, "Manager", L"Manager"},
    };
    KeyLabels labels;
    for (const auto& c : cases) {
        for (int set = 0; set < (c.kind == RecordKind::Keylock ? kKeylockSetCount : 1); ++set) {
            labels.Set({c.kind, set, c.index}, c.label);
        }
    }
    ASSERT_TRUE(window_->CreateConfiguration(blank.Data(), labels));
    window_->Post(UM_RELOAD_CONFIG, 0, -1);
    PumpMessages();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CDlgTabKbd& page = c.kind == RecordKind::Key ? Keyboard() : Keylock();
        const CKeyGrid& grid = page.KeyGrid();
        EXPECT_EQ(Label(page, c.index), c.caption);
        const SIZE room = grid.TextSize(c.index);
        HDC dc = ::GetDC(grid.Handle());
        const HGDIOBJ previous = ::SelectObject(dc, grid.FontAt(grid.CaptionFontPx(c.index)));
        RECT needed{0, 0, room.cx, 0};
        ::DrawTextW(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &needed,
                    DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        ::SelectObject(dc, previous);
        ::ReleaseDC(grid.Handle(), dc);
        EXPECT_LE(needed.right - needed.left, room.cx);
        EXPECT_LE(needed.bottom - needed.top, room.cy);
        const int lines = c.caption.find(L'\n') == std::wstring::npos ? 1 : 2;
        EXPECT_EQ(needed.bottom - needed.top, lines * metrics.tmHeight) << "no line broken again on the key";
    }
    EXPECT_EQ(Tip(Keyboard(), 15).rfind(L"\"MANAGER OVERRIDE\r\n12345678901234567890\"", 0), 0u) << Tip(Keyboard(), 15);
}

TEST_F(KeyPages, CtrlTabSwitchesThePages) {
    ChooseModel(17);
    const HWND key = Keyboard().KeyGrid().Handle();
    EXPECT_TRUE(Press(key, VK_TAB, true));
    EXPECT_EQ(window_->CurrentPageKind(), PageKind::Msr);
    EXPECT_TRUE(window_->MsrPage().IsVisible());
    EXPECT_FALSE(Keyboard().IsVisible());
    EXPECT_TRUE(::IsChild(window_->MsrPage(), ::GetFocus()));
    // The switch moved the focus into the new page, so this press goes to the focused window.
    // Going back from Keyboard then leads round to Keylock.
    EXPECT_TRUE(Press(::GetFocus(), VK_TAB, true, true));
    EXPECT_EQ(window_->CurrentPageKind(), PageKind::Keyboard);
    EXPECT_TRUE(Press(::GetFocus(), VK_TAB, true, true));
    EXPECT_EQ(window_->CurrentPageKind(), PageKind::Keylock);
}

// Choosing a model builds the Keylock grid too. Its seven keys must exist without the page gaining
// the visible style, or two pages would show at once.
TEST_F(KeyPages, BuildingTheGridOfAHiddenPageLeavesItHidden) {
    ChooseModel(17);
    EXPECT_TRUE(Keyboard().IsVisible());
    EXPECT_FALSE(Keylock().HasVisibleStyle());
    EXPECT_EQ(ButtonCount(Keylock()), 7);
}

TEST_F(KeyPages, CancelledModelChangeLeavesTheButtonNamingTheCurrentModel) {
    ChooseModel(17);
    // The selection dialog itself is still confirmed with OK; the question that follows is
    // refused. The button must then name model 17, not the model picked in the dialog.
    boxes_.Answer(IDCANCEL);  // refuses the change to model 9
    ChooseModel(9);
    EXPECT_EQ(Image().Data().modelId, 17);
    const std::u16string name(catalogue_.FindById(17)->name);
    EXPECT_EQ(CWindow(window_->Item(IDC_SELECT_MODEL)).Text(), std::wstring(name.begin(), name.end()));
    // The button never covers New.
    const RECT select = CWindow(window_->Item(IDC_SELECT_MODEL)).RectInParent();
    EXPECT_LE(select.right, CWindow(window_->Item(IDC_NEW)).RectInParent().left);
}

// A column takes eight slots in the image even when seven keys are drawn. Button 7, the first key
// of column 2, therefore shows slot 8, and slot 7 must not appear anywhere.
TEST_F(KeyPages, SevenRowModelsSkipTheEighthSlotOfEachColumn) {
    ChooseModel(9);
    EXPECT_EQ(ButtonCount(Keyboard()), 98);
    SetCodes(Key(0, 8), {209});
    SetCodes(Key(0, 7), {210});  // a slot without a button
    Reload(Keyboard());
    EXPECT_EQ(Label(Keyboard(), 7), L"[L 2]");
    EXPECT_EQ(Tip(Keyboard(), 7), L"(1,2)   [ Layer #2 ]");
    for (int index = 0; index < 98; ++index) EXPECT_NE(Label(Keyboard(), index), L"[L 3]") << index;
}

TEST_F(KeyPages, FunctionKeyStripHasTwelveKeysAndCaptionKeys) {
    struct Case {
        int model;
        std::size_t captions;
    };
    for (const Case& c : {Case{23, 6}, Case{25, 4}}) {
        if (window_->Image() != nullptr) boxes_.Answer(IDYES);  // the model change question
        ChooseModel(c.model);
        EXPECT_EQ(ButtonCount(Keyboard()), 12) << c.model;
        const auto captions = Keyboard().KeyGrid().CaptionKeyTexts();
        ASSERT_EQ(captions.size(), c.captions);
        EXPECT_EQ(captions[0], L"Esc");
        EXPECT_EQ(ButtonRect(Keyboard(), 0).top, 64);
        EXPECT_EQ(Tip(Keyboard(), 11), L"(F12)");
    }
}

TEST_F(KeyPages, LabelsAreCutAtTenCharactersAndTipsIgnoreMissingKeys) {
    ChooseModel(17);
    // A letter adds two characters, itself and a space. Four letters make 8 and stay whole; five
    // make 10, which is already cut and becomes 10 + 3 = 13.
    SetCodes(Key(0, 0), {4, 5, 6, 7, 8});  // "a b c d e " is ten characters
    SetCodes(Key(0, 1), {4, 5, 6, 7});
    Reload(Keyboard());
    EXPECT_EQ(Label(Keyboard(), 1).size(), 8u);
    const std::wstring cut = Label(Keyboard(), 0);
    EXPECT_EQ(cut.size(), 13u);
    EXPECT_TRUE(cut.ends_with(L"...")) << cut;
    // Indexes of keys that do not exist get no tip.
    for (int index : {112, 128, 5000, -1}) EXPECT_EQ(Tip(Keyboard(), index), L"") << index;
    // Nor does a key that a rebuild for another model took away.
    boxes_.Answer(IDYES);
    // Model 9 has 98 keys, so index 100 is gone. The assert on the model comes first, as a refused
    // change would leave that key in place.
    ChooseModel(9);
    ASSERT_EQ(Image().Data().modelId, 9);
    EXPECT_FALSE(Keyboard().KeyGrid().HasKey(100));
    EXPECT_EQ(Tip(Keyboard(), 100), L"");
}

TEST_F(KeyPages, ATipAboutToShowAsksThePageForItsText) {
    ChooseModel(17);
    SetCodes(Key(0, 8), {209});
    SetCodes(Key(0, 3), {CODE_OPOS_KEY, 39, 39, 39, 39, 39, 39, 31, 34});
    Reload(Keyboard());
    EXPECT_EQ(Label(Keyboard(), 3), L"OPOS 37");
    EXPECT_EQ(Tip(Keyboard(), 3), L"(5,1)   [ OPOS Key  37 ]");
    EXPECT_EQ(Tip(Keyboard(), 8), L"(2,2)   [ Layer #2 ]");
}

TEST_F(KeyPages, ClearCurrentLayerKeepsShiftAndLockKeys) {
    ChooseModel(17);
    SetCodes(Key(0, 0), {209});
    SetCodes(Key(0, 1), {CODE_KEYBOARD_LOCK});
    // Options are set as well as codes, so the comparison with an empty record below covers the
    // whole record and not just the sequence.
    SetCodes(Key(0, 2), {4, 5}, 0x82);
    SetCodes(Key(1, 2), {6});
    Image().modified = false;
    boxes_.Answer(IDNO);
    CButton(Keyboard().Item(IDC_CLEAR_LAYER)).Click();
    PumpMessages();
    EXPECT_EQ(Key(0, 2).codes[0], 4);
    EXPECT_FALSE(Image().modified);

    boxes_.Answer(IDYES);
    CButton(Keyboard().Item(IDC_CLEAR_LAYER)).Click();
    PumpMessages();
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].text, win::LoadStringOrEmpty(IDS_CLEAR_LAYER_QUESTION));
    EXPECT_EQ(Key(0, 0).codes[0], 209);
    EXPECT_EQ(Key(0, 1).codes[0], CODE_KEYBOARD_LOCK);
    const KeyRecord empty{};
    EXPECT_EQ(std::memcmp(&Key(0, 2), &empty, sizeof(empty)), 0);
    EXPECT_EQ(Key(1, 2).codes[0], 6);  // another layer stays
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Label(Keyboard(), 2), L"");
}

TEST_F(KeyPages, LayerShiftIsCopiedToAllFourLayers) {
    ChooseModel(17);
    // Three codes in each layer make leftovers visible: after the edit codes[0] is 209 and the
    // next must be 0. The options 0x41 must survive in each layer.
    for (int layer = 0; layer < kLayerCount; ++layer) SetCodes(Key(layer, 5), {4, 5, 6}, 0x41);
    Image().modified = false;
    DefineKey(Keyboard(), 5, [](CDlgKeyDefine& dialog) {
        // DefineKey runs the lambda on the open definition dialog, and the value returned says
        // whether it ends with OK or Cancel. Entry 1 of the layer list is the shift to layer 2,
        // code 209.
        ChooseListItem(dialog, IDC_TYPE_LAYER, 1);
        return IDOK;
    });
    for (int layer = 0; layer < kLayerCount; ++layer) {
        EXPECT_EQ(Key(layer, 5).codes[0], 209) << layer;
        EXPECT_EQ(Key(layer, 5).codes[1], 0) << layer;
        EXPECT_EQ(Key(layer, 5).options, 0x41) << layer;
    }
    // The current layer's record holds nothing of the old sequence.
    EXPECT_EQ(Key(0, 5).codes[2], 0);
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Label(Keyboard(), 5), L"[L 2]");
}

TEST_F(KeyPages, KeyDefinitionsSetModifiedOnlyWhenBytesChange) {
    ChooseModel(17);
    // The key keeps the sound level that the layer's keys share.
    SetCodes(Key(0, 9), {4}, Key(0, 9).options);
    Image().modified = false;
    // OK on an untouched key stores the same bytes again, which must not count as an edit.
    DefineKey(Keyboard(), 9, [](CDlgKeyDefine&) { return IDOK; });
    EXPECT_FALSE(Image().modified);
    DefineKey(Keyboard(), 9, [](CDlgKeyDefine& dialog) {
        ChooseListItem(dialog, IDC_TYPE_OPOS_KEY, 12);
        return IDCANCEL;
    });
    EXPECT_EQ(Key(0, 9).codes[0], 4);
    EXPECT_FALSE(Image().modified);
    DefineKey(Keyboard(), 9, [](CDlgKeyDefine& dialog) {
        ChooseListItem(dialog, IDC_TYPE_OPOS_KEY, 12);
        return IDOK;
    });
    EXPECT_EQ(Key(0, 9).codes[0], CODE_OPOS_KEY);
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Label(Keyboard(), 9), L"OPOS 12");
    EXPECT_EQ(Key(1, 9).codes[0], 0);  // only a layer shift goes to every layer
}

TEST_F(KeyPages, LanguageChosenInTheEditorGoesToTheImage) {
    ChooseModel(17);
    SetCodes(Key(0, 0), {4});
    DefineKey(Keyboard(), 0, [](CDlgKeyDefine& dialog) {
        const CComboBox languages(dialog.Editor().Item(IDC_LANGUAGE_COMBO));
        // The editor learns of a selection set from code only through the message sent next. The
        // image then stores the index, 2, as its language.
        languages.SetCurSel(2);
        dialog.Editor().Send(WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_COMBO, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(languages.Handle()));
        return IDOK;
    });
    EXPECT_EQ(Image().Data().keyNameLanguage, 2);
    EXPECT_TRUE(Image().modified);
}

TEST_F(KeyPages, KeylockEditIsCopiedToAllFourSets) {
    ChooseModel(17);
    EXPECT_EQ(ButtonCount(Keylock()), 7);
    EXPECT_EQ(CWindow(Keylock().KeylockLabelWindow(2)).Text(), L"Keylock #3");
    EXPECT_EQ(::GetDlgCtrlID(Keylock().KeylockLabelWindow(2)), KeylockLabelId + 2);
    // The edit is made once, on position 2, and must reach that position's record in every set.
    // Entry 4 of the layer list is the keyboard lock.
    DefineKey(Keylock(), 2, [](CDlgKeyDefine& dialog) {
        ChooseListItem(dialog, IDC_TYPE_LAYER, 4);
        return IDOK;
    });
    for (int set = 0; set < kKeylockSetCount; ++set) {
        EXPECT_EQ(Position(2, set).codes[0], CODE_KEYBOARD_LOCK) << set;
        EXPECT_EQ(Position(2, set).codes[1], 0) << set;
    }
    EXPECT_EQ(Label(Keylock(), 2), L"KBD\r\nLock");
    EXPECT_EQ(Tip(Keylock(), 2), L"(3,1)   Keyboard Lock");
    EXPECT_TRUE(Image().modified);
}

TEST_F(KeyPages, VolumeButtonShowsTheCommonVolumeAndAppliesALevel) {
    ChooseModel(17);
    // The whole layer gets one level, because a single key that differs makes the common volume
    // -1, as slot 40 does further on.
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) Key(0, slot).options = 0x02;
    Image().modified = false;
    Reload(Keyboard());
    const CButton volume(Keyboard().Item(IDC_VOLUME_BUTTON));
    EXPECT_EQ(Keyboard().CommonVolume(), 2);
    EXPECT_TRUE(volume.IsChecked());
    EXPECT_EQ(volume.Icon(), VolumeIcon(IDI_VOLUME_MIDDLE));
    EXPECT_FALSE(Image().modified) << "a refresh that rewrites the same bits is no edit";

    Key(0, 40).options = 0x03;
    Reload(Keyboard());
    EXPECT_EQ(Keyboard().CommonVolume(), -1);
    EXPECT_FALSE(volume.IsChecked());
    EXPECT_EQ(volume.Icon(), VolumeIcon(IDI_VOLUME_MIXED));

    const std::uint8_t otherLayer = Key(1, 40).options;
    Keyboard().Post(UM_APPLY_VOLUME, 0, 0);
    PumpMessages();
    EXPECT_EQ(volume.Icon(), VolumeIcon(IDI_VOLUME_MUTE));
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Key(0, 40).options, 0x00);
    EXPECT_EQ(Key(1, 40).options, otherLayer);  // only the layer shown
    // The icon ids must stay consecutive from IDI_VOLUME_MUTE in the order of the levels; level 2
    // gives IDI_VOLUME_MIDDLE. The options equal the bare level because no other bits were set on
    // these keys.
    for (UINT level = 1; level <= 3; ++level) {
        Keyboard().Post(UM_APPLY_VOLUME, 0, static_cast<LPARAM>(level));
        PumpMessages();
        EXPECT_EQ(volume.Icon(), VolumeIcon(IDI_VOLUME_MUTE + level));
        EXPECT_EQ(Key(0, 111).options, level);
    }
}

TEST_F(KeyPages, FreshImageIsNotModifiedByShowingIt) {
    ChooseModel(17);
    PumpMessages();
    EXPECT_FALSE(Image().modified);
    CComboBox layers(Keyboard().Item(IDC_LAYER_COMBO));
    layers.SetCurSel(2);
    Keyboard().Send(WM_COMMAND, MAKEWPARAM(IDC_LAYER_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(layers.Handle()));
    PumpMessages();
    EXPECT_EQ(Keyboard().CurrentLayer(), 2);
    EXPECT_FALSE(Image().modified);
}

TEST_F(KeyPages, NotifyOptionIsStoredInTheSettingsRecord) {
    ChooseModel(17);
    EXPECT_TRUE(CWindow(Keylock().Item(IDC_NOTIFY_KEYLOCK)).HasVisibleStyle());
    Image().modified = false;
    // Storing an unchanged option must leave modified alone. After the click below, the option is
    // found in codes[1] of the settings position, set 0.
    Keylock().StorePageOptions();
    EXPECT_FALSE(Image().modified);
    CButton(Keylock().Item(IDC_NOTIFY_KEYLOCK)).Click();
    Keylock().StorePageOptions();
    EXPECT_EQ(Position(kKeylockSettingsPosition, 0).codes[1], 1);
    EXPECT_TRUE(Image().modified);
    Keyboard().StorePageOptions();  // the Keyboard page has nothing to store
}

TEST_F(KeyPages, InvalidCountsShowAMessageAndBuildNothing) {
    ChooseModel(17);
    // The bad row count goes into a separate image, so the window's own image keeps its valid
    // counts.
    CDevConfig broken(*catalogue_.FindById(17));
    broken.Data().keyRows = 0;
    Keyboard().SetPageImage(&broken);
    PumpMessages();
    ASSERT_FALSE(boxes_.Shown().empty());
    EXPECT_EQ(boxes_.Shown().back().text, L"Invalid key count definition error. (Buttons: 112, Rows: 0, Columns: 14)");
    EXPECT_EQ(ButtonCount(Keyboard()), 0);
    // A click message for a key that does not exist must open nothing. No modal hook is installed
    // here, so a definition dialog would wait for input that does not come.
    Keyboard().Post(UM_KEY_BUTTON_CLICKED, 0, 0);
    PumpMessages();
    // broken is a local, while the window lives on until TearDown, so the page must let go of the
    // pointer before the test ends.
    Keyboard().SetPageImage(nullptr);
}

}  // namespace
}  // namespace korvel::editor
