// The MSR page. The main window attaches the image when it rebuilds its pages
// and detaches it when the image goes.
#pragma once

#include <windows.h>

#include <string>

#include "Dialog.h"

namespace korvel {
class CDevConfig;
}

namespace korvel::editor {

class CDlgTabMSR : public win::CDialogBase {
public:
    CDlgTabMSR();

    void Attach(CDevConfig* image) { image_ = image; }
    void Detach() {
        image_ = nullptr;
        firmwareVersion_.clear();
    }
    CDevConfig* PageImage() const { return image_; }
    const std::wstring& FirmwareVersionText() const { return firmwareVersion_; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    CDevConfig* image_ = nullptr;
    std::wstring firmwareVersion_;
};

}  // namespace korvel::editor
