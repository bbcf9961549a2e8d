// "Save key legends..." of the main window's system menu, driven by the real
// WM_SYSCOMMAND with the save dialog answered by script.
#include <gtest/gtest.h>

#include <memory>

#include "EditorTestEnvironment.h"
#include "KeyLegendsFixture.h"
#include "ResourceModule.h"
#include "WrittenFiles.h"

namespace korvel::editor {
namespace {

using korvel::testing::CountOccurrences;
using korvel::testing::ReadTextFile;
using win::testing::PumpMessages;
using win::testing::ScriptedFileDialogs;

class KeyLegends : public testing::KeyLegendsWindowTest {
protected:
    void SaveKeyLegends() { Command(IDM_SAVE_KEY_LEGENDS); }

    ScriptedFileDialogs files_;
};

TEST_F(KeyLegends, SystemMenuOffersTheEntryRightAfterAbout) {
    // Printing and its preview follow (KeyLegendsPrintTest).
    const std::vector<UINT> tail = SystemMenuTail(4);
    ASSERT_EQ(tail.size(), 4u);
    EXPECT_EQ(tail[0], static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(tail[1], static_cast<UINT>(IDM_SAVE_KEY_LEGENDS));
    EXPECT_EQ(MenuText(IDM_SAVE_KEY_LEGENDS), L"Save key legends...");
}

TEST_F(KeyLegends, SavesTheSheetOfAllFourLayersWhereTheDialogSays) {
    ASSERT_NO_FATAL_FAILURE(CreateImage());
    // Without an extension the sheet still becomes an .svg file.
    const std::filesystem::path chosen = folder_ / "till sheet";
    // The blanks around the path must be trimmed but the one inside kept: "  ...till sheet " has
    // to end up as "...till sheet.svg".
    files_.Answer(L"  " + chosen.wstring() + L" ");
    SaveKeyLegends();

    ASSERT_EQ(files_.Shown().size(), 1u);
    const win::FileDialogRequest& request = files_.Shown()[0];
    EXPECT_EQ(request.kind, win::FileDialogKind::Save);
    EXPECT_EQ(request.owner, dialog_->Handle());
    EXPECT_EQ(request.title, L"Korvel - Save key legends");
    EXPECT_EQ(request.initialName, L"Rowan (USB)-legends.svg");
    ASSERT_FALSE(request.filters.empty());
    EXPECT_EQ(request.filters[0].second, L"*.svg");
    EXPECT_TRUE(boxes_.Shown().empty());

    const std::filesystem::path written = chosen.wstring() + L".svg";
    const std::string svg = ReadTextFile(written);
    ASSERT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
    // Four layers with two pages each make 8.
    EXPECT_EQ(CountOccurrences(svg, "<g class=\"page\""), 8);  // keys, then the keylock, per layer
    EXPECT_EQ(CountOccurrences(svg, "<g class=\"insert\""), 4 * (112 + 7));
    // Codes 30 and 100 give "&" and "<", joined by a blank and escaped.
    EXPECT_NE(svg.find(">&amp; &lt;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Keyboard</text>"), std::string::npos);  // "Keyboard Lock" on two lines
    // The two escaped bytes are the middle dot in UTF-8, since the file is searched as raw bytes.
    EXPECT_NE(svg.find("Layer 4   \xC2\xB7   (not saved to a file)"), std::string::npos);
    // Skips the log line's prefix: find gives the bracket's position, and 2 more steps over the
    // bracket and the blank.
    EXPECT_EQ(TopLogLine().substr(TopLogLine().find(L"] ") + 2),
              L"Key legend sheet has been stored to a file. (" + written.wstring() + L")");
}

TEST_F(KeyLegends, CancelledDialogWritesNothingAndNoImageAsksNothing) {
    // No configuration has been created yet, so the command must end before the file dialog.
    SaveKeyLegends();
    EXPECT_TRUE(files_.Shown().empty());

    ASSERT_NO_FATAL_FAILURE(CreateImage());
    // Taken after CreateImage, so that only a line added by the save could make a difference.
    const std::wstring logBefore = TopLogLine();
    files_.Answer(L"");
    SaveKeyLegends();
    // One request in total, counted over both commands: the first added none.
    EXPECT_EQ(files_.Shown().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(TopLogLine(), logBefore);
}

TEST_F(KeyLegends, AFileThatCannotBeWrittenShows206WithThePathAndKeepsWhatWasThere) {
    ASSERT_NO_FATAL_FAILURE(CreateImage());
    const std::wstring logBefore = TopLogLine();
    // The folder "missing" is never created, so opening the file for writing fails.
    const std::filesystem::path missingFolder = folder_ / "missing" / "sheet.svg";
    files_.Answer(missingFolder.wstring());
    SaveKeyLegends();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(boxes_.Shown()[0].text.starts_with(win::LoadStringOrEmpty(IDS_CANNOT_OPEN_FILE)));
    EXPECT_NE(boxes_.Shown()[0].text.find(missingFolder.wstring()), std::wstring::npos);
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    EXPECT_EQ(TopLogLine(), logBefore);
}

TEST_F(KeyLegends, AModelWithoutKeysSays213BeforeAskingForAFile) {
    ASSERT_TRUE(dialog_->CreateConfiguration(1));  // MSR only
    PumpMessages();
    SaveKeyLegends();
    // No answer was scripted; the empty list shows that the model is checked before the dialog
    // opens.
    EXPECT_TRUE(files_.Shown().empty());
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(boxes_.Shown()[0].text.starts_with(win::LoadStringOrEmpty(IDS_INVALID_DATA)));
    EXPECT_NE(boxes_.Shown()[0].text.find(L"the model has neither keys nor a keylock"), std::wstring::npos);
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
}

}  // namespace
}  // namespace korvel::editor
