#include "PrintJob.h"

#include <algorithm>

namespace korvel::legends {

namespace {

constexpr double kMmPerInch = 25.4;

std::vector<std::size_t> ChosenPages(const LegendSheet& sheet, const PrintChoice& choice) {
    const std::size_t count = sheet.pages.size();
    std::vector<std::size_t> pages;
    switch (choice.pages) {
    case PageChoice::All:
        for (std::size_t n = 0; n < count; ++n) pages.push_back(n);
        break;
    case PageChoice::Ranges:
        for (const PageRange& range : choice.ranges) {
            for (int page = std::max(range.first, 1); page <= range.last && static_cast<std::size_t>(page) <= count;
                 ++page) {
                pages.push_back(static_cast<std::size_t>(page) - 1);
            }
        }
        break;
    case PageChoice::Layer:
        for (std::size_t n = 0; n < count; ++n) {
            if (sheet.pages[n].layer == choice.layer) pages.push_back(n);
        }
        break;
    }
    return pages;
}

}  // namespace

PrintOrder PagesToPrint(const LegendSheet& sheet, const PrintChoice& choice) {
    PrintOrder order;
    if (choice.copies < 1 || choice.copies > kMostCopies) {
        order.error = "the number of copies must be 1 to " + std::to_string(kMostCopies);
        return order;
    }
    const std::vector<std::size_t> chosen = ChosenPages(sheet, choice);
    if (chosen.empty()) {
        order.error = choice.pages == PageChoice::Layer
                          ? "the sheet has no page of layer " + std::to_string(choice.layer + 1)
                          : "the chosen pages are not on the sheet of " + std::to_string(sheet.pages.size()) + " pages";
        return order;
    }
    const auto copies = static_cast<std::size_t>(choice.copies);
    order.pages.reserve(chosen.size() * copies);
    if (choice.collate) {
        for (std::size_t copy = 0; copy < copies; ++copy)
            order.pages.insert(order.pages.end(), chosen.begin(), chosen.end());
    } else {
        for (const std::size_t page : chosen) order.pages.insert(order.pages.end(), copies, page);
    }
    return order;
}

bool PlausiblePrinterPage(const PrinterPage& page) {
    return page.dotsPerInchX > 0 && page.dotsPerInchY > 0 && page.physicalWidth > 0 && page.physicalHeight > 0 &&
           page.offsetX >= 0 && page.offsetY >= 0 && page.offsetX < page.physicalWidth &&
           page.offsetY < page.physicalHeight;
}

double PaperWidthMm(const PrinterPage& page) { return page.physicalWidth * kMmPerInch / page.dotsPerInchX; }

double PaperHeightMm(const PrinterPage& page) { return page.physicalHeight * kMmPerInch / page.dotsPerInchY; }

DeviceMapping PrinterMapping(const PrinterPage& page) {
    return DeviceMapping{page.dotsPerInchX / kMmPerInch, page.dotsPerInchY / kMmPerInch,
                         -static_cast<double>(page.offsetX), -static_cast<double>(page.offsetY)};
}

}  // namespace korvel::legends
