// The main window's file commands: Open, Save and Merge old version format
// data. The decisions (what a file must hold, the bytes a save writes, the
// name it proposes, the imports) are in config/; these handlers ask the user
// and show the messages those decisions name.
#include <ctime>
#include <filesystem>
#include <memory>

#include "AppTexts.h"
#include "ConfigFile.h"
#include "KorvelDlg.h"
#include "LabelFile.h"
#include "LocalTime.h"
#include "Localize.h"
#include "Messages.h"
#include "OldFormatImport.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "TextUtf16.h"
#include "UserFolders.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

using FilterList = std::vector<std::pair<std::wstring, std::wstring>>;

FilterList FiltersOf(CKorvelDlg::FileFilter filter) {
    const std::pair<std::wstring, std::wstring> allFiles = AllFilesFilter();
    switch (filter) {
    case CKorvelDlg::FileFilter::ConfigurationLayout1:
        return {FileFilterOf(IDS_FILTER_CONFIGURATION_QMSR, L"*.qmsr"), allFiles};
    case CKorvelDlg::FileFilter::Configuration:
        return {FileFilterOf(IDS_FILTER_CONFIGURATION_QKBD, L"*.qkbd"), allFiles};
    case CKorvelDlg::FileFilter::OldKeyboard: return {FileFilterOf(IDS_FILTER_OLD_KEYBOARD, L"*.kbd;*.nkbd"), allFiles};
    case CKorvelDlg::FileFilter::OldMsr: return {FileFilterOf(IDS_FILTER_OLD_MSR, L"*.msr"), allFiles};
    }
    return {allFiles};
}

UINT TitleIdOf(CKorvelDlg::FileDialogKind kind) {
    switch (kind) {
    case CKorvelDlg::FileDialogKind::Save: return IDS_FILE_SAVE;
    case CKorvelDlg::FileDialogKind::SaveAs: return IDS_FILE_SAVE_AS;
    default: return IDS_FILE_OPEN;
    }
}

std::wstring Trimmed(const std::wstring& text) { return ToWide(TrimWhiteSpace(ToU16(text))); }

CKorvelDlg::FileFilter ConfigurationFilterFor(const CDevConfig* image) {
    return image != nullptr && image->Data().msrLayout == MSR_LAYOUT_1 ? CKorvelDlg::FileFilter::ConfigurationLayout1
                                                                       : CKorvelDlg::FileFilter::Configuration;
}

std::wstring LoggedWithPath(UINT id, const std::wstring& path) {
    return ToWide(WithNameInParentheses(ToU16(win::LoadStringOrEmpty(id)), ToU16(path)));
}

}  // namespace

std::wstring CKorvelDlg::ShowFileDialog(FileDialogKind kind, const std::wstring& initialName, FileFilter filter) {
    win::FileDialogRequest request;
    request.owner = hwnd_;
    request.kind = kind == FileDialogKind::Open ? win::FileDialogKind::Open : win::FileDialogKind::Save;
    request.title = ApplicationTitle() + L" - " + win::LoadStringOrEmpty(TitleIdOf(kind));
    request.initialName = initialName;
    request.initialFolder = ToWide(FileDialogFolder(ToU16(initialName), ToU16(win::DocumentsFolder())));
    request.filters = FiltersOf(filter);
    // A name typed without extension gets the one of the save before the
    // dialog asks whether to replace an existing file.
    if (request.kind == win::FileDialogKind::Save && image_) {
        request.defaultExtension = ToWide(ConfigFileExtension(image_->Data()));
    }
    return win::ShowFileDialog(request);
}

void CKorvelDlg::ShowFileError(UINT id, const std::wstring& path, const std::error_code& error) {
    // The reason in words; a number only where it is the system's own.
    std::wstring detail = path;
    if (error) detail += L"\r\n" + ToWide(FromUtf8(error.message()));
    const bool systemCode = error && error.category() == std::system_category();
    ShowMessage(detail.c_str(), id, hwnd_, MB_ICONERROR | MB_OK, systemCode ? error.value() : -1);
}

void CKorvelDlg::OpenConfigurationFile() {
    const std::wstring path =
        Trimmed(ShowFileDialog(FileDialogKind::Open, currentFileName_, ConfigurationFilterFor(image_.get())));
    if (path.empty()) return;

    // Everything is decided on a record of our own; the current image, its
    // file name and its pages stay as they are until the new one is ready.
    const CModelCatalogue catalogue(models_);
    const auto opened =
        std::make_unique<OpenedFile>(ReadConfigurationWithLabels(std::filesystem::path(path), catalogue));
    ConfigFileRead& read = opened->configuration;
    switch (read.check.status) {
    case ConfigFileStatus::CannotOpen: ShowFileError(IDS_CANNOT_OPEN_FILE, path, read.error); return;
    case ConfigFileStatus::Refused:
        ShowMessage(path.c_str(), IDS_WRONG_FILE_CONTENTS, hwnd_, MB_ICONWARNING | MB_OK, -1);
        return;
    case ConfigFileStatus::Accepted:
    case ConfigFileStatus::OldFashioned: break;
    }
    if (image_ && image_->modified && !Ask(IDS_MODIFIED_NOT_SAVED, MB_ICONQUESTION | MB_OKCANCEL)) return;
    if (read.check.status == ConfigFileStatus::OldFashioned) {
        const std::wstring detail = L"[ " + ToWide(read.record.ModelName()) + L" ]";
        const int answer = ShowMessage(detail.c_str(), IDS_OLD_FILE_FORMAT, hwnd_, MB_ICONINFORMATION | MB_YESNO, -1);
        if (answer == IDYES) read.record.modelId = static_cast<std::uint8_t>(read.check.model->id);
    }
    std::unique_ptr<CDevConfig> image(new (std::nothrow) CDevConfig(read.record));
    if (!image) {
        ShowMessage(win::LoadStringOrProgramText(IDS_DEVICE_OBJECT_FAILURE_DETAIL).c_str(), IDS_DEVICE_OBJECT_FAILURE,
                    hwnd_, MB_ICONERROR | MB_OK, -1);
        return;
    }
    const int previousTab = currentPageIndex_;
    InstallConfiguration(std::move(image), std::move(opened->labels.labels));
    Post(UM_RELOAD_CONFIG, 0, previousTab);
    currentFileName_ = path;
    AddLogLine(LoggedWithPath(IDS_CONFIG_LOADED_FROM_FILE, path));
    // A labels file that cannot be used costs the labels, never the configuration.
    if (opened->labels.status == LabelFileStatus::Ignored) AddLogLine(ToWide(FromUtf8(opened->labels.note)));
}

void CKorvelDlg::SaveConfigurationFile() {
    if (!image_) return;
    if (currentFileName_.empty()) {
        currentFileName_ = ToWide(ProposedConfigFileName(image_->Data(), LocalNow()));
    }
    currentFileName_ = Trimmed(currentFileName_);
    const std::wstring chosen =
        Trimmed(ShowFileDialog(FileDialogKind::Save, currentFileName_, ConfigurationFilterFor(image_.get())));
    if (chosen.empty()) return;
    const std::wstring path = ToWide(WithConfigFileExtension(ToU16(chosen), image_->Data()));
    // The dialog asked about the name it returned; a name that only now got
    // its extension may be another file that exists.
    std::error_code ignored;
    if (path != chosen && std::filesystem::exists(std::filesystem::path(path), ignored) &&
        ShowMessage(path.c_str(), IDS_REPLACE_EXISTING_FILE, hwnd_, MB_ICONWARNING | MB_YESNO, -1) != IDYES) {
        return;
    }
    if (!StorePagesIntoImage()) return;

    std::error_code error;
    if (!session_.Save(std::filesystem::path(path), error)) {
        ShowFileError(IDS_CANNOT_OPEN_FILE, path, error);
        return;
    }
    Post(UM_RELOAD_CONFIG, 0, currentPageIndex_);
    currentFileName_ = path;
    AddLogLine(LoggedWithPath(IDS_CONFIG_STORED_TO_FILE, path));
}

void CKorvelDlg::MergeOldFormatData() {
    CConfigPage* page = currentPage_;
    const std::optional<OldFilePart> part = page != nullptr ? page->OldFormatPart() : std::nullopt;
    if (!part || !image_) return;
    const FileFilter filter = *part == OldFilePart::Msr ? FileFilter::OldMsr : FileFilter::OldKeyboard;
    const std::wstring path = Trimmed(ShowFileDialog(FileDialogKind::Open, L"", filter));
    if (path.empty()) return;

    const MergeOutcome outcome = session_.Merge(*part, std::filesystem::path(path));
    switch (outcome.status) {
    case MergeStatus::CannotOpen: ShowFileError(IDS_CANNOT_OPEN_FILE, path, outcome.error); return;
    case MergeStatus::TooBig: ShowFileError(IDS_SOURCE_TOO_BIG, path, outcome.error); return;
    case MergeStatus::ShortRead: ShowFileError(IDS_SOURCE_NOT_LOADED, path, outcome.error); return;
    case MergeStatus::Refused:
        win::ShowMessageBox(hwnd_, MessageTextOrNotFound(IDS_WRONG_FILE_CONTENTS), ApplicationTitle(),
                            MB_ICONINFORMATION | MB_OK);
        return;
    case MergeStatus::Merged:
    case MergeStatus::NothingImported: break;
    }
    page->PostReloadOfNewData();
}

}  // namespace korvel::editor
