// The page of the tone indicator. The image holds no tone settings, so the
// page has none; it keeps the image pointer like every other page.
#pragma once

#include "Dialog.h"

namespace korvel {
class CDevConfig;
}

namespace korvel::editor {

class CDlgTabTone : public win::CDialogBase {
public:
    CDlgTabTone();

    // The main window attaches the current image (or null) when it rebuilds its pages.
    void SetPageImage(CDevConfig* image) { image_ = image; }
    CDevConfig* PageImage() const { return image_; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;

private:
    CDevConfig* image_ = nullptr;
};

}  // namespace korvel::editor
