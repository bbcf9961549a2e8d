#include "ApplyReport.h"

#include "DeviceTransfer.h"
#include "EscapedText.h"
#include "JsonReports.h"
#include "KeyUnits.h"

namespace korvel::ctl {

namespace {

using Json = ReportJson;

// Indexed by part number, so the order must follow the part values and each part below
// TRANSFER_PART_COUNT needs a word.
constexpr const char* kPartWords[] = {"keyboard", "msr", "keylock"};

std::string_view StepWord(ApplyStep step) {
    switch (step) {
    case ApplyStep::Usage: return "usage";
    case ApplyStep::File: return "file";
    case ApplyStep::Open: return "open";
    case ApplyStep::Read: return "read";
    case ApplyStep::Model: return "model";
    case ApplyStep::Write: return "write";
    case ApplyStep::Verify: return "verify";
    case ApplyStep::None: break;
    }
    return "none";
}

// Bit n stands for the n-th word: mask 5 has bits 0 and 2 set and gives keyboard and keylock. An
// empty mask gives an empty array, not null.
Json PartList(int mask) {
    Json parts = Json::array();
    for (int part = PART_KEYBOARD; part < TRANSFER_PART_COUNT; ++part) {
        if (mask & (1 << part)) parts.push_back(kPartWords[part]);
    }
    return parts;
}

std::string PartWords(int mask) {
    std::string words;
    for (const auto& part : PartList(mask)) words += (words.empty() ? "" : ", ") + part.get<std::string>();
    return words;
}

}  // namespace

std::string ApplyReportJson(const ApplyReport& report) {
    Json json = ReportHead(kApplyReportSchemaVersion);
    json["changed"] = report.changed;
    json["check"] = report.check;
    json["failed"] = report.failed;
    json["verified"] = report.verified;
    json["languageSent"] = report.languageSent;
    json["model"] = {{"id", report.modelId}, {"name", report.modelName}};
    json["firmware"] = report.firmware;
    json["parts"] = PartList(report.comparedParts);
    json["partsDiffering"] = PartList(report.differingParts);
    json["partsWritten"] = PartList(report.writtenParts);
    json["keyUnitsWritten"] = report.keyUnitsWritten;
    Json lines = Json::array();
    Json changes = Json::array();
    for (const ConfigDifference& difference : report.differences) {
        lines.push_back(difference.Line());
        changes.push_back({{"place", difference.place}, {"device", difference.before}, {"file", difference.after}});
    }
    json["differences"] = lines;
    json["changes"] = changes;
    json["packets"] = report.packets;
    json["seconds"] = report.seconds;
    if (report.failed) {
        json["step"] = StepWord(report.step);
        // Escaped as on the error stream: it quotes the library and the device.
        json["message"] = EscapeControlCharacters(report.message);
        json["partialWrite"] = report.partialWrite;
    }
    return ReportText(json);
}

std::string ApplyFailureJson(ApplyStep step, std::string_view message, bool check) {
    ApplyReport report;
    report.check = check;
    report.failed = true;
    report.step = step;
    report.message = message;
    return ApplyReportJson(report);
}

void PrintApplyReport(const CommandContext& context, const ApplyReport& report) {
    if (report.failed) {
        context.err << "korvelctl: apply failed at the " << StepWord(report.step) << ": " << report.message << '\n';
        if (report.partialWrite) {
            context.err << "korvelctl: the device may hold a partial write; apply the file again to repair it\n";
        }
        return;
    }
    if (!report.changed) {
        context.out << "unchanged: the device holds " << PartWords(report.comparedParts) << " of the file\n";
    } else {
        for (const ConfigDifference& difference : report.differences) context.out << difference.Line() << '\n';
        if (report.check) {
            context.out << "would change: " << PartWords(report.differingParts) << '\n';
        } else {
            context.out << "changed: " << PartWords(report.writtenParts);
            if (report.keyUnitsWritten > 0) {
                context.out << " (keys in " << report.keyUnitsWritten << " of " << KEY_UNIT_COUNT << " key units)";
            }
            context.out << (report.verified ? " (verified)" : "") << '\n';
        }
    }
    if (report.languageSent) {
        context.out
            << "sent the key-name language: the device cannot report it, so it is neither compared nor verified\n";
    } else if (report.check && (report.comparedParts & (1 << PART_KEYBOARD))) {
        context.out << "the key-name language is not compared: the device cannot report it (apply sends it)\n";
    }
}

}  // namespace korvel::ctl
