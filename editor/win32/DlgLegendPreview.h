// "Preview key legends...": the pages of the legend sheet at screen scale,
// one at a time in a scrolled frame, drawn by the same writer that prints them.
#pragma once

#include <cstddef>
#include <vector>

#include "Dialog.h"
#include "LegendSheet.h"

namespace korvel::editor {

class CDlgLegendPreview : public win::CDialogBase {
public:
    // Ends with IDC_LEGEND_PRINT when the user asks to print, else IDCANCEL.
    // `sheet` must outlive the dialog.
    explicit CDlgLegendPreview(const legends::LegendSheet& sheet);

    const legends::LegendSheet& Sheet() const { return sheet_; }
    std::size_t ShownPage() const { return page_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    // A control of the bottom row: kept at its distance from the bottom and,
    // for the buttons, from the right edge.
    struct BottomControl {
        int id = 0;
        RECT rect{};  // as the template placed it in the client area
        bool fromRight = true;
    };

    void ShowPage(std::size_t page);
    void FitToWorkArea();
    void Layout();

    const legends::LegendSheet& sheet_;
    std::size_t page_ = 0;
    RECT templateClient_{};
    RECT templatePage_{};
    SIZE templateWindow_{};
    std::vector<BottomControl> bottomRow_;
};

}  // namespace korvel::editor
