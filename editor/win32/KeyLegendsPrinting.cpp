#include "KeyLegendsPrinting.h"

#include <windows.h>
#include <winspool.h>

#include <cwchar>
#include <filesystem>
#include <string>

#include "DlgLegendPreview.h"
#include "KeyLegendsCommand.h"
#include "KorvelDlg.h"
#include "LegendSheetGdi.h"
#include "Localize.h"
#include "PrintDialog.h"
#include "PrintJob.h"
#include "ResourceModule.h"
#include "TextUtf16.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

legends::PrinterPage PrinterPageOf(HDC dc) {
    return legends::PrinterPage{::GetDeviceCaps(dc, LOGPIXELSX),      ::GetDeviceCaps(dc, LOGPIXELSY),
                                ::GetDeviceCaps(dc, PHYSICALWIDTH),   ::GetDeviceCaps(dc, PHYSICALHEIGHT),
                                ::GetDeviceCaps(dc, PHYSICALOFFSETX), ::GetDeviceCaps(dc, PHYSICALOFFSETY)};
}

bool Landscape(double width, double height) { return width > height; }

void UsePrinterPaper(const legends::PrinterPage& page, legends::LegendOptions& options) {
    options.paperWidthMm = legends::PaperWidthMm(page);
    options.paperHeightMm = legends::PaperHeightMm(page);
}

// The sheet on the default printer's paper, so that the page count in the
// Print dialog and the preview are what printing gives; the locale's paper
// where there is no printer.
legends::LegendOptions PrintOptions(CKorvelDlg& window) {
    legends::LegendOptions options = KeyLegendOptions(window);
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    std::wstring name(size, L'\0');
    if (size == 0 || !::GetDefaultPrinterW(name.data(), &size)) return options;
    name.resize(wcsnlen(name.c_str(), name.size()));
    const win::UniqueDeviceContext printer(::CreateDCW(L"WINSPOOL", name.c_str(), nullptr, nullptr));
    if (!printer) return options;
    const legends::PrinterPage page = PrinterPageOf(printer.get());
    if (legends::PlausiblePrinterPage(page)) UsePrinterPaper(page, options);
    return options;
}

// The sheet picks the orientation that suits the keys; the printer is told
// to turn its paper to it. False when the driver will not.
bool TurnPaperTo(HDC dc, std::vector<std::byte>& settings, bool landscape, legends::PrinterPage& page) {
    if (settings.size() < sizeof(DEVMODEW)) return false;
    auto* mode = reinterpret_cast<DEVMODEW*>(settings.data());
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (::ResetDCW(dc, mode) == nullptr) return false;
    page = PrinterPageOf(dc);
    return legends::PlausiblePrinterPage(page) &&
           Landscape(legends::PaperWidthMm(page), legends::PaperHeightMm(page)) == landscape;
}

legends::PrintChoice ChoiceOf(const win::PrintDialogAnswer& answer, int shownLayer) {
    legends::PrintChoice choice;
    switch (answer.range) {
    case win::PrintRange::All: break;
    case win::PrintRange::Pages:
        choice.pages = legends::PageChoice::Ranges;
        for (const win::PrintPageRange& range : answer.pages) choice.ranges.push_back({range.first, range.last});
        break;
    case win::PrintRange::Selection:
        choice.pages = legends::PageChoice::Layer;
        choice.layer = shownLayer;
        break;
    }
    choice.copies = answer.copies;
    choice.collate = answer.collate;
    return choice;
}

std::wstring DocumentName(CKorvelDlg& window) {
    std::wstring name = ApplicationTitle() + L" - key legends";
    if (!window.CurrentFileName().empty()) {
        name += L" - " + std::filesystem::path(window.CurrentFileName()).filename().wstring();
    }
    return name;
}

class PrintFailure {
public:
    explicit PrintFailure(CKorvelDlg& window) : window_(window) {}
    void Say(const std::wstring& detail, int code = -1) const {
        window_.ShowMessage(detail.c_str(), IDS_KEY_LEGENDS_NOT_PRINTED, nullptr, MB_ICONERROR | MB_OK, code);
    }

private:
    CKorvelDlg& window_;
};

// Sends the pages in `order` as one document; false after saying what failed.
bool SendPages(HDC dc, const legends::LegendSheet& sheet, const std::vector<std::size_t>& order,
               const legends::PrinterPage& page, const std::wstring& name, const std::wstring& output,
               const PrintFailure& failure) {
    DOCINFOW document{};
    document.cbSize = sizeof(document);
    document.lpszDocName = name.c_str();
    document.lpszOutput = output.empty() ? nullptr : output.c_str();
    if (::StartDocW(dc, &document) <= 0) {
        const DWORD error = ::GetLastError();
        // The user cancelled the name of the file to print to.
        if (error != ERROR_CANCELLED) failure.Say(L"StartDoc", static_cast<int>(error));
        return false;
    }
    const legends::DeviceMapping mapping = legends::PrinterMapping(page);
    for (const std::size_t n : order) {
        if (::StartPage(dc) <= 0) {
            failure.Say(L"StartPage", static_cast<int>(::GetLastError()));
            ::AbortDoc(dc);
            return false;
        }
        DrawLegendPage(dc, sheet.pages[n], mapping);
        if (::EndPage(dc) <= 0) {
            failure.Say(L"EndPage", static_cast<int>(::GetLastError()));
            ::AbortDoc(dc);
            return false;
        }
    }
    if (::EndDoc(dc) <= 0) {
        failure.Say(L"EndDoc", static_cast<int>(::GetLastError()));
        return false;
    }
    return true;
}

}  // namespace

std::wstring PrintKeyLegendsMenuText() { return win::LoadStringOrProgramText(IDS_PRINT_KEY_LEGENDS); }

std::wstring PreviewKeyLegendsMenuText() { return win::LoadStringOrProgramText(IDS_PREVIEW_KEY_LEGENDS); }

void PrintKeyLegends(CKorvelDlg& window) {
    if (window.Image() == nullptr) return;
    // What cannot be printed is said before a printer is asked for.
    legends::LegendOptions options = PrintOptions(window);
    legends::LegendSheet sheet;
    if (!BuildKeyLegends(window, options, sheet)) return;

    win::PrintDialogRequest request;
    request.owner = window;
    request.pageCount = static_cast<int>(sheet.pages.size());
    win::PrintDialogAnswer answer = win::ShowPrintDialog(request);
    const PrintFailure failure(window);
    if (answer.outcome == win::PrintDialogOutcome::Cancelled) return;
    if (answer.outcome == win::PrintDialogOutcome::Failed || !answer.dc) {
        failure.Say(L"PrintDlgEx", static_cast<int>(answer.error));
        return;
    }
    HDC dc = answer.dc.get();
    legends::PrinterPage page = PrinterPageOf(dc);
    if (!legends::PlausiblePrinterPage(page)) {
        failure.Say(L"GetDeviceCaps");
        return;
    }

    // Again on the chosen printer's paper, which may be neither A4 nor Letter.
    UsePrinterPaper(page, options);
    if (!BuildKeyLegends(window, options, sheet)) return;
    const bool landscape = Landscape(sheet.width, sheet.height);
    if (Landscape(options.paperWidthMm, options.paperHeightMm) != landscape &&
        !TurnPaperTo(dc, answer.devMode, landscape, page)) {
        failure.Say(landscape ? L"DMORIENT_LANDSCAPE" : L"DMORIENT_PORTRAIT");
        return;
    }

    const legends::PrintOrder order =
        legends::PagesToPrint(sheet, ChoiceOf(answer, window.KeyboardPage().CurrentLayer()));
    if (!order.error.empty()) {
        failure.Say(ToWide(FromUtf8(order.error)));
        return;
    }
    if (!SendPages(dc, sheet, order.pages, page, DocumentName(window), answer.output, failure)) return;
    window.AddLogLine(win::LoadStringOrEmpty(IDS_KEY_LEGENDS_PRINTED) + L" (" + answer.printerName + L")");
}

void PreviewKeyLegends(CKorvelDlg& window) {
    if (window.Image() == nullptr) return;
    legends::LegendSheet sheet;
    if (!BuildKeyLegends(window, PrintOptions(window), sheet)) return;
    CDlgLegendPreview preview(sheet);
    if (preview.DoModal(window) == IDC_LEGEND_PRINT) PrintKeyLegends(window);
}

}  // namespace korvel::editor
