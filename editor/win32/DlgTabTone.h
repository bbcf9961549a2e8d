// The page of the tone indicator. The image holds no tone settings, so the
// page has none; it keeps the image pointer like every other page.
#pragma once

#include "ConfigPage.h"

namespace korvel {
class CDevConfig;
}

namespace korvel::editor {

class CDlgTabTone : public CConfigPage {
public:
    CDlgTabTone();

    // The main window attaches the current image (or null) when it rebuilds its pages.
    void SetPageImage(CDevConfig* image) override { image_ = image; }
    CDevConfig* PageImage() const { return image_; }

    PageKind Kind() const override { return PageKind::Tone; }
    std::wstring TabText() const override;
    // Nothing to store: the image holds no tone settings.
    bool StoreIntoImage() override { return true; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;

private:
    CDevConfig* image_ = nullptr;
};

}  // namespace korvel::editor
