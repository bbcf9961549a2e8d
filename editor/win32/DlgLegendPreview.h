// "Preview key legends...": the pages of the legend sheet at screen scale,
// one at a time in a scrolled frame, drawn by the same writer that prints them.
#pragma once

#include <cstddef>

#include "Dialog.h"
#include "LegendSheet.h"

namespace korvel::editor {

class CDlgLegendPreview : public win::CDialogBase {
public:
    // Ends with IDC_LEGEND_PRINT when the user asks to print, else IDCANCEL.
    // `sheet` must outlive the dialog.
    explicit CDlgLegendPreview(const legends::LegendSheet& sheet);

    std::size_t ShownPage() const { return page_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    void ShowPage(std::size_t page);

    const legends::LegendSheet& sheet_;
    std::size_t page_ = 0;
};

}  // namespace korvel::editor
