/*
 * Registers a googletest environment while the program's static objects are built, so that common
 * controls, GDI+ and the application strings are ready before the first test and the GDI+ session
 * is released after the last.
 */
#include "EditorTestEnvironment.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>

#include "GdiplusSession.h"
#include "Localize.h"
#include "ScriptedPrompts.h"

namespace korvel::editor::testing {

namespace {

class EditorEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&controls);
        gdiplus_ = std::make_unique<GdiplusSession>();
        ASSERT_TRUE(gdiplus_->Started());
        LoadApplicationStrings();
    }
    void TearDown() override { gdiplus_.reset(); }

private:
    std::unique_ptr<GdiplusSession> gdiplus_;
};

// Before any window of the binary exists.
const bool displayPrepared = (win::testing::PrepareTestDisplay(), true);
// Defined after displayPrepared because objects in one source file are built in order; googletest
// takes ownership of the pointer.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new EditorEnvironment);

}  // namespace

std::vector<std::wstring> TabTexts(const win::CTabCtrl& tab) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < tab.GetItemCount(); ++i) texts.push_back(tab.GetItemText(i));
    return texts;
}

std::vector<std::wstring> ListLines(const win::CListBox& list) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.GetCount(); ++i) lines.push_back(list.GetText(i));
    return lines;
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // For C:\t\a.exe the last separator is at 4, so erasing from 5 leaves the folder with its
    // backslash.
    folder.erase(folder.find_last_of(L"\\/") + 1);
    return folder;
}

}  // namespace korvel::editor::testing
