// The system's Print dialog as one replaceable prompt, like the message boxes
// and file dialogs of Prompts.h: GUI tests answer it by script with a device
// context of their own printer.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace korvel::win {

struct DeviceContextDeleter {
    void operator()(HDC dc) const { ::DeleteDC(dc); }
};
using UniqueDeviceContext = std::unique_ptr<std::remove_pointer_t<HDC>, DeviceContextDeleter>;

struct PrintDialogRequest {
    HWND owner = nullptr;
    int pageCount = 1;           // pages 1 to pageCount may be chosen
    bool offerSelection = true;  // "Selection": what it stands for is the caller's
};

enum class PrintDialogOutcome { Print, Cancelled, Failed };
enum class PrintRange { All, Pages, Selection };

struct PrintPageRange {
    int first = 1;
    int last = 1;
};

struct PrintDialogAnswer {
    PrintDialogOutcome outcome = PrintDialogOutcome::Cancelled;
    DWORD error = 0;  // for Failed: the dialog's error code
    UniqueDeviceContext dc;
    std::wstring printerName;
    std::vector<std::byte> devMode;  // the chosen settings (DEVMODEW and the driver's part), for ResetDC
    PrintRange range = PrintRange::All;
    std::vector<PrintPageRange> pages;
    int copies = 1;  // the program prints the copies itself: every driver can do that
    bool collate = true;
    // Where StartDoc sends the job: empty for the printer, "FILE:" when the
    // user ticked "Print to file" (the system then asks for the name), or a path.
    std::wstring output;
};
using PrintDialogHandler = std::function<PrintDialogAnswer(const PrintDialogRequest&)>;

PrintDialogAnswer ShowPrintDialog(const PrintDialogRequest& request);
// Installs `handler` (an empty function restores the real dialog); returns the previous one.
PrintDialogHandler SetPrintDialogHandler(PrintDialogHandler handler);

}  // namespace korvel::win
