#include "SvgWriter.h"

#include "DecimalText.h"
#include "TextUtf16.h"

namespace korvel::legends {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// Millimetres to a thousandth.
std::string Mm(double value) { return DecimalText(value, 3); }

// Judges single UTF-16 units. Surrogates pass, because the halves of a pair must both reach ToUtf8
// to become one character.
bool AllowedInXml(char16_t unit) {
    if (unit < 0x20) return unit == u'\t' || unit == u'\n' || unit == u'\r';
    return unit != 0xFFFE && unit != 0xFFFF;
}

const char* AnchorName(TextAnchor anchor) {
    switch (anchor) {
    case TextAnchor::Middle: return "middle";
    case TextAnchor::End: return "end";
    case TextAnchor::Start: break;
    }
    return "start";
}

void WriteText(std::string& svg, const SheetText& text) {
    std::string classes;
    if (text.bold) classes += " bold";
    if (text.faint) classes += " faint";
    svg += "<text";
    // The list starts with a blank, which substr drops: " bold faint" becomes "bold faint".
    if (!classes.empty()) svg += " class=\"" + classes.substr(1) + "\"";
    svg += " x=\"" + Mm(text.x) + "\" y=\"" + Mm(text.y) + "\" font-size=\"" + Mm(text.size) + "\" text-anchor=\"" +
           AnchorName(text.anchor) + "\"";
    // Every line is drawn in exactly the width it was fitted to, whatever
    // face the viewer substitutes.
    if (text.width > 0) svg += " textLength=\"" + Mm(text.width) + "\" lengthAdjust=\"spacingAndGlyphs\"";
    svg += ">" + EscapeXml(text.text) + "</text>\n";
}

// Layers and keylock positions are counted from 1 in the output, but key slots keep their index
// from 0: keylock index 2 on layer 0 gives data-layer 1 and data-keylock 3.
std::string CapAttributes(const SheetCap& cap) {
    std::string attributes = " data-layer=\"" + std::to_string(cap.layer + 1) + "\"";
    switch (cap.kind) {
    case SheetCapKind::Key: attributes += " data-slot=\"" + std::to_string(cap.index) + "\""; break;
    case SheetCapKind::Keylock: attributes += " data-keylock=\"" + std::to_string(cap.index + 1) + "\""; break;
    }
    attributes += " data-place=\"" + EscapeXml(cap.place) + "\"";
    if (cap.shortened) attributes += " data-shortened=\"true\"";
    return attributes;
}

void WriteCap(std::string& svg, const SheetCap& cap) {
    svg += "<g class=\"insert\"" + CapAttributes(cap) + ">\n";
    svg += "<rect class=\"cap\" x=\"" + Mm(cap.x) + "\" y=\"" + Mm(cap.y) + "\" width=\"" + Mm(cap.size) +
           "\" height=\"" + Mm(cap.size) + "\"/>\n";
    for (const SheetText& line : cap.lines) WriteText(svg, line);
    svg += "</g>\n";
}

void WritePage(std::string& svg, const SheetPage& page, int number, double top, double width, double height) {
    svg += "<g class=\"page\" data-page=\"" + std::to_string(number) + "\" data-layer=\"" +
           std::to_string(page.layer + 1) + "\" transform=\"translate(0 " + Mm(top) + ")\">\n";
    svg += "<rect class=\"paper\" x=\"0\" y=\"0\" width=\"" + Mm(width) + "\" height=\"" + Mm(height) + "\"/>\n";
    for (const SheetText& text : page.texts) WriteText(svg, text);
    // A page without cut marks gets no path element rather than one with empty data.
    if (!page.cutMarks.empty()) {
        svg += "<path class=\"cut-marks\" d=\"";
        for (const SheetLine& mark : page.cutMarks) {
            // Each mark is a subpath of its own, as in "M5 10L8 10", so no line joins one mark to
            // the next.
            svg += "M" + Mm(mark.x1) + " " + Mm(mark.y1) + "L" + Mm(mark.x2) + " " + Mm(mark.y2);
        }
        svg += "\"/>\n";
    }
    for (const SheetCap& cap : page.caps) WriteCap(svg, cap);
    svg += "</g>\n";
}

}  // namespace

std::string EscapeXml(std::u16string_view text) {
    std::u16string allowed;
    allowed.reserve(text.size());
    // One unit is replaced by one unit, so the length reserved above is exact.
    for (const char16_t unit : text) allowed += AllowedInXml(unit) ? unit : kReplacement;
    std::string escaped;
    // Comparing bytes works here because UTF-8 builds characters beyond ASCII from bytes of 0x80
    // and up, which cannot equal a markup character.
    for (const char c : ToUtf8(allowed)) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string LegendSheetSvg(const LegendSheet& sheet) {
    const double totalHeight = sheet.height * static_cast<double>(sheet.pages.size());
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Blanks are kept as the sheet laid them out: the fitted widths count them.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" xml:space=\"preserve\" width=\"" +
           Mm(sheet.width) + "mm\" height=\"" + Mm(totalHeight) + "mm\" viewBox=\"0 0 " + Mm(sheet.width) + " " +
           Mm(totalHeight) + "\">\n";
    svg +=
        "<style>\n"
        "text { font-family: Arial, Helvetica, 'Liberation Sans', sans-serif; fill: #000; }\n"
        "text.bold { font-weight: bold; }\n"
        "text.faint { fill: #6e6e6e; }\n"
        ".paper { fill: #fff; stroke: none; }\n"
        ".cap { fill: none; stroke: #c4c4c4; stroke-width: 0.1; }\n"
        ".cut-marks { fill: none; stroke: #8c8c8c; stroke-width: 0.12; }\n"
        "</style>\n";
    for (std::size_t n = 0; n < sheet.pages.size(); ++n) {
        WritePage(svg, sheet.pages[n], static_cast<int>(n) + 1, sheet.height * static_cast<double>(n), sheet.width,
                  sheet.height);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace korvel::legends
