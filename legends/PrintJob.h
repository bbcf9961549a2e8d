#pragma once
// A legend sheet sent to a printer: which pages go, in which order, and where
// a millimetre of the paper lies in the printer's device units. Window-free,
// so that the decisions are the same whichever system draws the pages.
#include <cstddef>
#include <string>
#include <vector>

#include "LegendSheet.h"

namespace korvel::legends {

inline constexpr int kMostCopies = 999;

struct PageRange {
    int first = 1;  // 1-based and inclusive, as the print dialog shows them
    int last = 1;
};

enum class PageChoice {
    All,
    Ranges,  // the pages of `ranges`, in their order
    Layer,   // every page of `layer`
};

struct PrintChoice {
    PageChoice pages = PageChoice::All;
    std::vector<PageRange> ranges;
    int layer = 0;  // 0-based
    int copies = 1;
    bool collate = true;  // whole sets one after the other, else each page `copies` times
};

struct PrintOrder {
    std::vector<std::size_t> pages;  // 0-based sheet pages as they are printed
    std::string error;               // English; empty when the order is fine
};

// A range that reaches past the sheet prints what the sheet has of it; a job
// that would print nothing says why.
PrintOrder PagesToPrint(const LegendSheet& sheet, const PrintChoice& choice);

// What a printer's device context reports of its page (GetDeviceCaps).
struct PrinterPage {
    int dotsPerInchX = 0;
    int dotsPerInchY = 0;
    int physicalWidth = 0;  // the whole paper, in dots
    int physicalHeight = 0;
    int offsetX = 0;  // where the printable area starts, in dots from the paper's edge
    int offsetY = 0;
};

// Millimetres of the paper to device units of a page whose origin lies at
// (originX, originY) device units from the paper's top left corner.
struct DeviceMapping {
    double dotsPerMmX = 0;
    double dotsPerMmY = 0;
    double originX = 0;  // device position of the paper's top left corner
    double originY = 0;

    double X(double mm) const { return originX + mm * dotsPerMmX; }
    double Y(double mm) const { return originY + mm * dotsPerMmY; }
    double Width(double mm) const { return mm * dotsPerMmX; }
    double Height(double mm) const { return mm * dotsPerMmY; }
};

// False for a page no printer has (no resolution, no paper, an offset outside it).
bool PlausiblePrinterPage(const PrinterPage& page);
double PaperWidthMm(const PrinterPage& page);
double PaperHeightMm(const PrinterPage& page);
// A printer draws from the corner of its printable area: the paper's corner
// lies the physical offset before it.
DeviceMapping PrinterMapping(const PrinterPage& page);

}  // namespace korvel::legends
