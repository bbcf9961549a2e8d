#include "PrintDialog.h"

// PRINTDLGEX is declared only where COM is.
#include <objbase.h>

#include <commdlg.h>

#include <algorithm>
#include <utility>

namespace korvel::win {

namespace {

PrintDialogHandler& CurrentPrintDialogHandler() {
    static PrintDialogHandler handler;
    return handler;
}

constexpr DWORD kMostPageRanges = 32;

// The dialog's settings blocks, which are ours to free.
class OwnedGlobal {
public:
    explicit OwnedGlobal(HGLOBAL memory) : memory_(memory) {}
    ~OwnedGlobal() {
        if (memory_ != nullptr) ::GlobalFree(memory_);
    }
    OwnedGlobal(const OwnedGlobal&) = delete;
    OwnedGlobal& operator=(const OwnedGlobal&) = delete;
    HGLOBAL Get() const { return memory_; }

private:
    HGLOBAL memory_;
};

std::vector<std::byte> DevModeBytes(HGLOBAL memory) {
    std::vector<std::byte> bytes;
    if (memory == nullptr) return bytes;
    if (const auto* mode = static_cast<const DEVMODEW*>(::GlobalLock(memory))) {
        const auto* first = reinterpret_cast<const std::byte*>(mode);
        bytes.assign(first, first + mode->dmSize + mode->dmDriverExtra);
        ::GlobalUnlock(memory);
    }
    return bytes;
}

std::wstring DeviceName(HGLOBAL memory) {
    std::wstring name;
    if (memory == nullptr) return name;
    if (const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(memory))) {
        name = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
        ::GlobalUnlock(memory);
    }
    return name;
}

PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request) {
    std::vector<PRINTPAGERANGE> ranges(kMostPageRanges);
    PRINTDLGEXW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = request.owner;
    dialog.Flags = PD_RETURNDC | PD_NOCURRENTPAGE | (request.offerSelection ? 0 : PD_NOSELECTION);
    dialog.nMaxPageRanges = kMostPageRanges;
    dialog.lpPageRanges = ranges.data();
    dialog.nMinPage = 1;
    dialog.nMaxPage = static_cast<DWORD>(std::max(request.pageCount, 1));
    dialog.nCopies = 1;
    dialog.nStartPage = START_PAGE_GENERAL;
    const HRESULT shown = ::PrintDlgExW(&dialog);
    // The dialog hands over its settings and context in every outcome.
    UniqueDeviceContext dc(dialog.hDC);
    const OwnedGlobal devMode(dialog.hDevMode);
    const OwnedGlobal devNames(dialog.hDevNames);

    PrintDialogAnswer answer;
    if (FAILED(shown)) {
        answer.outcome = PrintDialogOutcome::Failed;
        answer.error = static_cast<DWORD>(shown);
        return answer;
    }
    // "Apply" keeps the settings only; nothing is printed.
    if (dialog.dwResultAction != PD_RESULT_PRINT) return answer;
    if (!dc) {
        answer.outcome = PrintDialogOutcome::Failed;
        answer.error = ::CommDlgExtendedError();
        return answer;
    }
    answer.outcome = PrintDialogOutcome::Print;
    answer.dc = std::move(dc);
    answer.printerName = DeviceName(devNames.Get());
    answer.devMode = DevModeBytes(devMode.Get());
    if (dialog.Flags & PD_PAGENUMS) {
        answer.range = PrintRange::Pages;
        for (DWORD n = 0; n < dialog.nPageRanges; ++n) {
            answer.pages.push_back({static_cast<int>(ranges[n].nFromPage), static_cast<int>(ranges[n].nToPage)});
        }
    } else if (dialog.Flags & PD_SELECTION) {
        answer.range = PrintRange::Selection;
    }
    answer.copies = static_cast<int>(dialog.nCopies);
    answer.collate = (dialog.Flags & PD_COLLATE) != 0;
    if (dialog.Flags & PD_PRINTTOFILE) answer.output = L"FILE:";
    return answer;
}

}  // namespace

PrintDialogAnswer ShowPrintDialog(const PrintDialogRequest& request) {
    if (const auto& handler = CurrentPrintDialogHandler()) return handler(request);
    return RunPrintDialog(request);
}

PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler) {
    return std::exchange(CurrentPrintDialogHandler(), std::move(handler));
}

}  // namespace korvel::win
