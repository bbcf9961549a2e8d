#include "LegendFile.h"

#include <algorithm>
#include <ctime>

#include "FileIO.h"
#include "PdfWriter.h"
#include "SvgWriter.h"
#include "TextUtf16.h"

namespace korvel::legends {

std::optional<LegendFormat> LegendFormatOf(const std::filesystem::path& path) {
    // Compared in the system's own units: a name need not convert to UTF-16.
    using Unit = std::filesystem::path::value_type;
    std::filesystem::path::string_type extension = path.extension().native();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](Unit unit) { return unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit - 'A' + 'a') : unit; });
    const auto is = [&](std::string_view ascii) {
        return std::equal(extension.begin(), extension.end(), ascii.begin(), ascii.end());
    };
    if (is(".svg")) return LegendFormat::Svg;
    if (is(".pdf")) return LegendFormat::Pdf;
    return std::nullopt;
}

LegendWriteStatus WriteLegendSheet(const LegendSheet& sheet, LegendFormat format, const std::filesystem::path& path,
                                   std::error_code& error) {
    std::vector<std::uint8_t> bytes;
    if (format == LegendFormat::Pdf) {
        if (!PdfOutputAvailable()) return LegendWriteStatus::PdfUnavailable;
        bytes = LegendSheetPdf(sheet);
        // Empty bytes mean that drawing failed; returning here leaves both the target file and
        // `error` untouched.
        if (bytes.empty()) return LegendWriteStatus::DrawingFailed;
    } else {
        const std::string svg = LegendSheetSvg(sheet);
        bytes.assign(svg.begin(), svg.end());
    }
    return WriteFileAtomically(path, bytes, error) ? LegendWriteStatus::Written : LegendWriteStatus::CannotWrite;
}

std::u16string TodayForHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // Room for the ten characters of a date and the terminating null.
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return FromUtf8(text);
}

}  // namespace korvel::legends
