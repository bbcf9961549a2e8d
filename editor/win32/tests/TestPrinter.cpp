#include "TestPrinter.h"

#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace korvel::editor::testing {

namespace {

constexpr const wchar_t* kDriverName = L"Wine PostScript Driver";
constexpr const wchar_t* kDescriptionFile = L"korvel-test.ppd";

// 17 and 12 points are 6.0 and 4.2 mm: the printable area's corner.
constexpr const char* kDescription = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KORVTEST.PPD"
*Manufacturer: "Korvel"
*Product: "(Korvel Test PostScript)"
*ModelName: "Korvel Test PostScript"
*ShortNickName: "Korvel Test PostScript"
*NickName: "Korvel Test PostScript"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*DefaultResolution: 600dpi
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImageableArea null>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]/ImageableArea null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImageableArea null>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]/ImageableArea null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "17 12 583 830"
*ImageableArea Letter/US Letter: "17 12 600 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*DefaultFont: Helvetica
*Font Helvetica: Standard "(001.006)" Standard ROM
)ppd";

std::wstring SystemError(const wchar_t* what) {
    return std::wstring(what) + L" failed (system error " + std::to_wstring(::GetLastError()) + L")";
}

std::wstring WriteDescription(std::filesystem::path& written) {
    wchar_t folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof(folder), &needed)) {
        return SystemError(L"GetPrinterDriverDirectory");
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    written = std::filesystem::path(folder) / kDescriptionFile;
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    out << kDescription;
    out.close();
    if (!out) return L"cannot write " + written.wstring();
    return {};
}

}  // namespace

std::wstring InstallTestPrinter() {
    std::filesystem::path description;
    if (std::wstring failed = WriteDescription(description); !failed.empty()) return failed;

    std::wstring driverName = kDriverName;
    std::wstring driverFile = L"wineps.drv";
    std::wstring dataFile = description.wstring();
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driverName.data();
    driver.pDriverPath = driverFile.data();
    driver.pDataFile = dataFile.data();
    driver.pConfigFile = driverFile.data();
    if (!::AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
        ::GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        return SystemError(L"AddPrinterDriver");
    }

    std::wstring printerName = kTestPrinterName;
    std::wstring port = L"FILE:";
    std::wstring processor = L"WinPrint";
    std::wstring dataType = L"RAW";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = printerName.data();
    printer.pPortName = port.data();
    printer.pDriverName = driverName.data();
    printer.pPrintProcessor = processor.data();
    printer.pDatatype = dataType.data();
    HANDLE added = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    if (added != nullptr) {
        ::ClosePrinter(added);
    } else if (::GetLastError() != ERROR_PRINTER_ALREADY_EXISTS) {
        return SystemError(L"AddPrinter");
    }
    if (!::SetDefaultPrinterW(kTestPrinterName)) return SystemError(L"SetDefaultPrinter");
    HDC probe = ::CreateDCW(L"WINSPOOL", kTestPrinterName, nullptr, nullptr);
    if (probe == nullptr) return SystemError(L"CreateDC of the test printer");
    ::DeleteDC(probe);
    return {};
}

win::PrintDialogAnswer TestPrinterAnswer(const std::wstring& output) {
    win::PrintDialogAnswer answer;
    std::wstring name = kTestPrinterName;
    HANDLE printer = nullptr;
    if (::OpenPrinterW(name.data(), &printer, nullptr)) {
        const LONG size = ::DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
        if (size > 0) {
            answer.devMode.resize(static_cast<std::size_t>(size));
            auto* mode = reinterpret_cast<DEVMODEW*>(answer.devMode.data());
            if (::DocumentPropertiesW(nullptr, printer, name.data(), mode, nullptr, DM_OUT_BUFFER) != IDOK) {
                answer.devMode.clear();
            }
        }
        ::ClosePrinter(printer);
    }
    const auto* mode = answer.devMode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(answer.devMode.data());
    answer.dc.reset(::CreateDCW(L"WINSPOOL", kTestPrinterName, nullptr, mode));
    answer.outcome = answer.dc ? win::PrintDialogOutcome::Print : win::PrintDialogOutcome::Failed;
    answer.printerName = kTestPrinterName;
    answer.output = output;
    return answer;
}

}  // namespace korvel::editor::testing
