// The real main window of one edition with scripted message boxes and file
// dialogs and a scratch folder: what the file command and MSR page tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "KorvelDlg.h"
#include "Messages.h"
#include "OldFormatImport.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "resource.h"

namespace korvel::editor::testing {

inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> RecordBytes(const DevConfigData& record) {
    const auto bytes = BytesOf(record);
    return {bytes.begin(), bytes.end()};
}

// An old version format file: its header with bytes 16 and 17 given, then
// `dataBytes` of a pattern.
inline std::vector<std::uint8_t> OldFile(std::size_t dataBytes, std::uint8_t header16 = 0, std::uint8_t header17 = 0) {
    std::vector<std::uint8_t> bytes(kOldFileHeaderSize + dataBytes);
    for (std::size_t i = kOldFileHeaderSize; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 % 91);
    bytes[16] = header16;
    bytes[17] = header17;
    return bytes;
}

inline bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

class KorvelWindowTest : public ::testing::Test {
protected:
    void SetUp() override { OpenWindow(kDefaultEditionName); }
    void TearDown() override {
        dialog_.reset();
        win::testing::PumpMessages();
    }

    // A fresh main window for the catalogue of `edition`.
    void OpenWindow(std::u16string_view edition) {
        dialog_.reset();
        catalogue_ = std::make_unique<CModelCatalogue>(edition);
        dialog_ = std::make_unique<CKorvelDlg>(catalogue_->Models());
        ASSERT_TRUE(dialog_->Create(nullptr));
        dialog_->Show(true);
    }

    CKorvelDlg& Dialog() { return *dialog_; }
    const CModelCatalogue& Catalogue() const { return *catalogue_; }
    win::CWindow Control(int id) { return win::CWindow(dialog_->Item(id)); }

    // A current image made from `record`, its pages rebuilt.
    void UseRecord(const DevConfigData& record) {
        ASSERT_TRUE(Dialog().CreateConfiguration(record));
        Reload(-1);
    }
    void UseModel(int modelId) {
        const auto blank = std::make_unique<CDevConfig>(*Catalogue().FindById(modelId));
        UseRecord(blank->Data());
    }
    void Reload(LPARAM page) {
        Dialog().Post(UM_RELOAD_CONFIG, 0, page);
        win::testing::PumpMessages();
    }
    void Click(HWND owner, int id) {
        win::CButton(::GetDlgItem(owner, id)).Click();
        win::testing::PumpMessages();
    }
    void ClickCommand(int id) { Click(Dialog(), id); }

    std::wstring Text(UINT id) { return win::LoadStringOrEmpty(id); }
    std::wstring Shown(size_t index) {
        return index < boxes_.Shown().size() ? boxes_.Shown()[index].text : L"(no box " + std::to_wstring(index) + L")";
    }

    std::unique_ptr<CModelCatalogue> catalogue_;
    win::testing::ScriptedMessageBoxes boxes_;
    win::testing::ScriptedFileDialogs files_;
    korvel::testing::TempFolder folder_;
    std::unique_ptr<CKorvelDlg> dialog_;
};

}  // namespace korvel::editor::testing
