/*
 * Checks that prompts reach the scripted handlers with their arguments intact, that answers come
 * back in order, and that running out of answers counts as a cancel.
 */
#include "Prompts.h"

#include <gtest/gtest.h>

#include "ScriptedPrompts.h"

namespace korvel::win {
namespace {

TEST(Prompts, MessageBoxesGoToTheInstalledHandlerWhichIsRestoredAfterwards) {
    MessageBoxHandler before;
    {
        // The inner scope ends the handler's life before the check that follows it.
        testing::ScriptedMessageBoxes boxes;
        boxes.Answer(IDYES);
        EXPECT_EQ(ShowMessageBox(nullptr, L"text", L"caption", MB_YESNO | MB_ICONQUESTION), IDYES);
        // No answer is left, so IDCANCEL comes back although an MB_OK box has no such button; this
        // is the one counted as unanswered below.
        EXPECT_EQ(ShowMessageBox(nullptr, L"second", L"caption", MB_OK), IDCANCEL);
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].text, L"text");
        EXPECT_EQ(boxes.Shown()[0].caption, L"caption");
        EXPECT_EQ(boxes.Shown()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(boxes.Unanswered(), 1);
    }
    // The scripted handler is gone: installing another returns an empty one.
    before = SetMessageBoxHandler(nullptr);
    EXPECT_FALSE(static_cast<bool>(before));
}

TEST(Prompts, FileDialogsReturnTheScriptedPathOrEmptyForCancel) {
    testing::ScriptedFileDialogs dialogs;
    dialogs.Answer(L"C:\\data\\a.qkbd");
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = L"Korvel - File Save";
    request.filters = {{L"Configuration Files (*.qkbd)", L"*.qkbd"}};
    EXPECT_EQ(ShowFileDialog(request), L"C:\\data\\a.qkbd");
    // The same request again finds the queue empty, yet it is still recorded, hence two shown
    // dialogs.
    EXPECT_EQ(ShowFileDialog(request), L"");
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.Shown()[0].title, L"Korvel - File Save");
}

}  // namespace
}  // namespace korvel::win
