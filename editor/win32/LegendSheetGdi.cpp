#include "LegendSheetGdi.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "WideText.h"

namespace korvel::editor {

namespace {

// The sheet's colours and strokes, as the SVG writer's style sheet has them.
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kFaintText = RGB(0x6e, 0x6e, 0x6e);
constexpr COLORREF kCapOutline = RGB(0xc4, 0xc4, 0xc4);
constexpr COLORREF kCutMark = RGB(0x8c, 0x8c, 0x8c);
constexpr double kCapOutlineMm = 0.1;
constexpr double kCutMarkMm = 0.12;
// The face the sheet's text widths are measured in (its widths are Helvetica's).
constexpr const wchar_t* kFace = L"Arial";

int Round(double value) { return static_cast<int>(std::lround(value)); }

class GdiObject {
public:
    explicit GdiObject(HGDIOBJ object) : object_(object) {}
    ~GdiObject() {
        if (object_ != nullptr) ::DeleteObject(object_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    HGDIOBJ Get() const { return object_; }

private:
    HGDIOBJ object_;
};

GdiObject Pen(COLORREF colour, double widthMm, const legends::DeviceMapping& mapping) {
    return GdiObject(::CreatePen(PS_SOLID, std::max(1, Round(mapping.Width(widthMm))), colour));
}

// The fonts of one page, by height, width and weight: a sheet uses a handful.
class Fonts {
public:
    HFONT Get(int height, int width, bool bold) {
        const auto key = std::tuple(height, width, bold);
        auto found = fonts_.find(key);
        if (found == fonts_.end()) {
            LOGFONTW font{};
            font.lfHeight = -height;  // the em, as the sheet's font sizes are
            font.lfWidth = width;
            font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
            font.lfCharSet = DEFAULT_CHARSET;
            font.lfOutPrecision = OUT_OUTLINE_PRECIS;
            font.lfQuality = ANTIALIASED_QUALITY;
            wcscpy_s(font.lfFaceName, kFace);
            found = fonts_.emplace(key, GdiObject(::CreateFontIndirectW(&font))).first;
        }
        return static_cast<HFONT>(found->second.Get());
    }

private:
    std::map<std::tuple<int, int, bool>, GdiObject> fonts_;
};

UINT Alignment(legends::TextAnchor anchor) {
    switch (anchor) {
    case legends::TextAnchor::Middle: return TA_CENTER;
    case legends::TextAnchor::End: return TA_RIGHT;
    case legends::TextAnchor::Start: break;
    }
    return TA_LEFT;
}

int TextWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The text in the sheet's size, and narrower where the printer's face runs
// wider than the width the sheet fitted it to, so that it stays on its insert.
void DrawSheetText(HDC dc, Fonts& fonts, const legends::SheetText& text, const legends::DeviceMapping& mapping) {
    const std::wstring line = ToWide(text.text);
    const int height = std::max(1, Round(mapping.Height(text.size)));
    ::SelectObject(dc, fonts.Get(height, 0, text.bold));
    const double allowed = mapping.Width(text.width);
    int measured = TextWidth(dc, line);
    // A font's width scales its glyphs only roughly; a second narrowing catches the rest.
    for (int attempt = 0; attempt < 2 && text.width > 0 && measured > allowed + 0.5; ++attempt) {
        TEXTMETRICW metrics{};
        ::GetTextMetricsW(dc, &metrics);
        const int narrower = std::max(1, static_cast<int>(metrics.tmAveCharWidth * allowed / measured));
        ::SelectObject(dc, fonts.Get(height, narrower, text.bold));
        measured = TextWidth(dc, line);
    }
    ::SetTextColor(dc, text.faint ? kFaintText : kText);
    ::SetTextAlign(dc, Alignment(text.anchor) | TA_BASELINE | TA_NOUPDATECP);
    ::TextOutW(dc, Round(mapping.X(text.x)), Round(mapping.Y(text.y)), line.c_str(), static_cast<int>(line.size()));
}

void DrawCapOutline(HDC dc, const legends::SheetCap& cap, const legends::DeviceMapping& mapping) {
    const int left = Round(mapping.X(cap.x));
    const int top = Round(mapping.Y(cap.y));
    const int right = Round(mapping.X(cap.x + cap.size));
    const int bottom = Round(mapping.Y(cap.y + cap.size));
    const POINT corners[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    ::Polyline(dc, corners, 5);
}

}  // namespace

void DrawLegendPage(HDC dc, const legends::SheetPage& page, const legends::DeviceMapping& mapping) {
    const int saved = ::SaveDC(dc);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetMapMode(dc, MM_TEXT);

    const GdiObject cutPen = Pen(kCutMark, kCutMarkMm, mapping);
    ::SelectObject(dc, cutPen.Get());
    for (const legends::SheetLine& mark : page.cutMarks) {
        ::MoveToEx(dc, Round(mapping.X(mark.x1)), Round(mapping.Y(mark.y1)), nullptr);
        ::LineTo(dc, Round(mapping.X(mark.x2)), Round(mapping.Y(mark.y2)));
    }
    const GdiObject capPen = Pen(kCapOutline, kCapOutlineMm, mapping);
    ::SelectObject(dc, capPen.Get());
    for (const legends::SheetCap& cap : page.caps) DrawCapOutline(dc, cap, mapping);

    Fonts fonts;
    for (const legends::SheetText& text : page.texts) DrawSheetText(dc, fonts, text, mapping);
    for (const legends::SheetCap& cap : page.caps) {
        for (const legends::SheetText& line : cap.lines) DrawSheetText(dc, fonts, line, mapping);
    }
    // Gives the pens and fonts back before they are deleted.
    ::RestoreDC(dc, saved);
}

}  // namespace korvel::editor
