#pragma once
// Saving a legend sheet: the format follows the file's extension, the file is
// replaced atomically, and the header's date is today's in local time.
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "LegendSheet.h"

namespace korvel::legends {

enum class LegendFormat { Svg, Pdf };

// .svg or .pdf in any case; nothing for other names.
std::optional<LegendFormat> LegendFormatOf(const std::filesystem::path& path);

enum class LegendWriteStatus {
    Written,
    PdfUnavailable,  // this build draws no PDF
    DrawingFailed,   // the PDF library reported an error
    CannotWrite,     // see the error code; an existing file is unchanged
};

LegendWriteStatus WriteLegendSheet(const LegendSheet& sheet, LegendFormat format, const std::filesystem::path& path,
                                   std::error_code& error);

// "2026-12-15" for the header.
std::u16string TodayForHeader();

}  // namespace korvel::legends
