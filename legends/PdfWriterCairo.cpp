#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>

#include "PdfWriter.h"
#include "TextUtf16.h"

namespace korvel::legends {

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so 297 mm become about 841.89 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Cairo may deliver the document in several pieces; closure is the vector given to the surface in
// LegendSheetPdf, which must outlive that surface.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(closure);
    bytes.insert(bytes.end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void SetGrey(cairo_t* context, double level) { cairo_set_source_rgb(context, level, level, level); }

// Draws the text squeezed or stretched to the width it was fitted to, as the
// SVG does, so the face fontconfig picks cannot make it spill.
void DrawText(cairo_t* context, const SheetText& text) {
    if (text.text.empty()) return;
    const std::string utf8 = ToUtf8(text.text);
    cairo_select_font_face(context, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           text.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, text.size);
    cairo_text_extents_t extents;
    cairo_text_extents(context, utf8.c_str(), &extents);
    const double drawn = extents.x_advance > 0 ? extents.x_advance : text.width;
    double left = text.x;
    if (text.anchor == TextAnchor::Middle) left -= text.width / 2;
    if (text.anchor == TextAnchor::End) left -= text.width;
    cairo_save(context);
    SetGrey(context, text.faint ? 0.43 : 0);
    cairo_translate(context, left, text.y);
    cairo_scale(context, text.width > 0 ? text.width / drawn : 1, 1);
    cairo_move_to(context, 0, 0);
    cairo_show_text(context, utf8.c_str());
    cairo_restore(context);
}

void DrawCap(cairo_t* context, const SheetCap& cap) {
    cairo_save(context);
    cairo_rectangle(context, cap.x, cap.y, cap.size, cap.size);
    SetGrey(context, 0.77);
    cairo_set_line_width(context, 0.1);
    cairo_stroke(context);
    cairo_restore(context);
    for (const SheetText& line : cap.lines) DrawText(context, line);
}

void DrawPage(cairo_t* context, const SheetPage& page) {
    for (const SheetText& text : page.texts) DrawText(context, text);
    SetGrey(context, 0.55);
    cairo_set_line_width(context, 0.12);
    for (const SheetLine& mark : page.cutMarks) {
        cairo_move_to(context, mark.x1, mark.y1);
        cairo_line_to(context, mark.x2, mark.y2);
    }
    cairo_stroke(context);
    for (const SheetCap& cap : page.caps) DrawCap(context, cap);
}

}  // namespace

bool PdfOutputAvailable() { return true; }

#if defined(__SANITIZE_ADDRESS__)
// cairo's fonts come through fontconfig, which keeps its caches for the life
// of the process by design; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

std::vector<std::uint8_t> LegendSheetPdf(const LegendSheet& sheet) {
    std::vector<std::uint8_t> bytes;
    {
        // The inner block destroys context and surface before bytes is returned, since closing the
        // surface can still write to it.
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_pdf_surface_create_for_stream(
            AppendBytes, &bytes, sheet.width * kPointsPerMm, sheet.height * kPointsPerMm));
        std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
        cairo_scale(context.get(), kPointsPerMm, kPointsPerMm);
        for (const SheetPage& page : sheet.pages) {
            DrawPage(context.get(), page);
            cairo_show_page(context.get());
        }
        // Cairo keeps the first error of a context, so one check after the last page covers the
        // drawing before it.
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) return {};
        // Finishing writes the rest of the document, so the surface status counts only after it.
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {};
    }
    return bytes;
}

}  // namespace korvel::legends
