#include "JsonReports.h"

#include "ToolVersion.h"

namespace korvel::ctl {

ReportJson ReportHead(int schemaVersion) {
    ReportJson report;
    report["schemaVersion"] = schemaVersion;
    report["tool"] = {{"name", kToolName}, {"version", ToolVersion()}};
    return report;
}

std::string ReportText(const ReportJson& report) {
    return report.dump(-1, ' ', false, ReportJson::error_handler_t::replace);
}

}  // namespace korvel::ctl
