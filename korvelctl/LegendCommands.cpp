// The key legend sheet command: the inserts for a configuration's keycaps.
#include <charconv>
#include <cmath>
#include <string>

#include "Command.h"
#include "ConfigArguments.h"
#include "LegendFile.h"
#include "PathText.h"
#include "PdfWriter.h"
#include "StandardStreams.h"
#include "SvgWriter.h"
#include "TextFiles.h"

namespace korvel::ctl {

namespace {

constexpr OptionRule kLayerOption{"--layer"};
constexpr OptionRule kPaperOption{"--paper"};
constexpr OptionRule kPitchOption{"--pitch-mm"};
constexpr OptionRule kInsertOption{"--insert-mm"};
constexpr OptionRule kNoFunctionsOption{"--no-functions", false, false};
// The format of -o -, or the one the file's extension names.
constexpr OptionRule kFormatOption{"--format"};

// The format of the output: --format, else the file's extension, else (for
// standard output) SVG; nothing, after printing why, when they disagree.
std::optional<legends::LegendFormat> OutputFormat(const CommandContext& context, const std::string& output) {
    const auto named = context.args.Value(kFormatOption.name);
    std::optional<legends::LegendFormat> format;
    if (named == "svg") {
        format = legends::LegendFormat::Svg;
    } else if (named == "pdf") {
        format = legends::LegendFormat::Pdf;
    } else if (named) {
        Fail(context, "legends: unknown format " + std::string(*named) + " (svg or pdf)");
        return std::nullopt;
    }
    if (IsStandardStream(output)) return format.value_or(legends::LegendFormat::Svg);
    const auto extension = legends::LegendFormatOf(PathFromArgument(output));
    if (!extension || (format && format != extension)) {
        Fail(context, "legends: the output file must end in " +
                          std::string(!format                                 ? ".svg or .pdf"
                                      : *format == legends::LegendFormat::Svg ? ".svg"
                                                                              : ".pdf") +
                          ": " + output);
        return std::nullopt;
    }
    return extension;
}

// The sheet on standard output; false after printing why.
bool PrintSheet(const CommandContext& context, const legends::LegendSheet& sheet, legends::LegendFormat format) {
    if (format == legends::LegendFormat::Svg) {
        context.out << legends::LegendSheetSvg(sheet);
        return true;
    }
    if (!legends::PdfOutputAvailable()) {
        Fail(context, "legends: this build writes no PDF; write SVG (--format svg) and print that");
        return false;
    }
    const std::vector<std::uint8_t> pdf = legends::LegendSheetPdf(sheet);
    if (pdf.empty()) {
        Fail(context, "legends: the PDF could not be drawn");
        return false;
    }
    context.out.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    return true;
}

// The whole text has to be consumed: "19.05" passes, while "19,05" stops at the comma and fails,
// since from_chars ignores the locale. It also accepts "inf" and "nan", which is why isfinite is
// needed.
bool ParseMillimetres(std::string_view text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// False (after printing why) when an option's value is not one the sheet takes.
bool ReadLegendOptions(const CommandContext& context, legends::LegendOptions& options) {
    // A missing option reads as "all", and "all" leaves options.layers untouched, so the default
    // of LegendOptions has to mean all layers. The paper below relies on its default being A4 in
    // the same way.
    const std::string_view layer = context.args.Value(kLayerOption.name).value_or("all");
    if (layer.size() == 1 && layer[0] >= '1' && layer[0] <= '4') {
        // Layers are counted from 0 inside: "3" becomes the single entry 2.
        options.layers = {layer[0] - '1'};
    } else if (layer != "all") {
        Fail(context, "legends: unknown layer " + std::string(layer) + " (1, 2, 3, 4 or all)");
        return false;
    }
    const std::string_view paper = context.args.Value(kPaperOption.name).value_or("A4");
    if (paper == "Letter") {
        options.paper = legends::Paper::Letter;
    } else if (paper != "A4") {
        Fail(context, "legends: unknown paper " + std::string(paper) + " (A4 or Letter)");
        return false;
    }
    // Each option is paired with the field it fills, so both share one check and one message. An
    // option that is not given leaves the field's default in place.
    for (const auto& [rule, value] : {std::pair{kPitchOption, &options.pitchMm}, {kInsertOption, &options.insertMm}}) {
        const auto text = context.args.Value(rule.name);
        if (text && !ParseMillimetres(*text, *value)) {
            Fail(context,
                 "legends: " + std::string(rule.name) + " takes millimetres, e.g. 19.05, not " + std::string(*text));
            return false;
        }
    }
    return true;
}

int RunLegends(const CommandContext& context) {
    legends::LegendOptions options;
    if (!ReadLegendOptions(context, options)) return kExitError;
    const std::string output(*context.args.Value(kOutputOption.name));
    const std::filesystem::path outputPath = PathFromArgument(output);
    const auto format = OutputFormat(context, output);
    if (!format) return kExitError;

    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return kExitError;
    const std::string& input = context.args.positional[0];
    LoadedImage loaded = LoadConfigurationImage(context, input, catalogue);
    if (!loaded.image) return loaded.exitCode;
    AddLabelFile(context, input, loaded);
    options.labels = std::move(loaded.labels);
    options.showFunctions = !context.args.Has(kNoFunctionsOption.name);

    options.fileName = PathText16(PathFromArgument(input).filename());
    options.date = legends::TodayForHeader();
    legends::LegendSheet sheet;
    const legends::LegendResult built = legends::BuildLegendSheet(*loaded.image, options, sheet);
    if (built.status != legends::LegendStatus::Ok) return Fail(context, "legends: " + built.message);

    if (IsStandardStream(output)) return PrintSheet(context, sheet, *format) ? kExitOk : kExitError;
    std::error_code error;
    switch (legends::WriteLegendSheet(sheet, *format, outputPath, error)) {
    case legends::LegendWriteStatus::Written: break;
    case legends::LegendWriteStatus::PdfUnavailable:
        return Fail(context, "legends: this build writes no PDF; write an .svg file and print that");
    case legends::LegendWriteStatus::DrawingFailed: return Fail(context, "legends: the PDF could not be drawn");
    case legends::LegendWriteStatus::CannotWrite:
        return Fail(context, "cannot write " + output + ": " + error.message());
    }
    int shortened = 0;
    for (const auto& page : sheet.pages) {
        for (const auto& cap : page.caps) shortened += cap.shortened ? 1 : 0;
    }
    context.out << output << ": " << sheet.pages.size() << (sheet.pages.size() == 1 ? " page" : " pages");
    if (shortened > 0) context.out << ", " << shortened << " shortened texts listed in full below the keys";
    context.out << '\n';
    return kExitOk;
}

constexpr OptionRule kLegendOptions[] = {kEditionOption, kOutputOption, kLayerOption,       kPaperOption,
                                         kPitchOption,   kInsertOption, kNoFunctionsOption, kFormatOption};

constexpr Command kLegendCommands[] = {
    {"legends",
     "legends <file> [--layer 1-4|all] [--paper A4|Letter] [--pitch-mm N] [--insert-mm N] [--no-functions] "
     "[--edition default|ORL|DUV] -o <out.svg|out.pdf> | -o - [--format svg|pdf]\n"
     "      (a key with a label, from <file>.labels.json, shows it large with its function small beneath;\n"
     "      --no-functions leaves the function off labelled keys)",
     1, kLegendOptions, RunLegends},
};

}  // namespace

// kCommandGroups calls this while static objects are being initialised. The array is constexpr and
// therefore exists before that, whatever the order of the files.
std::span<const Command> LegendCommands() { return kLegendCommands; }

}  // namespace korvel::ctl
