// The real main window with scripted message boxes and a scratch folder, and
// an image whose key 1 and keylock position 4 say something: what the tests of
// the legend commands (save, print, preview) share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KeyFunction.h"
#include "KorvelDlg.h"
#include "ModelCatalogue.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "resource.h"

namespace korvel::editor::testing {

class KeyLegendsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = std::make_unique<CKorvelDlg>(catalogue_.Models());
        ASSERT_TRUE(dialog_->Create(nullptr));
        dialog_->Show(true);
    }
    void TearDown() override {
        dialog_.reset();
        win::testing::PumpMessages();
    }
    void CreateImage() {
        ASSERT_TRUE(dialog_->CreateConfiguration(18));
        win::testing::PumpMessages();
        CDevConfig& image = *dialog_->Image();
        image.Data().keyNameLanguage = 7;  // code 30 is "&" and code 100 "<" in this language
        ASSERT_EQ(EncodeKeyFunction(KeyFunction::Keys({30, 100}), RecordKind::Key, *image.GetKeyRecord(0, 0)),
                  KeyFunctionError::None);
        ASSERT_EQ(EncodeKeyFunction(KeyFunction::Lock(), RecordKind::Keylock, *image.GetKeylockRecord(0, nullptr, 3)),
                  KeyFunctionError::None);
    }
    // A command of the system menu, as the menu sends it.
    void Command(UINT id) {
        dialog_->Send(WM_SYSCOMMAND, id, 0);
        win::testing::PumpMessages();
    }
    std::wstring TopLogLine() {
        const win::CListBox log(dialog_->Item(IDC_STATUS_LIST));
        return log.GetCount() > 0 ? log.GetText(0) : L"";
    }
    // The commands of the system menu's last `count` entries.
    std::vector<UINT> SystemMenuTail(int count) {
        HMENU menu = ::GetSystemMenu(*dialog_, FALSE);
        const int items = ::GetMenuItemCount(menu);
        std::vector<UINT> ids;
        for (int n = std::max(items - count, 0); n < items; ++n) ids.push_back(::GetMenuItemID(menu, n));
        return ids;
    }
    std::wstring MenuText(UINT id) {
        wchar_t text[64] = {};
        ::GetMenuStringW(::GetSystemMenu(*dialog_, FALSE), id, text, 64, MF_BYCOMMAND);
        return text;
    }

    CModelCatalogue catalogue_{kDefaultEditionName};
    win::testing::ScriptedMessageBoxes boxes_;
    korvel::testing::TempFolder folder_;
    std::unique_ptr<CKorvelDlg> dialog_;
};

}  // namespace korvel::editor::testing
