#include "Localize.h"

#include "AppTexts.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// A local static is built on the first call, so the string exists whatever the order in which
// static objects of other files are initialised.
std::wstring& Title() {
    static std::wstring title;
    return title;
}

std::wstring& Version() {
    static std::wstring version;
    return version;
}

HWND mainWindow = nullptr;

}  // namespace

const std::wstring& ApplicationTitle() { return Title(); }
const std::wstring& ApplicationVersion() { return Version(); }

void LoadApplicationStrings() {
    Title() = win::LoadStringOrEmpty(IDS_APP_TITLE);
    Version() = win::LoadStringOrEmpty(IDS_APP_VERSION);
}

HWND ApplicationMainWindow() { return mainWindow; }
void SetApplicationMainWindow(HWND window) { mainWindow = window; }

void LocalizeDialogControls(HWND dialog) {
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // Static texts without an id of their own (-1) have nothing to look up.
        if (id <= 0 || id > 0xFFFF) continue;
        // Like an empty one, a missing string leaves the template's text.
        const auto text = win::LoadResString(static_cast<UINT>(id));
        if (text && !text->empty()) ::SetWindowTextW(child, text->c_str());
    }
}

std::wstring MessageTextOrNotFound(UINT id) {
    if (auto text = win::LoadResString(id)) return *text;
    return ToWide(MessageNotFoundText(static_cast<int>(id)));
}

int MessageBoxById(const wchar_t* detail, UINT id, int code) {
    const std::u16string detailLine = MessageBoxByIdDetail(detail != nullptr ? ToU16(detail) : u"", code);
    const auto message = win::LoadResString(id);
    // A missing string goes in as nullopt rather than as an empty text, so the two cases stay
    // distinct.
    const std::u16string text = ComposeMessageText(
        message ? std::optional<std::u16string>(ToU16(*message)) : std::nullopt, static_cast<int>(id), detailLine);
    return win::ShowMessageBox(ApplicationMainWindow(), ToWide(text), ApplicationTitle(), MB_ICONERROR | MB_OK);
}

std::wstring BuildVersionText() {
    return ToWide(editor::BuildVersionText(ToU16(ApplicationTitle()), ToU16(ApplicationVersion())));
}

std::pair<std::wstring, std::wstring> FileFilterOf(UINT textId, const wchar_t* pattern) {
    return {win::LoadStringOrProgramText(textId), pattern};
}

std::pair<std::wstring, std::wstring> AllFilesFilter() { return FileFilterOf(IDS_FILTER_ALL_FILES, L"*.*"); }

// Without the word in the resources, index 2 gives a space and "3".
std::wstring LayerName(int layer) { return win::LoadStringOrEmpty(IDS_LAYER) + L" " + std::to_wstring(layer + 1); }

KeyTextWords LocalKeyTextWords() {
    KeyTextWords words;
    words.layer = ToU16(win::LoadStringOrEmpty(IDS_LAYER));
    words.keyboardLock = ToU16(win::LoadStringOrEmpty(IDS_KEYBOARD_LOCK));
    return words;
}

}  // namespace korvel::editor
