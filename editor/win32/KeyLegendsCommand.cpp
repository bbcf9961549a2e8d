#include "KeyLegendsCommand.h"

#include <filesystem>

#include "KorvelDlg.h"
#include "LegendFile.h"
#include "Localize.h"
#include "PathText.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "TextUtf16.h"
#include "UserFolders.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// The menu text without its trailing dots, for the dialog's title.
std::wstring CommandName() {
    std::wstring name = SaveKeyLegendsMenuText();
    while (!name.empty() && name.back() == L'.') name.pop_back();
    return name;
}

// Beside the configuration file when there is one: "till.qkbd" proposes "till-legends.svg".
std::wstring ProposedName(const std::wstring& file, const CDevConfig& image) {
    if (!file.empty()) {
        std::filesystem::path path(file);
        path.replace_filename(path.stem().wstring() + L"-legends.svg");
        return path.wstring();
    }
    // An image that has never been saved has no file name, so its model name stands in.
    return ToWide(TrimWhiteSpace(image.Data().ModelName())) + L"-legends.svg";
}

// The paper of the user's locale: Letter where that is the custom, else A4.
legends::Paper LocalePaper() {
    DWORD size = 0;
    const int read = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE | LOCALE_RETURN_NUMBER,
                                      reinterpret_cast<LPWSTR>(&size), sizeof(size) / sizeof(wchar_t));
    constexpr DWORD kLetter = 1;
    return read != 0 && size == kLetter ? legends::Paper::Letter : legends::Paper::A4;
}

// A missing or empty resource leaves the word that KeyTextWords starts with, so the sheet is not
// printed with a blank in its place.
KeyTextWords LocalizedWords() {
    KeyTextWords words;
    if (const auto layer = win::LoadResString(IDS_LAYER); layer && !layer->empty()) words.layer = ToU16(*layer);
    if (const auto lock = win::LoadResString(IDS_KEYBOARD_LOCK); lock && !lock->empty()) {
        words.keyboardLock = ToU16(*lock);
    }
    return words;
}

// TrimWhiteSpace works on UTF-16 strings, hence the way there and back.
std::wstring Trimmed(const std::wstring& text) { return ToWide(TrimWhiteSpace(ToU16(text))); }

}  // namespace

std::wstring SaveKeyLegendsMenuText() { return win::LoadStringOrProgramText(IDS_SAVE_KEY_LEGENDS); }

legends::LegendOptions KeyLegendOptions(CKorvelDlg& window) {
    legends::LegendOptions options;
    options.paper = LocalePaper();
    options.words = LocalizedWords();
    if (!window.CurrentFileName().empty()) {
        options.fileName = PathText16(std::filesystem::path(window.CurrentFileName()).filename());
    }
    options.date = legends::TodayForHeader();
    options.labels = window.Labels();
    return options;
}

bool BuildKeyLegends(CKorvelDlg& window, const legends::LegendOptions& options, legends::LegendSheet& sheet) {
    const legends::LegendResult built = legends::BuildLegendSheet(*window.Image(), options, sheet);
    if (built.status == legends::LegendStatus::Ok) return true;
    window.ShowMessage(ToWide(FromUtf8(built.message)).c_str(), IDS_INVALID_DATA, nullptr, MB_ICONERROR | MB_OK, -1);
    return false;
}

void SaveKeyLegends(CKorvelDlg& window) {
    const CDevConfig* image = window.Image();
    if (image == nullptr) return;

    // The sheet first: what cannot be printed is said before a file is asked for.
    legends::LegendSheet sheet;
    if (!BuildKeyLegends(window, KeyLegendOptions(window), sheet)) return;

    win::FileDialogRequest request;
    request.owner = window;
    request.kind = win::FileDialogKind::Save;
    request.title = ApplicationTitle() + L" - " + CommandName();
    request.initialName = ProposedName(window.CurrentFileName(), *image);
    request.initialFolder = ToWide(FileDialogFolder(ToU16(request.initialName), ToU16(win::DocumentsFolder())));
    request.filters = {FileFilterOf(IDS_FILTER_LEGEND_SHEET, L"*.svg"), AllFilesFilter()};
    std::wstring chosen = Trimmed(win::ShowFileDialog(request));
    if (chosen.empty()) return;
    // Only SVG here: the Windows build draws no PDF.
    if (legends::LegendFormatOf(std::filesystem::path(chosen)) != legends::LegendFormat::Svg) chosen += L".svg";

    std::error_code error;
    if (legends::WriteLegendSheet(sheet, legends::LegendFormat::Svg, std::filesystem::path(chosen), error) !=
        legends::LegendWriteStatus::Written) {
        window.ShowMessage(chosen.c_str(), IDS_CANNOT_OPEN_FILE, nullptr, MB_ICONERROR | MB_OK, error.value());
        return;
    }
    window.AddLogLine(win::LoadStringOrEmpty(IDS_KEY_LEGENDS_SAVED) + L" (" + chosen + L")");
}

}  // namespace korvel::editor
