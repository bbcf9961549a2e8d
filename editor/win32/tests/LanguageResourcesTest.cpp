/*
 * Checks that texts, pictures and the edition come from a language library placed beside the
 * program, and from the program itself while that library is absent. A test holds a
 * LanguageLibraryBesideProgram, calls Place, then LoadLanguageLibrary, and only then builds its
 * windows. The loaded library is state shared by the whole process: win::ResourceModule() returns
 * it and ReadEditionMarker() follows it, which decides the models that the main window offers. The
 * helper's destructor takes the library away again, so the next test starts without it.
 */
#include "LanguageResources.h"

#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>

#include "Clock.h"
#include "Controls.h"
#include "DlgSaveBin.h"
#include "EditorTestEnvironment.h"
#include "KorvelDlg.h"
#include "Messages.h"
#include "ModelCatalogue.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "SimulatedDeviceLibrary.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using testing::ProgramFolder;
using testing::TabTexts;

// Puts the test language library beside the program under the name the
// language table gives, for the length of one test.
class LanguageLibraryBesideProgram {
public:
    // Works out the path but copies nothing, so a test can first see how the program behaves
    // without the library.
    LanguageLibraryBesideProgram()
        : target_(ProgramFolder() + std::wstring(LanguageTable[static_cast<size_t>(SelectLanguage())].libraryFile)) {}
    // The order matters: Windows does not delete a DLL that is still loaded. As a destructor this
    // also runs when an ASSERT leaves the test early; if nothing was copied, the delete simply
    // fails.
    ~LanguageLibraryBesideProgram() {
        UnloadLanguageLibrary();
        ::DeleteFileW(target_.c_str());
    }
    // FALSE lets the copy replace a file left over from an interrupted run.
    bool Place() const {
        return ::CopyFileW((ProgramFolder() + L"KorvelTestLanguage.dll").c_str(), target_.c_str(), FALSE) != FALSE;
    }

private:
    std::wstring target_;
};

TEST(LanguageResources, TableAndSelection) {
    EXPECT_EQ(SelectLanguage(), 1);
    EXPECT_EQ(LanguageTable[0].libraryFile, L"");
    EXPECT_EQ(LanguageTable[1].libraryFile, L"KorvelDUV.dll");
    EXPECT_EQ(LanguageTable[2].libraryFile, L"KorvelSpa.dll");
    EXPECT_FALSE(LoadLanguageLibrary(0));  // the default entry has no library
}

TEST(LanguageResources, AbsentLibraryIsSilentAndPresentOneSwitchesTextsAndEdition) {
    // Declared first and so destroyed last: the picture and the main window below are gone before
    // the library is unloaded.
    LanguageLibraryBesideProgram library;
    win::testing::ScriptedMessageBoxes boxes;

    EXPECT_FALSE(LoadLanguageLibrary(SelectLanguage()));
    EXPECT_EQ(LanguageLibrary(), nullptr);
    EXPECT_EQ(win::ResourceModule(), win::ProgramModule());
    EXPECT_EQ(ReadEditionMarker(), u"VANTOREL");

    ASSERT_TRUE(library.Place());
    ASSERT_TRUE(LoadLanguageLibrary(SelectLanguage()));
    EXPECT_NE(LanguageLibrary(), nullptr);
    EXPECT_EQ(win::ResourceModule(), LanguageLibrary());
    EXPECT_EQ(ReadEditionMarker(), u"DUV");
    EXPECT_TRUE(boxes.Shown().empty());

    // The main window's background picture comes from the library too.
    HMODULE pictures = win::FindResourceModule(MAKEINTRESOURCEW(IDB_BACKGROUND), RT_BITMAP);
    EXPECT_EQ(pictures, LanguageLibrary());
    // FromResource returns a new object even when loading failed, so the status is checked as well
    // as the pointer.
    const std::unique_ptr<Gdiplus::Bitmap> background(
        Gdiplus::Bitmap::FromResource(pictures, MAKEINTRESOURCEW(IDB_BACKGROUND)));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(background->GetWidth(), 800u);

    // The main window of the DUV edition, built from the library's resources.
    const CModelCatalogue duv(ReadEditionMarker());
    ASSERT_EQ(duv.Models().size(), 4u);
    CKorvelDlg dialog(duv.Models());
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(win::CWindow(dialog.Item(IDC_SELECT_MODEL)).Text(), L"Elegir modelo");
    // The library lacks string 1144: the control keeps its template text.
    EXPECT_EQ(win::CWindow(dialog.Item(IDC_ALL_DEVICES)).Text(), L"Todos los dispositivos");
    EXPECT_EQ(win::CComboBox(dialog.Item(IDC_MODEL_COMBO)).GetCount(), 5);

    ASSERT_TRUE(dialog.CreateConfiguration(16));  // "  Lark": keyboard only
    // Sent, not posted, so the tabs are rebuilt by the time their texts are read and no pump is
    // needed.
    dialog.Send(UM_RELOAD_CONFIG, 0, -1);
    EXPECT_EQ(TabTexts(win::CTabCtrl(dialog.Item(IDC_TAB))), std::vector<std::wstring>{L"Teclado"});
}

// Texts that the code once set in English over the resources: the library's
// own must show.
TEST(LanguageResources, TabNamesListEntriesAndTheFirmwareExportDialogComeFromTheLibrary) {
    LanguageLibraryBesideProgram library;
    win::testing::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(library.Place());
    ASSERT_TRUE(LoadLanguageLibrary(SelectLanguage()));

    const CModelCatalogue duv(ReadEditionMarker());
    CKorvelDlg dialog(duv.Models());
    ASSERT_TRUE(dialog.Create(nullptr));
    CDevConfig robin(*duv.FindById(20));
    DevConfigData record = robin.Data();
    // Adds the tone function to the model's own, which brings the fourth tab expected below.
    record.functions |= FN_TONE;
    ASSERT_TRUE(dialog.CreateConfiguration(record));
    dialog.Send(UM_RELOAD_CONFIG, 0, -1);
    EXPECT_EQ(TabTexts(win::CTabCtrl(dialog.Item(IDC_TAB))),
              (std::vector<std::wstring>{L"Teclado", L"Banda", L"Keylock", L"Indicador de tono"}));
    const win::CComboBox soundLevels(dialog.MsrPage().Item(IDC_MSR_SOUND_LEVEL));
    ASSERT_EQ(soundLevels.GetCount(), 4);
    EXPECT_EQ(soundLevels.GetItemText(0), L"Silencio");
    EXPECT_EQ(soundLevels.GetItemText(1), L"Low");

    sim::SimulatedDeviceLibrary device([] { return sim::SimulatorSettings{}; }, SystemClock());
    // Built on the main window's image and the simulated device, which are declared earlier and so
    // outlive this dialog.
    CDlgSaveBin saveBin(dialog.Image(), device);
    ASSERT_TRUE(saveBin.Create(nullptr));
    EXPECT_EQ(saveBin.Text(), L"Guardar como binario...");
    EXPECT_EQ(win::CWindow(saveBin.Item(IDC_SAVE_BIN_PROMPT)).Text(),
              L"Elija los archivos binarios y los dispositivos.");
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace korvel::editor
