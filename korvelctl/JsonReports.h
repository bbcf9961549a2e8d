#pragma once
// What every JSON report of korvelctl begins with, and how it is written.
// Each report kind has a schema (config/*Report.schema.json) whose
// schemaVersion the report carries. A report may gain optional fields
// without a new version; the version goes up when a field changes its
// meaning or type, or goes away.
#include <string>

#include <nlohmann/json.hpp>

namespace korvel::ctl {

using ReportJson = nlohmann::ordered_json;

inline constexpr int kApplyReportSchemaVersion = 1;
inline constexpr int kInfoReportSchemaVersion = 1;

// {"schemaVersion": version, "tool": {"name": "korvelctl", "version": "1.0.1.0"}}
ReportJson ReportHead(int schemaVersion);

// One line of JSON; a byte that is not UTF-8 (a device's or a file's text)
// becomes U+FFFD instead of stopping the output.
std::string ReportText(const ReportJson& report);

}  // namespace korvel::ctl
