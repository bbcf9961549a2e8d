// The real main window, created from its real resources and driven by real
// messages; message boxes and dialogs are answered by script.
#include "KorvelDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>

#include "DeviceLibrary.h"
#include "EditorTestEnvironment.h"
#include "Localize.h"
#include "Messages.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using testing::ListLines;
using testing::TabTexts;
using win::CButton;
using win::CComboBox;
using win::CDialogBase;
using win::CListBox;
using win::CTabCtrl;
using win::CWindow;
using win::testing::PumpMessages;
using win::testing::ScopedModalRunHook;
using win::testing::ScriptedMessageBoxes;

// The type of the key event handler, whatever the library's header names it.
template <typename>
struct FirstParameter;
// Only this partial specialization has a body, so FirstParameter compiles just for a plain member
// function pointer with at least one parameter. The compiler matches the pointer's type and
// deduces First from it. A change to the first parameter of HandlerSetKeyboard is therefore
// followed by KeyHandler without an edit here.
template <typename R, typename C, typename First, typename... Rest>
struct FirstParameter<R (C::*)(First, Rest...)> {
    using type = First;
};
using KeyHandler = FirstParameter<decltype(&DeviceLibrary::HandlerSetKeyboard)>::type;

// A device library that only knows its version.
class VersionOnlyLibrary : public DeviceLibrary {
public:
    int Init(int, int) override { return 0; }
    int Unload(int, int) override { return 0; }
    // The one override that returns something other than 0. It leaves the output buffer and its
    // length unwritten, so a caller must not read them after this call.
    int WriteEx(int, const std::uint8_t*, int, std::uint8_t*, int*, int) override { return 1; }
    int PropertySet(int, int) override { return 0; }
    int GetVersion(std::uint8_t* version) override {
        const std::uint8_t bytes[4] = {1, 2, 3, 4};
        std::memcpy(version, bytes, 4);
        return 0;
    }
    int HandlerSetKeyboard(KeyHandler, int, void*) override { return 0; }
    int HandlerRemoveKeyboard() override { return 0; }
};

// Expectations built with this read the same string resources as the window, so rewording a
// resource does not break the tests.
std::wstring Text(UINT id) { return win::LoadStringOrEmpty(id); }

// Searching backwards from position 0 can match only at index 0, so the rest of the text is not
// scanned. An empty prefix matches every text.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = std::make_unique<CKorvelDlg>(catalogue_.Models(), &library_);
        // A failed assertion here makes googletest skip the test body but still run TearDown, so a
        // null or uncreated window is never used by a test.
        ASSERT_TRUE(dialog_->Create(nullptr));
        dialog_->Show(true);
    }
    void TearDown() override {
        dialog_.reset();
        // Destroying the window can leave messages in this thread's queue; draining them here
        // keeps them out of the next test.
        PumpMessages();
    }

    CKorvelDlg& Dialog() { return *dialog_; }
    CTabCtrl Tab() { return CTabCtrl(dialog_->Item(IDC_TAB)); }
    CListBox Log() { return CListBox(dialog_->Item(IDC_STATUS_LIST)); }
    CComboBox ModelCombo() { return CComboBox(dialog_->Item(IDC_MODEL_COMBO)); }
    CWindow Control(int id) { return CWindow(dialog_->Item(id)); }
    // Position of the model in the catalogue, which is also its position in the selection dialog's
    // combo. The main window's combo has a prompt at index 0, so tests add 1 there. An unknown id
    // gives the catalogue's size, one past the last valid index.
    int CatalogueIndex(int modelId) const {
        const auto& models = catalogue_.Models();
        const auto found =
            std::find_if(models.begin(), models.end(), [&](const ModelInfo& m) { return m.id == modelId; });
        return static_cast<int>(found - models.begin());
    }
    std::wstring TopLogLine() { return Log().GetCount() > 0 ? Log().GetText(0) : L""; }

    // Picks a model the way the user does: "Select Model", the model in the
    // selection dialog, OK.
    void ChooseModel(int modelId) {
        const int index = CatalogueIndex(modelId);
        ScopedModalRunHook hook([index](CDialogBase& select) {
            CComboBox combo(select.Item(IDC_MODEL_COMBO));
            combo.SetCurSel(index);
            select.Send(WM_COMMAND, MAKEWPARAM(IDC_MODEL_COMBO, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(combo.Handle()));
            CButton(select.Item(IDC_SELECT_MODEL_OK)).Click();
        });
        CButton(Dialog().Item(IDC_SELECT_MODEL)).Click();
        PumpMessages();
    }
    void Reload(LPARAM page = -1) {
        Dialog().Post(UM_RELOAD_CONFIG, 0, page);
        PumpMessages();
    }
    void ExpectAsked(size_t index, UINT id, UINT style) {
        ASSERT_LT(index, boxes_.Shown().size());
        EXPECT_TRUE(StartsWith(boxes_.Shown()[index].text, Text(id))) << boxes_.Shown()[index].text;
        EXPECT_EQ(boxes_.Shown()[index].style, style);
        EXPECT_EQ(boxes_.Shown()[index].caption, L"Korvel");
    }

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // catalogue, library and box script it works with. Keep dialog_ at the end.
    CModelCatalogue catalogue_{u"VANTOREL"};
    VersionOnlyLibrary library_;
    ScriptedMessageBoxes boxes_;
    std::unique_ptr<CKorvelDlg> dialog_;
};

TEST_F(MainWindow, StartsWithOnlySelectModelOpenAndExitUsable) {
    EXPECT_EQ(Dialog().Text(), L"Korvel 1.0.1.0");
    EXPECT_EQ(Control(IDC_SELECT_MODEL).Text(), L"Select Model");
    EXPECT_TRUE(Control(IDC_SELECT_MODEL).IsVisible());
    EXPECT_FALSE(ModelCombo().IsVisible());
    EXPECT_FALSE(ModelCombo().IsEnabled());
    // One entry more than the catalogue has models: index 0 is the prompt, and the first model
    // follows at index 1.
    EXPECT_EQ(ModelCombo().GetCount(), static_cast<int>(catalogue_.Models().size()) + 1);
    EXPECT_EQ(ModelCombo().GetItemText(0), L"Select device model...");
    EXPECT_EQ(ModelCombo().GetItemText(1), L"  Alder (PS/2)");
    for (int id : {IDC_OPEN, IDC_EXIT, IDC_SELECT_MODEL}) EXPECT_TRUE(Control(id).IsEnabled()) << id;
    for (int id : {IDC_NEW, IDC_SAVE, IDC_SAVE_AS_BINARY, IDC_MERGE, IDC_READ, IDC_WRITE, IDC_INFO}) {
        EXPECT_FALSE(Control(id).IsEnabled()) << id;
    }
    for (int id : {IDC_SAVE_AS_BINARY, IDC_TAB, IDC_STATUS_LIST, IDC_FW_VERSION, IDC_ALL_DEVICES}) {
        EXPECT_FALSE(Control(id).IsVisible()) << id;
    }
    EXPECT_EQ(Control(IDC_FW_VERSION).Text(), L"F/W Version:");
    RECT window = Dialog().WindowRect();
    EXPECT_EQ(window.right - window.left, 790);
    EXPECT_EQ(window.bottom - window.top, 590);
    RECT exit = Control(IDC_EXIT).RectInParent();
    EXPECT_EQ(exit.left, Dialog().ClientRect().right - 38);
    EXPECT_EQ(exit.top, 5);
    EXPECT_NE(CButton(Dialog().Item(IDC_EXIT)).Icon(), nullptr);

    // FALSE asks for the window's own copy of the system menu, where the About entry was added.
    // TRUE would reset the menu to the default and lose that entry.
    HMENU menu = ::GetSystemMenu(Dialog(), FALSE);
    // Zeroed so that a missing menu item leaves an empty string, which then fails the comparison
    // instead of showing stray memory.
    wchar_t about[64] = {};
    ::GetMenuStringW(menu, IDM_ABOUTBOX, about, 64, MF_BYCOMMAND);
    EXPECT_STREQ(about, L"&About Korvel...");
}

// One model with the tab texts expected for it, in order, and the page that must be in front after
// it is chosen.
struct TabCase {
    int modelId;
    std::vector<std::wstring> tabs;
    PageKind firstPage;
};

TEST_F(MainWindow, EachKindOfModelGetsItsTabsInOrder) {
    const TabCase cases[] = {
        {1, {L"MSR"}, PageKind::Msr},
        {7, {L"Keyboard", L"MSR"}, PageKind::Keyboard},
        {13, {L"Keyboard", L"MSR", L"Keylock"}, PageKind::Keyboard},
        {15, {L"Keyboard"}, PageKind::Keyboard},
    };
    for (const TabCase& c : cases) {
        boxes_.Answer(IDOK);  // the model change question, from the second model on
        ChooseModel(c.modelId);
        ASSERT_NE(Dialog().Image(), nullptr);
        EXPECT_EQ(Dialog().Image()->Data().modelId, c.modelId);
        EXPECT_EQ(TabTexts(Tab()), c.tabs) << c.modelId;
        EXPECT_EQ(Dialog().CurrentPageKind(), c.firstPage);
        for (PageKind kind : {PageKind::Keyboard, PageKind::Msr, PageKind::Keylock, PageKind::Tone}) {
            EXPECT_EQ(Dialog().Page(kind)->IsVisible(), kind == c.firstPage) << c.modelId;
        }
        EXPECT_TRUE(Tab().IsVisible());
        EXPECT_TRUE(Log().IsVisible());
        EXPECT_EQ(Control(IDC_SELECT_MODEL).Text(), std::wstring(catalogue_.FindById(c.modelId)->name.begin(),
                                                                 catalogue_.FindById(c.modelId)->name.end()));
        for (int id : {IDC_NEW, IDC_OPEN, IDC_SAVE, IDC_MERGE, IDC_READ, IDC_WRITE, IDC_INFO}) {
            EXPECT_TRUE(Control(id).IsEnabled()) << id;
        }
        EXPECT_FALSE(Control(IDC_SAVE_AS_BINARY).IsEnabled());
    }
}

TEST_F(MainWindow, ToneFunctionAddsTheToneTabLastAndPagesSwitchWithTheTabs) {
    // Model 13 has three tabs by itself, so the function bit added to this copy of its blank
    // record is the sole cause of the fourth. CreateConfiguration installs the image; the tabs
    // follow with the reload.
    CDevConfig blank(*catalogue_.FindById(13));
    DevConfigData record = blank.Data();
    record.functions |= FN_TONE;
    ASSERT_TRUE(Dialog().CreateConfiguration(record));
    Reload();
    EXPECT_EQ(TabTexts(Tab()), (std::vector<std::wstring>{L"Keyboard", L"MSR", L"Keylock", L"Tone Indicator"}));
    EXPECT_EQ(Dialog().TonePage().PageImage(), Dialog().Image());

    // The tab change by the user: selection, then the control's notification.
    Tab().SetCurSel(3);
    // Selecting a tab from code sends no TCN_SELCHANGE either, so the header is filled in as the
    // control would: its window, its id, the code.
    NMHDR change{Tab(), IDC_TAB, TCN_SELCHANGE};
    Dialog().Send(WM_NOTIFY, IDC_TAB, reinterpret_cast<LPARAM>(&change));
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Tone);
    EXPECT_TRUE(Dialog().TonePage().IsVisible());
    EXPECT_FALSE(Dialog().KeyboardPage().IsVisible());
}

TEST_F(MainWindow, ReloadSelectsTheGivenPageAndIgnoresIndicesOutsideTheTable) {
    ChooseModel(13);
    Reload(2);
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Keylock);
    const auto icon = [](int id) {
        return ::LoadImageW(win::ProgramModule(), MAKEINTRESOURCEW(id), IMAGE_ICON, 32, 32,
                            LR_DEFAULTCOLOR | LR_SHARED);
    };
    EXPECT_EQ(CButton(Dialog().Item(IDC_READ)).Icon(), icon(IDI_READ_KEYLOCK));
    EXPECT_EQ(CButton(Dialog().Item(IDC_WRITE)).Icon(), icon(IDI_WRITE_KEYLOCK));
    Reload(1);
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);
    EXPECT_EQ(CButton(Dialog().Item(IDC_READ)).Icon(), icon(IDI_READ_MSR));

    Reload(3);  // ignored entirely: the MSR page stays
    EXPECT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);
    Reload(0);
    EXPECT_EQ(CButton(Dialog().Item(IDC_READ)).Icon(), icon(IDI_READ));
}

TEST_F(MainWindow, SelectingTheCurrentModelAgainDoesNothing) {
    ChooseModel(13);
    CDevConfig* image = Dialog().Image();
    const auto log = ListLines(Log());
    // CurrentFileName hands out a reference, and writing through it leaves the caption alone until
    // the next reload. That makes the caption a witness for whether a reload took place.
    Dialog().CurrentFileName() = L"C:\\cfg\\kept.qkbd";
    ChooseModel(13);
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(Dialog().Image(), image);
    EXPECT_EQ(ListLines(Log()), log);
    // No reload was posted: the caption still shows the model, not the file.
    EXPECT_EQ(Dialog().Text(), L"  Maple (PS/2) - Korvel 1.0.1.0");
}

TEST_F(MainWindow, ChangingTheModelAsks208AndKeepsTheKeys) {
    ChooseModel(13);
    CDevConfig* image = Dialog().Image();
    // Changes the image behind the pages' back, then clears the modified flag, so that a set flag
    // later can come only from the model change.
    image->GetKeyRecord(1, 5)->codes[0] = 4;
    image->modified = false;
    CButton(Dialog().KeylockPage().Item(IDC_NOTIFY_KEYLOCK)).SetCheck(true);

    // Cancel must undo the choice completely: the image keeps model 13 and the main window's combo
    // goes back to it.
    boxes_.Answer(IDCANCEL);
    ChooseModel(21);
    ExpectAsked(0, IDS_MODEL_CHANGE_DATA_LOSS, MB_ICONQUESTION | MB_OKCANCEL);
    EXPECT_EQ(image->Data().modelId, 13);
    EXPECT_EQ(ModelCombo().GetCurSel(), CatalogueIndex(13) + 1);

    boxes_.Answer(IDOK);
    ChooseModel(21);
    ExpectAsked(1, IDS_MODEL_CHANGE_DATA_LOSS, MB_ICONQUESTION | MB_OKCANCEL);
    // The same object is expected because the model is changed in place; that is how the key code
    // 4 survives.
    ASSERT_EQ(Dialog().Image(), image);
    EXPECT_EQ(image->Data().modelId, 21);
    EXPECT_EQ(image->Data().ModelName(), u"  Willow (PS/2)");
    EXPECT_EQ(image->GetKeyRecord(1, 5)->codes[0], 4);
    EXPECT_TRUE(image->modified);
    // The Keylock page stored its option into the image before the change.
    EXPECT_EQ(image->GetKeylockRecord(kKeylockSettingsPosition)->codes[1], 1);
    EXPECT_NE(TopLogLine().find(Text(IDS_MODEL_CHANGED)), std::wstring::npos);
    EXPECT_EQ(ModelCombo().GetCurSel(), CatalogueIndex(21) + 1);
    EXPECT_EQ(Dialog().Text(), L"  Willow (PS/2) - Korvel 1.0.1.0");
}

// The MSR page refuses its values (and says why); the model changes all the
// same, and the Keylock page's option reaches the image as in any change.
TEST_F(MainWindow, ChangingTheModelWhileTheMsrPageRefusesItsValuesKeepsTheKeylockOption) {
    ChooseModel(13);
    CDevConfig* image = Dialog().Image();
    CButton(Dialog().KeylockPage().Item(IDC_NOTIFY_KEYLOCK)).SetCheck(true);
    CButton(Dialog().MsrPage().Item(IDC_CHANGE_FILTERING)).Click();
    PumpMessages();
    CWindow(Dialog().MsrPage().Item(IDC_TRACK1_START)).SetText(L"0");

    // Two boxes come in a fixed order: first the model change question, then the MSR page's
    // message that the start position 0 is out of range. Each takes one answer from the script.
    boxes_.Answer(IDOK);
    boxes_.Answer(IDOK);
    ChooseModel(21);
    ExpectAsked(0, IDS_MODEL_CHANGE_DATA_LOSS, MB_ICONQUESTION | MB_OKCANCEL);
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_EQ(boxes_.Shown()[1].text, Text(IDS_START_POSITION_RANGE));
    ASSERT_EQ(Dialog().Image(), image);
    EXPECT_EQ(image->Data().modelId, 21);
    EXPECT_EQ(image->GetKeylockRecord(kKeylockSettingsPosition)->codes[1], 1);
}

TEST_F(MainWindow, ImageOfAnotherMsrLayoutAsks209AndIsReplacedByABlankOne) {
    CDevConfig blank(*catalogue_.FindById(13));
    DevConfigData record = blank.Data();
    // Model 13 with the first layout cannot be carried over to model 21, whose blank image has
    // MSR_LAYOUT_2. The key code set next shows whether old contents leaked into the replacement.
    record.msrLayout = MSR_LAYOUT_1;
    record.keys[0][3].record.codes[0] = 4;
    ASSERT_TRUE(Dialog().CreateConfiguration(record));
    Reload();
    CDevConfig* image = Dialog().Image();

    boxes_.Answer(IDNO);
    ChooseModel(21);
    ExpectAsked(0, IDS_MODEL_CHANGE_INCOMPATIBLE, MB_ICONINFORMATION | MB_YESNO);
    EXPECT_EQ(Dialog().Image(), image);
    EXPECT_EQ(ModelCombo().GetCurSel(), CatalogueIndex(13) + 1);

    boxes_.Answer(IDYES);
    ChooseModel(21);
    // Contents are compared here rather than the pointer, since a new image may be allocated at
    // the address of the old one.
    ASSERT_NE(Dialog().Image(), nullptr);
    EXPECT_EQ(Dialog().Image()->Data().modelId, 21);
    EXPECT_EQ(Dialog().Image()->Data().msrLayout, MSR_LAYOUT_2);
    EXPECT_EQ(Dialog().Image()->GetKeyRecord(0, 3)->codes[0], 0);
    // Exactly one line: the log starts afresh with the new image, so entries about the old one are
    // gone.
    ASSERT_EQ(Log().GetCount(), 1);
    EXPECT_NE(TopLogLine().find(Text(IDS_CONFIG_CREATED)), std::wstring::npos);
}

TEST_F(MainWindow, ModelThatCannotBeCreatedShows207AndLeavesNoImage) {
    // An entry whose model id the catalogue does not know.
    ModelCombo().SetItemData(1, 99);
    ModelCombo().SetCurSel(1);
    Dialog().Send(WM_COMMAND, MAKEWPARAM(IDC_MODEL_COMBO, CBN_SELCHANGE),
                  reinterpret_cast<LPARAM>(ModelCombo().Handle()));
    PumpMessages();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_DEVICE_OBJECT_FAILURE) + L"\r\nDevice Object creation failure.");
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(Dialog().Image(), nullptr);
    EXPECT_FALSE(Tab().IsVisible());
}

TEST_F(MainWindow, NewAsks246AndStartsABlankImageOfTheSameModel) {
    ChooseModel(13);
    CDevConfig* image = Dialog().Image();
    image->GetKeyRecord(0, 0)->codes[0] = 4;

    // No comes first, so the edited image must still be there; after Yes the same key reads 0
    // again while the model stays 13.
    boxes_.Answer(IDNO);
    CButton(Dialog().Item(IDC_NEW)).Click();
    PumpMessages();
    ExpectAsked(0, IDS_NEW_QUESTION, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(Dialog().Image(), image);

    boxes_.Answer(IDYES);
    CButton(Dialog().Item(IDC_NEW)).Click();
    PumpMessages();
    ASSERT_NE(Dialog().Image(), nullptr);
    EXPECT_EQ(Dialog().Image()->Data().modelId, 13);
    EXPECT_EQ(Dialog().Image()->GetKeyRecord(0, 0)->codes[0], 0);
    ASSERT_EQ(Log().GetCount(), 1);
    EXPECT_NE(TopLogLine().find(Text(IDS_CONFIG_CREATED)), std::wstring::npos);
    EXPECT_EQ(TabTexts(Tab()).size(), 3u);
    EXPECT_EQ(boxes_.Shown().size(), 2u);
}

// The Exit button, the system menu's Close and a plain WM_CLOSE must all reach the same question,
// and each one uses up one scripted answer.
TEST_F(MainWindow, ExitAndCloseAsk237AndOnlyYesEnds) {
    boxes_.Answer(IDNO);
    CButton(Dialog().Item(IDC_EXIT)).Click();
    boxes_.Answer(IDNO);
    Dialog().Send(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Dialog().Exists());
    ExpectAsked(0, IDS_EXIT_QUESTION, MB_ICONQUESTION | MB_YESNO);
    ExpectAsked(1, IDS_EXIT_QUESTION, MB_ICONQUESTION | MB_YESNO);

    boxes_.Answer(IDYES);
    Dialog().Send(WM_CLOSE);
    EXPECT_EQ(Dialog().Handle(), nullptr);  // a modeless window ends by going away
}

// Builds its own window instead of using the fixture, whose window is modeless: Enter and Escape
// become IDOK and IDCANCEL in a dialog's message loop, and those normally end a modal dialog.
TEST(MainWindowModal, EnterAndEscapeDoNotCloseExitDoes) {
    const CModelCatalogue catalogue(u"VANTOREL");
    CKorvelDlg dialog(catalogue.Models());
    ScriptedMessageBoxes boxes;
    boxes.Answer(IDYES);
    ScopedModalRunHook hook([&](CDialogBase& main) {
        HWND focus = main.Item(IDC_SELECT_MODEL);
        // Each key goes both to the dialog and to a control inside it. The key-up value carries a
        // repeat count of 1 plus the two high bits that mark a release of a key that was down.
        for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            main.Post(WM_KEYDOWN, key, 1);
            ::PostMessageW(focus, WM_KEYDOWN, key, 1);
            ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
        }
        // The same two commands once more, posted directly and without the keys. Posted messages
        // are handled in order, so Exit, posted last, comes after all of them.
        main.Post(WM_COMMAND, IDOK, 0);
        main.Post(WM_COMMAND, IDCANCEL, 0);
        main.Post(WM_COMMAND, MAKEWPARAM(IDC_EXIT, BN_CLICKED), reinterpret_cast<LPARAM>(main.Item(IDC_EXIT)));
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
    // Only Exit's question: nothing before it ended the dialog.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(StartsWith(boxes.Shown()[0].text, Text(IDS_EXIT_QUESTION)));
}

TEST_F(MainWindow, StatusLogKeepsTheNewest50LinesOnTop) {
    for (int i = 0; i < 60; ++i) Dialog().AddLogLine(L"line " + std::to_wstring(i));
    const auto lines = ListLines(Log());
    ASSERT_EQ(lines.size(), 50u);
    const std::wregex format(LR"(^ \[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] line 59$)");
    EXPECT_TRUE(std::regex_match(lines.front(), format)) << lines.front();
    EXPECT_TRUE(lines.back().ends_with(L"] line 10")) << lines.back();
    EXPECT_EQ(Log().GetCurSel(), 0);

    Dialog().LogMessageById(999);  // a missing string logs an empty text
    EXPECT_TRUE(Log().GetText(0).ends_with(L"] ")) << Log().GetText(0);
}

TEST_F(MainWindow, CaptionShowsFileNameElseModelName) {
    EXPECT_EQ(Dialog().Text(), L"Korvel 1.0.1.0");
    ChooseModel(13);
    EXPECT_EQ(Dialog().Text(), L"  Maple (PS/2) - Korvel 1.0.1.0");
    Dialog().CurrentFileName() = L"C:\\cfg\\maple.qkbd";
    Reload();
    EXPECT_EQ(Dialog().Text(), L"C:\\cfg\\maple.qkbd - Korvel 1.0.1.0");
    // Clearing the configuration also empties the file name; otherwise the caption would go on
    // showing a file that is no longer loaded.
    Dialog().ClearConfiguration();
    Reload();
    EXPECT_EQ(Dialog().Text(), L"Korvel 1.0.1.0");
    EXPECT_TRUE(Dialog().CurrentFileName().empty());
}

// Collects the visible windows whose text starts with "F/W Version" into the
// vector that `list` points to. (A function, not a lambda: a lambda converts
// to a cdecl function only, and on x86 the system calls it as stdcall.)
BOOL CALLBACK CollectShownVersionText(HWND child, LPARAM list) {
    if (::IsWindowVisible(child) && win::CWindow(child).Text().rfind(L"F/W Version", 0) == 0) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    }
    return TRUE;
}

// The main window names the firmware version; a page shows one only when it
// was given one, so that "F/W Version:" never stands twice on the screen.
TEST_F(MainWindow, OneFirmwareVersionTextShowsOnEveryPage) {
    const auto shownVersionTexts = [this] {
        std::vector<HWND> found;
        ::EnumChildWindows(Dialog(), CollectShownVersionText, reinterpret_cast<LPARAM>(&found));
        return found;
    };
    ChooseModel(17);
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        Dialog().Send(UM_RELOAD_CONFIG, 0, tab);
        PumpMessages();
        EXPECT_EQ(shownVersionTexts(), std::vector<HWND>{Control(IDC_FW_VERSION).Handle()});
    }
    ::SendMessageW(Dialog().KeyboardPage(), UM_SET_FW_VERSION, 0, reinterpret_cast<LPARAM>(L"1.23"));
    EXPECT_EQ(win::CWindow(Dialog().KeyboardPage().Item(IDC_FW_VERSION)).Text(), L"1.23");
    Dialog().ClearConfiguration();
    EXPECT_EQ(win::CWindow(Dialog().KeyboardPage().Item(IDC_FW_VERSION)).Text(), L"");
}

TEST_F(MainWindow, ClearConfigurationDetachesEveryPage) {
    ChooseModel(13);
    ::SendMessageW(Dialog().KeyboardPage(), UM_SET_FW_VERSION, 0, reinterpret_cast<LPARAM>(L"1.23"));
    EXPECT_EQ(Dialog().KeyboardPage().FirmwareVersionText(), L"1.23");
    Dialog().ClearConfiguration();
    EXPECT_EQ(Dialog().Image(), nullptr);
    // Every page must let go of the image, including the Tone page, which has no tab for this
    // model. A page that kept the pointer would go on using an image the window has given up.
    EXPECT_EQ(Dialog().KeyboardPage().PageImage(), nullptr);
    EXPECT_EQ(Dialog().KeylockPage().PageImage(), nullptr);
    EXPECT_EQ(Dialog().MsrPage().PageImage(), nullptr);
    EXPECT_EQ(Dialog().TonePage().PageImage(), nullptr);
    EXPECT_TRUE(Dialog().KeyboardPage().FirmwareVersionText().empty());
    for (int id : {IDC_MERGE, IDC_READ, IDC_WRITE}) EXPECT_FALSE(Control(id).IsEnabled()) << id;
    ASSERT_EQ(Log().GetCount(), 1);
    EXPECT_NE(TopLogLine().find(Text(IDS_CONFIG_CLEARED)), std::wstring::npos);
}

// The message's two parameters and the log ending they must produce. The kind names the part: 0
// Keyboard, 1 MSR, 2 Keylock, anything else Unknown. The second value is 0 for a part read from
// the device and 1 for one written to it.
struct TransferCase {
    WPARAM kind;
    LPARAM written;
    std::wstring ending;
};

TEST_F(MainWindow, FinishedTransferPartsAreLoggedWithTheirName) {
    ChooseModel(13);
    const TransferCase cases[] = {
        {0, 0, Text(IDS_CONFIG_LOADED_FROM_DEVICE) + L" (Keyboard)"},
        {1, 1, Text(IDS_CONFIG_STORED_TO_DEVICE) + L" (MSR)"},
        {2, 1, Text(IDS_CONFIG_STORED_TO_DEVICE) + L" (Keylock)"},
        {7, 0, Text(IDS_CONFIG_LOADED_FROM_DEVICE) + L" (Unknown)"},
    };
    for (const TransferCase& c : cases) {
        Dialog().Send(UM_TRANSFER_DONE, c.kind, c.written);
        EXPECT_TRUE(TopLogLine().ends_with(c.ending)) << TopLogLine();
    }
    // Each page is told to reload; the MSR page also to detect OPOS mode again.
    const std::pair<HWND, LPARAM> reloads[] = {
        {Dialog().KeyboardPage(), 0}, {Dialog().MsrPage(), 1}, {Dialog().KeylockPage(), 0}};
    for (const auto& [page, lparam] : reloads) {
        MSG msg;
        ASSERT_TRUE(::PeekMessageW(&msg, page, UM_RELOAD_CONFIG, UM_RELOAD_CONFIG, PM_REMOVE));
        EXPECT_EQ(msg.lParam, lparam);
    }
}

TEST_F(MainWindow, GlobalVolumeDialogResultGoesToTheCurrentPage) {
    ChooseModel(15);
    ScopedModalRunHook hook([](CDialogBase& volume) {
        EXPECT_TRUE(CButton(volume.Item(IDC_USE_GLOBAL_SOUND)).IsChecked());
        EXPECT_TRUE(CButton(volume.Item(IDC_VOLUME_MIDDLE)).IsChecked());
        CButton(volume.Item(IDC_VOLUME_HIGH)).Click();
        CButton(volume.Item(IDOK)).Click();
    });
    // The parameters preset the dialog: 1 ticks the global sound box and 2 selects the middle
    // volume. Choosing high and pressing OK posts 3 to the current page.
    Dialog().Send(UM_GLOBAL_VOLUME, 1, 2);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, Dialog().KeyboardPage(), UM_APPLY_VOLUME, UM_APPLY_VOLUME, PM_REMOVE));
    EXPECT_EQ(msg.lParam, 3);
}

TEST_F(MainWindow, CancelledGlobalVolumeSendsNothing) {
    ChooseModel(15);
    ScopedModalRunHook hook([](CDialogBase& volume) { CButton(volume.Item(IDCANCEL)).Click(); });
    // Sent, not posted, so the dialog has been opened and cancelled by the time the queue is
    // examined.
    Dialog().Send(UM_GLOBAL_VOLUME, 0, -1);
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, Dialog().KeyboardPage(), UM_APPLY_VOLUME, UM_APPLY_VOLUME, PM_REMOVE));
}

TEST_F(MainWindow, LanguageChangeIsPassedToEveryPageOfTheModel) {
    // Model 7 has a Keyboard and an MSR tab but no Keylock tab, so the Keylock page must get
    // nothing.
    ChooseModel(7);
    Dialog().Send(UM_LANGUAGE_CHANGED);
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, Dialog().KeyboardPage(), UM_LANGUAGE_CHANGED, UM_LANGUAGE_CHANGED, PM_REMOVE));
    EXPECT_TRUE(::PeekMessageW(&msg, Dialog().MsrPage(), UM_LANGUAGE_CHANGED, UM_LANGUAGE_CHANGED, PM_REMOVE));
    EXPECT_FALSE(::PeekMessageW(&msg, Dialog().KeylockPage(), UM_LANGUAGE_CHANGED, UM_LANGUAGE_CHANGED, PM_REMOVE));
}

TEST_F(MainWindow, TextsFromPagesAndDialogs) {
    Dialog().Send(UM_SET_FW_VERSION, 0, reinterpret_cast<LPARAM>(L"F/W Version: 2.10"));
    EXPECT_EQ(Control(IDC_FW_VERSION).Text(), L"F/W Version: 2.10");

    Dialog().Send(UM_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(L"Invalid key count definition error."));
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, L"Invalid key count definition error.");
    EXPECT_EQ(boxes_.Shown()[0].caption, L"Korvel");
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_OK));

    Dialog().AddLogLine(L"double-clicked line");
    // The double-click is handled for the selected line. The newest line is always the selected
    // one after logging, so no selection has to be made first.
    Dialog().Send(WM_COMMAND, MAKEWPARAM(IDC_STATUS_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(Log().Handle()));
    ASSERT_EQ(boxes_.Shown().size(), 2u);
    EXPECT_TRUE(boxes_.Shown()[1].text.ends_with(L"] double-clicked line"));
    EXPECT_EQ(boxes_.Shown()[1].caption, L"korvel_editor_tests");
}

TEST_F(MainWindow, AllDevicesFollowsItsCheckBox) {
    ChooseModel(13);
    CButton(Dialog().Item(IDC_ALL_DEVICES)).Click();
    EXPECT_EQ(Dialog().AllDevices(), 1);
    CButton(Dialog().Item(IDC_ALL_DEVICES)).Click();
    EXPECT_EQ(Dialog().AllDevices(), 0);
}

// Input and full expected text of one box. The detail may be null, and a code of -1 means that no
// error code is shown.
struct MessageCase {
    const wchar_t* detail;
    UINT id;
    int code;
    std::wstring expected;
};

TEST_F(MainWindow, MessageBoxesComposeTextDetailAndCode) {
    const MessageCase cases[] = {
        {L"C:\\a.qkbd", IDS_WRONG_FILE_CONTENTS, -1, Text(IDS_WRONG_FILE_CONTENTS) + L"\r\nC:\\a.qkbd"},
        {L"C:\\a.qkbd", IDS_WRONG_FILE_CONTENTS, 5, Text(IDS_WRONG_FILE_CONTENTS) + L"\r\nC:\\a.qkbd (Error Code: 5)"},
        {nullptr, 999, -1, L"Message ID(999) not found error!!\r\n"},
    };
    // The text is the resource string, a line break, the detail and, if there is a code, its
    // number in brackets. An id without a string is replaced by a text naming that id, and the
    // line break stays even when there is no detail.
    for (const MessageCase& c : cases) {
        boxes_.Clear();
        Dialog().ShowMessage(c.detail, c.id, nullptr, MB_ICONWARNING | MB_OK, c.code);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].text, c.expected);
        EXPECT_EQ(boxes_.Shown()[0].owner, Dialog().Handle());
        EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONWARNING | MB_OK));
    }

    boxes_.Clear();
    MessageBoxById(nullptr, IDS_CANNOT_OPEN_FILE, -1);
    MessageBoxById(L"C:\\a.bin", IDS_CANNOT_OPEN_FILE, -1);
    MessageBoxById(L"Binay Update", IDS_DUMP_FAILED, 11);
    ASSERT_EQ(boxes_.Shown().size(), 3u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_CANNOT_OPEN_FILE) + L"\r\n");
    EXPECT_EQ(boxes_.Shown()[1].text, Text(IDS_CANNOT_OPEN_FILE) + L"\r\n");  // no code, no detail line
    EXPECT_EQ(boxes_.Shown()[2].text, Text(IDS_DUMP_FAILED) + L"\r\nBinay Update (Error Code: 11)");
    // MessageBoxById is given no window, yet its box belongs to the main window, so it blocks that
    // window like the others.
    EXPECT_EQ(boxes_.Shown()[0].owner, Dialog().Handle());
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));

    boxes_.Clear();
    // The given id supplies the second line here; the first is always the text about the device
    // that could not be opened.
    Dialog().ShowDeviceError(IDS_COMMUNICATION_TIMEOUT);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_FAILED_TO_OPEN_DEVICE) + L"\r\n" + Text(IDS_COMMUNICATION_TIMEOUT));
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
}

TEST_F(MainWindow, AboutBoxShowsProgramAndLibraryVersions) {
    std::wstring version;
    std::wstring libraryVersion;
    // The texts are copied out while the dialog is open, because its controls are gone once OK
    // ends it. The command below is sent, so both strings are filled when it returns.
    ScopedModalRunHook hook([&](CDialogBase& about) {
        EXPECT_EQ(about.TemplateId(), static_cast<UINT>(IDD_ABOUTBOX));
        version = CWindow(about.Item(IDC_ABOUT_VERSION)).Text();
        libraryVersion = CWindow(about.Item(IDC_ABOUT_LIBRARY_VERSION)).Text();
        CButton(about.Item(IDOK)).Click();
    });
    Dialog().Send(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_EQ(version, L"Korvel  Ver. 1.0.1.0");
    EXPECT_EQ(libraryVersion, L"(QEMP Manager Ver. 1.2.3.4)");
}

TEST_F(MainWindow, KeysAreSwallowedDuringATransferAndUntilTheQuietPeriodEnds) {
    // A window of this thread that shows every key it gets.
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 30, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetForegroundWindow(edit);
    ::SetFocus(edit);
    const auto type = [](WORD key) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, input, sizeof(INPUT));
        PumpMessages();
    };
    type('A');
    const std::wstring before = CWindow(edit).Text();
    ASSERT_EQ(before, L"a") << "keys do not reach this thread; the hook cannot be observed";

    Dialog().RunWithKeysBlocked([&] { type('B'); });
    EXPECT_EQ(CWindow(edit).Text(), L"a");
    type('C');  // the first key afterwards is swallowed and starts the quiet period
    EXPECT_EQ(CWindow(edit).Text(), L"a");
    EXPECT_TRUE(Dialog().KeyBlocker().BlocksKeys());
    Dialog().Send(WM_TIMER, 1000, 0);  // the 500 ms passed
    EXPECT_FALSE(Dialog().KeyBlocker().BlocksKeys());
    type('D');
    EXPECT_EQ(CWindow(edit).Text(), L"ad");
    ::DestroyWindow(edit);
}

}  // namespace
}  // namespace korvel::editor
