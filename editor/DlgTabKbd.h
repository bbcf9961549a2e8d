// The Keyboard and Keylock pages: one class in two modes. The page owns the
// key grid of the current image; the main window attaches and detaches it.
#pragma once

#include <windows.h>

#include <string>

#include "Controls.h"
#include "Dialog.h"

namespace korvel {
class CDevConfig;
}

namespace korvel::editor {

enum class KeyPageMode : unsigned char { Keyboard = 0, Keylock = 1 };

class CDlgTabKbd : public win::CDialogBase {
public:
    explicit CDlgTabKbd(KeyPageMode mode);
    ~CDlgTabKbd() override;

    KeyPageMode Mode() const { return mode_; }
    CDevConfig* PageImage() const { return image_; }
    const std::wstring& FirmwareVersionText() const { return firmwareVersion_; }

    // Detaches the current image (its key buttons go, the F/W version text is
    // emptied) and attaches `image` when it is not null.
    void SetPageImage(CDevConfig* image);
    // Keylock page: writes "Notify keylock position on keyboard reset." into
    // the keylock settings record. The Keyboard page has no options to store.
    void StorePageOptions();

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    // A page never ends; OK and Cancel of its template do nothing.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void ShowFirmwareVersion(const std::wstring& text);

    KeyPageMode mode_;
    CDevConfig* image_ = nullptr;
    std::wstring firmwareVersion_;
    HFONT layerFont_ = nullptr;
    win::CToolTip toolTip_;
    int notifyKeylockOnReset_ = 0;
};

}  // namespace korvel::editor
