// The Keyboard and Keylock pages: one class in two modes. The page owns the
// key grid of the current image; the main window attaches and detaches it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "Dialog.h"
#include "EditHistory.h"
#include "KeyButton.h"
#include "KeyLabels.h"
#include "KeyPageGrid.h"

namespace korvel {
class CDevConfig;
struct KeyRecord;
}  // namespace korvel

namespace korvel::editor {

class CDlgTabKbd : public win::CDialogBase {
public:
    explicit CDlgTabKbd(KeyPageMode mode);
    ~CDlgTabKbd() override;

    KeyPageMode Mode() const { return mode_; }
    CDevConfig* PageImage() const { return image_; }
    const std::wstring& FirmwareVersionText() const { return firmwareVersion_; }

    // Detaches the current image (its key buttons go, the F/W version text is
    // emptied) and attaches `image` when it is not null: grid and labels of
    // layer 1.
    void SetPageImage(CDevConfig* image);
    // Keylock page: writes "Notify keylock position on keyboard reset." into
    // the keylock settings record. The Keyboard page has no options to store.
    void StorePageOptions();

    // Told after each edit the page made to the image (the main window's
    // undo history). The key menu offers Undo and Redo as `history` can.
    void SetEditListener(std::function<void(const EditStep&)> listener, const EditHistory& history) {
        editListener_ = std::move(listener);
        history_ = &history;
    }
    // The labels of the attached image's keys, which the main window keeps;
    // the page shows them and its key edits change them.
    void SetKeyLabels(KeyLabels& labels) { labels_ = &labels; }
    // Shows key layer `layer` (0..3; the Keyboard page only).
    void ShowLayer(int layer);

    // The edits of a key's right-click menu and of Ctrl+C / Ctrl+V on a key
    // (button index `index`). Paste and Clear redraw the page.
    bool CopyKey(int index);
    void PasteKey(int index);
    void ClearKey(int index);
    // Copies the shown layer over `layer`, asking first when that layer has
    // key functions, and then shows it.
    void CopyLayerTo(int layer);

    // What the page shows, for its tests.
    int CurrentLayer() const { return currentLayer_; }
    int CommonVolume() const { return commonVolume_; }
    // The key button of a button index, or null.
    HWND KeyButtonWindow(int index) const;
    HWND KeylockLabelWindow(int position) const;
    std::vector<HWND> CaptionKeyWindows() const;
    std::wstring KeyToolTipText(int index) const;
    // What a screen reader calls key button `index`: "Layer 1, row 2,
    // column 5: a b c"; empty when there is no such button.
    std::wstring KeyAccessibleName(int index) const;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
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
    // The key that Tab reaches in the grid.
    void MakeCurrentKey(int index);
    void FocusKey(int index);
    // Arrows, Home and End move over the keys as drawn; Enter opens the
    // focused key and Delete clears it. True when the key is consumed.
    bool OnKeyNavigation(const MSG& msg);
    // Hides the key buttons (kept for the next grid) and deletes the keylock
    // labels and caption keys.
    void RemoveKeyButtons();
    void DeleteKeyButton(std::size_t index);
    // A button index, or -1 for all.
    void RefreshKeyLabels(int index);
    // False when the button has no window or already shows the text.
    bool SetKeyLabel(int index, const std::u16string& text);
    std::u16string FittedLabel(HWND button, const std::u16string& caption) const;
    // The record a button edits in the current layer (keylock set), or null.
    KeyRecord* ButtonRecord(int index, int layer) const;
    std::u16string ButtonText(int index, bool longForm) const;
    // The label of a button in the shown layer, empty when it has none.
    const std::string& ButtonLabel(int index) const;
    // Sets or removes it; nothing happens where the page has no labels.
    void SetButtonLabel(int index, const std::string& label);
    void ApplyVolume(int level);
    std::wstring BuildToolTipText(int index) const;
    void OnKeyHover(int index);
    bool GiveToolTipText(NMTTDISPINFOW& request);
    void OnKeyButtonClicked(int id);
    void ClearCurrentLayer();
    void ShowFirmwareVersion(const std::wstring& text);

    // Key edits beyond the key definition dialog (KeyPageEdits.cpp).
    PageKind Kind() const;
    void NotifyEdited(EditKind kind, int layer) const;
    // Stores a whole record on the key of `index` in the shown layer (a
    // keylock position in every set), a layer shift on every layer. False,
    // after telling the user, when the key cannot hold the record's function.
    bool StoreButtonRecord(int index, const KeyRecord& record, bool& changed);
    // The key button of a window, or -1.
    int ButtonIndexOf(HWND window) const;
    void ShowEditMenu(HWND clicked, POINT screen);
    void ShowCopyLayerMenu();
    bool OnEditShortcut(const MSG& msg);

    KeyPageMode mode_;
    int currentLayer_ = 0;
    CDevConfig* image_ = nullptr;
    std::array<std::unique_ptr<CKeyButton>, kMaxKeyButtons> keyButtons_;
    std::vector<std::unique_ptr<CKeyButton>> captionKeys_;
    std::array<HWND, kMaxKeyButtons> keylockLabels_{};
    int buttonCount_ = 0;
    std::wstring firmwareVersion_;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::vector<GridButton> gridKeys_;
    int currentKey_ = -1;
    SIZE laidOutSize_{};
    HFONT layerFont_ = nullptr;
    HFONT labelFont_ = nullptr;
    HFONT keyFont_ = nullptr;
    int commonVolume_ = -1;
    win::CToolTip toolTip_;
    std::wstring toolTipText_;  // the text a showing tip points to
    int notifyKeylockOnReset_ = 0;
    std::function<void(const EditStep&)> editListener_;
    const EditHistory* history_ = nullptr;
    KeyLabels* labels_ = nullptr;
};

}  // namespace korvel::editor
