// "Save key legends..." of the main window's system menu, driven by the real
// WM_SYSCOMMAND with the save dialog answered by script.
#include <gtest/gtest.h>

#include <memory>

#include "EditorTestEnvironment.h"
#include "KeyFunction.h"
#include "KorvelDlg.h"
#include "ModelCatalogue.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "WrittenFiles.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using korvel::testing::CountOccurrences;
using korvel::testing::ReadTextFile;
using korvel::testing::TempFolder;
using win::CListBox;
using win::testing::PumpMessages;
using win::testing::ScriptedFileDialogs;
using win::testing::ScriptedMessageBoxes;

class KeyLegends : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = std::make_unique<CKorvelDlg>(catalogue_.Models());
        ASSERT_TRUE(dialog_->Create(nullptr));
        dialog_->Show(true);
    }
    void TearDown() override {
        dialog_.reset();
        PumpMessages();
    }
    void CreateImage() {
        ASSERT_TRUE(dialog_->CreateConfiguration(18));
        PumpMessages();
        CDevConfig& image = *dialog_->Image();
        image.Data().keyNameLanguage = 7;  // code 30 is "&" and code 100 "<" in this language
        ASSERT_EQ(EncodeKeyFunction(KeyFunction::Keys({30, 100}), RecordKind::Key, *image.GetKeyRecord(0, 0)),
                  KeyFunctionError::None);
        ASSERT_EQ(EncodeKeyFunction(KeyFunction::Lock(), RecordKind::Keylock, *image.GetKeylockRecord(0, nullptr, 3)),
                  KeyFunctionError::None);
    }
    void SaveKeyLegends() {
        dialog_->Send(WM_SYSCOMMAND, IDM_SAVE_KEY_LEGENDS, 0);
        PumpMessages();
    }
    std::wstring TopLogLine() {
        const CListBox log(dialog_->Item(IDC_STATUS_LIST));
        return log.GetCount() > 0 ? log.GetText(0) : L"";
    }

    CModelCatalogue catalogue_{kDefaultEditionName};
    ScriptedMessageBoxes boxes_;
    ScriptedFileDialogs files_;
    TempFolder folder_;
    std::unique_ptr<CKorvelDlg> dialog_;
};

TEST_F(KeyLegends, SystemMenuOffersTheEntryRightAfterAbout) {
    HMENU menu = ::GetSystemMenu(*dialog_, FALSE);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 4);
    // Printing and its preview follow (KeyLegendsPrintTest).
    EXPECT_EQ(::GetMenuItemID(menu, count - 4), static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(::GetMenuItemID(menu, count - 3), static_cast<UINT>(IDM_SAVE_KEY_LEGENDS));
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, IDM_SAVE_KEY_LEGENDS, text, 64, MF_BYCOMMAND);
    EXPECT_STREQ(text, L"Save key legends...");
}

TEST_F(KeyLegends, SavesTheSheetOfAllFourLayersWhereTheDialogSays) {
    ASSERT_NO_FATAL_FAILURE(CreateImage());
    // Without an extension the sheet still becomes an .svg file.
    const std::filesystem::path chosen = folder_ / "till sheet";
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
    EXPECT_EQ(CountOccurrences(svg, "<g class=\"page\""), 8);  // keys, then the keylock, per layer
    EXPECT_EQ(CountOccurrences(svg, "<g class=\"insert\""), 4 * (112 + 7));
    EXPECT_NE(svg.find(">&amp; &lt;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Keyboard</text>"), std::string::npos);  // "Keyboard Lock" on two lines
    EXPECT_NE(svg.find("Layer 4   \xC2\xB7   (not saved to a file)"), std::string::npos);
    EXPECT_EQ(TopLogLine().substr(TopLogLine().find(L"] ") + 2),
              L"Key legend sheet has been stored to a file. (" + written.wstring() + L")");
}

TEST_F(KeyLegends, CancelledDialogWritesNothingAndNoImageAsksNothing) {
    SaveKeyLegends();
    EXPECT_TRUE(files_.Shown().empty());

    ASSERT_NO_FATAL_FAILURE(CreateImage());
    const std::wstring logBefore = TopLogLine();
    files_.Answer(L"");
    SaveKeyLegends();
    EXPECT_EQ(files_.Shown().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
    EXPECT_TRUE(boxes_.Shown().empty());
    EXPECT_EQ(TopLogLine(), logBefore);
}

TEST_F(KeyLegends, AFileThatCannotBeWrittenShows206WithThePathAndKeepsWhatWasThere) {
    ASSERT_NO_FATAL_FAILURE(CreateImage());
    const std::wstring logBefore = TopLogLine();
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
    EXPECT_TRUE(files_.Shown().empty());
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(boxes_.Shown()[0].text.starts_with(win::LoadStringOrEmpty(IDS_INVALID_DATA)));
    EXPECT_NE(boxes_.Shown()[0].text.find(L"the model has neither keys nor a keylock"), std::wstring::npos);
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
}

}  // namespace
}  // namespace korvel::editor
