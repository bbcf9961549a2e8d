#pragma once
// What `korvelctl apply` did, as text for a person and as one JSON object
// for a configuration-management engine (config/ApplyReport.schema.json).
#include <string>
#include <vector>

#include "Command.h"
#include "ConfigDiff.h"

namespace korvel::ctl {

// The step of an apply that failed; Usage is the command line itself.
enum class ApplyStep { None, Usage, File, Open, Read, Model, Write, Verify };

struct ApplyReport {
    bool check = false;     // --check: compare only
    bool changed = false;   // parts differed: written, or would be with --check
    bool verified = false;  // the written parts were read back and matched (not the language)
    // The device confirmed the file's key-name language. It cannot be read
    // back, so it is neither compared nor verified, and sending it is no change.
    bool languageSent = false;
    bool failed = false;
    ApplyStep step = ApplyStep::None;  // of the failure
    std::string message;               // the device's or the tool's words for it
    bool partialWrite = false;         // the device may hold a partly written part
    int modelId = 0;
    std::string modelName;
    std::string firmware;   // as the device reported it, formatted
    int comparedParts = 0;  // part masks (TransferPart bits)
    int differingParts = 0;
    int writtenParts = 0;
    int keyUnitsWritten = 0;                    // of the key table's 28 erase units (KeyUnits.h)
    std::vector<ConfigDifference> differences;  // in the words of korvelctl diff: device -> file
    int packets = 0;
    double seconds = 0;
    int exitCode = kExitOk;
};

std::string ApplyReportJson(const ApplyReport& report);
// The report of an apply that failed before it reached the device.
std::string ApplyFailureJson(ApplyStep step, std::string_view message, bool check);
void PrintApplyReport(const CommandContext& context, const ApplyReport& report);

}  // namespace korvel::ctl
