#include "Dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "Controls.h"
#include "ScriptedPrompts.h"
#include "WinTestResource.h"

namespace korvel::win {
namespace {

constexpr UINT kEndWith42 = WM_APP + 1;

// A dialog that may swallow Enter/Escape, ends with 42 on request and may
// host a modeless child page.
class TestDialog : public CDialogBase {
public:
    explicit TestDialog(UINT id, bool swallowKeys = false) : CDialogBase(id), swallowKeys_(swallowKeys) {}
    bool initialised = false;
    int keysSeen = 0;
    bool comboDroppedAtEnd = false;
    TestDialog* childPage = nullptr;

protected:
    BOOL OnInitDialog() override {
        initialised = true;
        if (childPage != nullptr) childPage->Create(Handle());
        return TRUE;
    }
    bool PreTranslateMessage(MSG& msg) override {
        if (msg.message == WM_KEYDOWN) ++keysSeen;
        return swallowKeys_ && IsEnterOrEscape(msg, true);
    }
    bool OnMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override {
        if (msg != kEndWith42) return false;
        comboDroppedAtEnd = ::SendMessageW(Item(IDC_TEST_COMBO), CB_GETDROPPEDSTATE, 0, 0) != FALSE;
        EndDialog(42);
        return true;
    }

private:
    bool swallowKeys_;
};

TEST(Dialog, ModalRunReturnsTheButtonTheHookClicks) {
    TestDialog dialog(IDD_TEST_MODAL);
    testing::ScopedModalRunHook hook([](CDialogBase& d) { CButton(d.Item(IDCANCEL)).Click(); });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_TRUE(dialog.initialised);
    EXPECT_EQ(dialog.Handle(), nullptr);  // the window is gone after the run
}

TEST(Dialog, MissingTemplateFailsWithoutRunning) {
    TestDialog dialog(999);
    EXPECT_EQ(dialog.DoModal(nullptr), -1);
    EXPECT_FALSE(dialog.initialised);
}

struct KeyCase {
    WPARAM key;
    bool swallow;
    INT_PTR expected;
};

class DialogKeys : public ::testing::TestWithParam<KeyCase> {};

// Enter and Escape reach the dialog manager (OK/Cancel) unless the dialog's
// PreTranslateMessage swallows them in its own loop.
TEST_P(DialogKeys, EnterAndEscapeCloseOnlyWhenNotSwallowed) {
    const KeyCase c = GetParam();
    TestDialog dialog(IDD_TEST_MODAL, c.swallow);
    testing::ScopedModalRunHook hook([&](CDialogBase& d) {
        HWND edit = d.Item(IDC_TEST_EDIT);
        ::PostMessageW(edit, WM_KEYDOWN, c.key, 1);
        ::PostMessageW(edit, WM_KEYUP, c.key, 0xC0000001);
        ::PostMessageW(d.Handle(), kEndWith42, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), c.expected);
    EXPECT_EQ(dialog.keysSeen, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
                         ::testing::Values(KeyCase{VK_RETURN, false, IDOK}, KeyCase{VK_ESCAPE, false, IDCANCEL},
                                           KeyCase{VK_RETURN, true, 42}, KeyCase{VK_ESCAPE, true, 42}));

// The filter keeps Enter and Escape from ending the dialog, but a dropped-down
// list still closes on them, and the dialog stays.
TEST(Dialog, AnOpenListClosesOnEnterAndEscapeAndTheDialogStays) {
    for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        TestDialog dialog(IDD_TEST_MODAL, true);
        bool droppedBefore = false;
        testing::ScopedModalRunHook hook([&](CDialogBase& d) {
            HWND combo = d.Item(IDC_TEST_COMBO);
            for (const wchar_t* item : {L"one", L"two"})
                ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            ::SetFocus(combo);
            ::SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
            droppedBefore = ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
            ::PostMessageW(combo, WM_KEYDOWN, key, 1);
            ::PostMessageW(combo, WM_KEYUP, key, 0xC0000001);
            ::PostMessageW(d.Handle(), kEndWith42, 0, 0);
        });
        EXPECT_EQ(dialog.DoModal(nullptr), 42);
        EXPECT_TRUE(droppedBefore);
        EXPECT_FALSE(dialog.comboDroppedAtEnd);
    }
}

TEST(Dialog, ChildPagesSeeMessagesForTheirControlsFirst) {
    TestDialog page(IDD_TEST_PAGE, true);
    TestDialog dialog(IDD_TEST_MODAL, false);
    dialog.childPage = &page;
    testing::ScopedModalRunHook hook([&](CDialogBase& d) {
        ASSERT_NE(page.Handle(), nullptr);
        EXPECT_EQ(CDialogBase::FromHandle(page.Handle()), &page);
        ::PostMessageW(page.Item(IDC_TEST_PAGE_EDIT), WM_KEYDOWN, VK_RETURN, 1);
        ::PostMessageW(d.Handle(), kEndWith42, 0, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), 42);
    EXPECT_EQ(page.keysSeen, 1);
    EXPECT_EQ(dialog.keysSeen, 0);  // swallowed below it
}

// A dialog of someone else's keeps its own data in the user slot; the
// message loop asks every window it passes for its dialog object. (A
// procedure, not a lambda: a lambda converts to a cdecl function only, and
// on x86 the system calls a dialog procedure as stdcall.)
INT_PTR CALLBACK ForeignDialogProc(HWND hwnd, UINT msg, WPARAM, LPARAM lp) {
    if (msg == WM_INITDIALOG) ::SetWindowLongPtrW(hwnd, DWLP_USER, lp);
    return msg == WM_INITDIALOG;
}

TEST(Dialog, ADialogOfAnotherProcedureIsNoneOfOurs) {
    HWND other = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TEST_MODAL), nullptr,
                                      ForeignDialogProc, 0x1234);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(::GetWindowLongPtrW(other, DWLP_USER), 0x1234);
    EXPECT_EQ(CDialogBase::FromHandle(other), nullptr);
    ::DestroyWindow(other);
}

TEST(Dialog, ModalRunDisablesTheOwnerAndEnablesItAgain) {
    TestDialog owner(IDD_TEST_MODAL);
    ASSERT_TRUE(owner.Create(nullptr));
    TestDialog dialog(IDD_TEST_MODAL);
    bool ownerEnabledDuringRun = true;
    testing::ScopedModalRunHook hook([&](CDialogBase& d) {
        ownerEnabledDuringRun = owner.IsEnabled();
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(owner.Handle()), IDOK);
    EXPECT_FALSE(ownerEnabledDuringRun);
    EXPECT_TRUE(owner.IsEnabled());
    owner.EndDialog(IDOK);  // modeless: destroys the window
    EXPECT_EQ(owner.Handle(), nullptr);
}

}  // namespace
}  // namespace korvel::win

namespace {
// Before any window of the binary exists.
const bool displayPrepared = (korvel::win::testing::PrepareTestDisplay(), true);
}  // namespace
