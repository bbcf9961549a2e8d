// Shows the key pages and the key definition dialog with a sample image, for
// a person to look at (scripts/run with KORVEL_DEMO):
//   key_pages_demo keyboard|msr|keylock|keydefine|editor|keymenu|copylayer|selectmodel [key-name language id]
//   key_pages_demo shop <configuration text file> [button]   (the keyboard page of that configuration, with
//   its labels; with a button index, that key's definition dialog open)
// keymenu and copylayer leave the right-click menu of a key or the menu of
// Copy Layer To... open; selectmodel the Select Model dialog.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ConfigText.h"
#include "DevConfig.h"
#include "FileIO.h"
#include "GdiplusSession.h"
#include "KeyCodes.h"
#include "KorvelDlg.h"
#include "Localize.h"
#include "Messages.h"
#include "ModelCatalogue.h"
#include "Prompts.h"
#include "resource.h"

namespace {

using namespace korvel;
using namespace korvel::editor;

constexpr int kDemoModel = 17;  // 112 keys with keylock
// Tab indexes handed to the main window as the LPARAM of UM_RELOAD_CONFIG.
constexpr int kKeyboardTab = 0;
constexpr int kMsrTab = 1;
constexpr int kKeylockTab = 2;
// Slots that FillSample gives special contents, so the screens that open a key find a long
// sequence on 9 and a single code on 7.
constexpr int kSequenceButton = 9;
constexpr int kLayerShiftButton = 7;

// Replaces the whole record, so nothing of an earlier key stays behind a shorter list. The list
// must fit record->codes, since its length is copied unchecked, and the options go in after the
// reset that would wipe them.
void SetCodes(KeyRecord* record, std::initializer_list<std::uint8_t> codes, std::uint8_t options) {
    *record = KeyRecord{};
    record->options = options;
    std::memcpy(record->codes, codes.begin(), codes.size());
}

// A little of everything a key can do, on layer 1 and the keylock.
void FillSample(CDevConfig& image, int language) {
    image.Data().keyNameLanguage = static_cast<std::uint8_t>(language);
    const std::uint8_t level = 2;
    for (int slot = 0; slot < kSlotsPerLayer; ++slot) image.GetKeyRecord(0, slot)->options = level;
    // Slots run down the columns: column 4, row 4 is slot 36. Codes cycle through 4 to 39, so slot
    // 35 gets 39 and slot 36 starts again at 4.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 10; ++column) {
            SetCodes(image.GetKeyRecord(0, column * 8 + row), {static_cast<std::uint8_t>(4 + (column * 8 + row) % 36)},
                     level);
        }
    }
    // Must follow the loop, which also writes slots 9 and 7; slots 80, 88 and 96 lie beyond its
    // last slot, 79.
    SetCodes(image.GetKeyRecord(0, kSequenceButton), {232, 11, 233, 8, 15, 15, 18, 40}, level);
    SetCodes(image.GetKeyRecord(0, kLayerShiftButton), {210}, level);
    SetCodes(image.GetKeyRecord(0, 80), {CODE_OPOS_KEY, 39, 39, 39, 39, 39, 39, 31, 34}, level);
    SetCodes(image.GetKeyRecord(0, 88), {116}, level);
    SetCodes(image.GetKeyRecord(0, 96), {CODE_KEYBOARD_LOCK}, level);
    for (int set = 0; set < kKeylockSetCount; ++set) {
        SetCodes(image.GetKeylockRecord(0, nullptr, set), {CODE_KEYBOARD_LOCK}, level);
        SetCodes(image.GetKeylockRecord(1, nullptr, set), {208}, level);
        SetCodes(image.GetKeylockRecord(2, nullptr, set), {209}, level);
        SetCodes(image.GetKeylockRecord(3, nullptr, set), {CODE_KEYLOCK_POSITION, 33}, level);
        SetCodes(image.GetKeylockRecord(4, nullptr, set), {22, 23, 4, 21, 23}, level);
    }
    // Cleared after the last write, so the sample does not count as an edit.
    image.modified = false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string screen = argc > 1 ? argv[1] : "keyboard";
    const int language = argc > 2 ? std::atoi(argv[2]) : 0;
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&controls);
    GdiplusSession gdiplus;
    LoadApplicationStrings();

    const CModelCatalogue catalogue(u"VANTOREL");
    CKorvelDlg window(catalogue.Models());
    bool prepared = false;
    win::SetModalRunHook([&](win::CDialogBase& dialog) {
        if (prepared || &dialog != &window) return;
        prepared = true;
        if (screen == "shop") {
            const ReadResult file = ReadWholeFile(argc > 2 ? argv[2] : "", std::uintmax_t{1} << 20);
            const ConfigTextImport text = ImportConfigText(
                std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), catalogue);
            if (!text.ok || !window.CreateConfiguration(text.data, text.labels)) return;
        } else {
            if (!window.CreateConfiguration(kDemoModel)) return;
            FillSample(*window.Image(), language);
        }
        window.Send(UM_RELOAD_CONFIG, 0, screen == "keylock" ? kKeylockTab : screen == "msr" ? kMsrTab : kKeyboardTab);
        if (screen == "keydefine" || screen == "editor" || (screen == "shop" && argc > 3)) {
            int button = screen == "editor" ? kSequenceButton : kLayerShiftButton;
            if (screen == "shop") button = std::atoi(argv[3]);
            window.KeyboardPage().Post(UM_KEY_BUTTON_CLICKED, static_cast<WPARAM>(button), 0);
        }
        if (screen == "keymenu") {
            const CKeyGrid& grid = window.KeyboardPage().KeyGrid();
            RECT rect = grid.KeyRect(kSequenceButton);
            ::MapWindowPoints(grid, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
            window.KeyboardPage().Post(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid.Handle()),
                                       MAKELPARAM(rect.left + 10, rect.top + 10));
        }
        if (screen == "selectmodel") {
            const HWND button = window.Item(IDC_SELECT_MODEL);
            window.Post(WM_COMMAND, MAKEWPARAM(IDC_SELECT_MODEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        }
        if (screen == "copylayer") {
            const HWND button = window.KeyboardPage().Item(IDC_COPY_LAYER);
            window.KeyboardPage().Post(WM_COMMAND, MAKEWPARAM(IDC_COPY_LAYER, BN_CLICKED),
                                       reinterpret_cast<LPARAM>(button));
        }
    });
    window.DoModal(nullptr);
    return 0;
}
