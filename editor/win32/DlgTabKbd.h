// The Keyboard and Keylock pages: one class in two modes. The page owns the
// key grid of the current image; the main window attaches and detaches it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ConfigPage.h"
#include "Controls.h"
#include "EditingSession.h"
#include "KeyGrid.h"
#include "KeyLabels.h"
#include "KeyPageGrid.h"
#include "KeyPageLabels.h"

namespace korvel {
class CDevConfig;
struct KeyRecord;
}  // namespace korvel

namespace korvel::editor {

class CDlgTabKbd : public CConfigPage, public CKeyGrid::Owner {
public:
    explicit CDlgTabKbd(KeyPageMode mode);
    ~CDlgTabKbd() override;

    KeyPageMode Mode() const { return mode_; }
    CDevConfig* PageImage() const { return image_; }
    const std::wstring& FirmwareVersionText() const { return firmwareVersion_; }

    // Detaches the current image (its keys go, the F/W version text is
    // emptied) and attaches `image` when it is not null: grid and labels of
    // layer 1.
    void SetPageImage(CDevConfig* image) override;
    // Keylock page: writes "Notify keylock position on keyboard reset." into
    // the keylock settings record. The Keyboard page has no options to store.
    void StorePageOptions();

    // As a page of the main window: Keyboard or Keylock by the mode.
    PageKind Kind() const override;
    std::wstring TabText() const override;
    bool StoreIntoImage() override;
    std::optional<OldFilePart> OldFormatPart() const override;

    // Shows key layer `layer` (0..3; the Keyboard page only).
    void ShowLayer(int layer);

    // The edits of a key's right-click menu and of Ctrl+C / Ctrl+V on a key
    // (button index `index`). Paste and Clear show the new labels.
    bool CopyKey(int index);
    void PasteKey(int index);
    void ClearKey(int index);
    // Copies the shown layer over `layer`, asking first when that layer has
    // key functions, and then shows it.
    void CopyLayerTo(int layer);

    // What the page shows, for its tests.
    int CurrentLayer() const { return currentLayer_; }
    int CommonVolume() const { return commonVolume_; }
    const CKeyGrid& KeyGrid() const { return keyGrid_; }
    HWND KeylockLabelWindow(int position) const;
    // Makes key `index` the grid's current key and gives the grid the focus.
    void FocusKey(int index) { keyGrid_.FocusKey(index); }

    // What the grid asks of the page: the tooltip of key `index`, "(row,column)
    // text"; what a screen reader calls it, "Layer 1, row 2, column 5: a b c"
    // (both empty when there is no such key); a click on it opens the key
    // definition dialog.
    std::wstring KeyTipText(int index) const override;
    std::wstring KeyAccessibleName(int index) const override;
    void OnKeyClicked(int index) override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    // A page never ends; OK and Cancel of its template do nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    HWND Owner() const;
    KeyGridModel GridModel() const;
    void BuildKeyGrid();
    // Fonts for the page's DPI.
    void CreateFonts();
    void DeleteFonts();
    // Lays the grid out again for a new size or DPI.
    void OnSize();
    void PlaceFirmwareVersion();
    // Arrows, Home and End move over the keys as drawn; Enter opens the
    // focused key and Delete clears it. True when the key is consumed.
    bool OnKeyNavigation(const MSG& msg);
    // Takes the keys off the grid and deletes the keylock labels.
    void RemoveKeys();
    // A button index, or -1 for all.
    void RefreshKeyLabels(int index);
    // False when the grid has no such key or it already shows the text;
    // `repaint` as for the grid's captions.
    bool SetKeyLabel(int index, const std::u16string& text, bool repaint);
    // Key `index`'s label, both lines, or else its function, in the
    // largest size of the key font that holds them on the key.
    KeyFaceLabel FittedCaption(int index, std::string_view label, const std::u16string& function) const;
    // The record a button edits in the current layer (keylock set), or null.
    const KeyRecord* ButtonRecord(int index, int layer) const;
    std::u16string ButtonText(int index, bool longForm) const;
    // The label of a button in the shown layer, empty when it has none.
    const std::string& ButtonLabel(int index) const;
    // The record and label a button edits in the shown layer (keylock set).
    std::optional<LabelPlace> ButtonPlace(int index) const;
    EditingSession* Session() const { return SessionFor(image_); }
    void ApplyVolume(int level);
    void OpenKey(int index);
    void ClearCurrentLayer();
    void ShowFirmwareVersion(const std::wstring& text);

    // Key edits beyond the key definition dialog (DlgTabKbdEdits.cpp).
    // Tells the user why the key cannot hold a record's function.
    void ShowRefusal(KeyFunctionError error) const;
    // The grid's current key when `window` is the grid, or -1.
    int ButtonIndexOf(HWND window) const;
    // The menu of a right click (`screen`) or of the menu key (-1, -1) on
    // `clicked`.
    void ShowEditMenu(HWND clicked, POINT screen);
    void ShowCopyLayerMenu();
    bool OnEditShortcut(const MSG& msg);

    KeyPageMode mode_;
    int currentLayer_ = 0;
    CDevConfig* image_ = nullptr;
    std::array<HWND, kMaxKeyButtons> keylockLabels_{};
    int buttonCount_ = 0;
    std::wstring firmwareVersion_;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::vector<GridButton> gridKeys_;
    int keptKey_ = -1;  // the current key when the keys were last removed
    SIZE laidOutSize_{};
    HFONT layerFont_ = nullptr;
    HFONT labelFont_ = nullptr;
    HFONT keyFont_ = nullptr;
    int commonVolume_ = -1;
    win::CToolTip toolTip_;
    CKeyGrid keyGrid_;  // after the tip it gives its tools to
    int notifyKeylockOnReset_ = 0;
};

}  // namespace korvel::editor
