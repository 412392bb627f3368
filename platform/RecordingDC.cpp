/*
 * Turns the drawing hooks of a device context into lines of text appended to m_calls in the order
 * the hooks run. The formatters at the top give points, rectangles, colours, brushes and fonts one
 * spelling, so tests can compare lines as plain strings. DrawingCalls filters that log by the
 * leading word of each line, which ties its prefix list to the wording the hooks use. Device
 * queries are answered from m_caps and constants.
 */
#include "platform/RecordingDC.h"

#include <cstdio>

namespace {

std::string Point(POINT p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

std::string Rect(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string Color(COLORREF color) {
    // Seven characters and the terminator fill the buffer exactly. A COLORREF keeps red in its
    // lowest byte, so 0x000000ff comes out as "#ff0000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    return text;
}

std::string Brush(const LOGBRUSH& brush) {
    switch (brush.lbStyle) {
    case BS_NULL:
        return "hollow";
    case BS_HATCHED:
        return "hatch" + std::to_string(brush.lbHatch) + " " + Color(brush.lbColor);
    // lbPattern must not be null here. Only the size is written, so two 8x8 patterns with
    // different pixels give the same text.
    case BS_PATTERN:
        return "pattern " + std::to_string(brush.lbPattern->width) + "x" +
               std::to_string(brush.lbPattern->height);
    default:
        return "solid " + Color(brush.lbColor);
    }
}

// Tells state lines by their first word, so a new state hook needs its prefix added here or
// DrawingCalls will return its lines too. MoveTo and Surface lines are not listed and therefore
// count as drawing.
bool IsStateCall(const std::string& call) {
    for (const char* prefix : {"Pen ", "Brush ", "ROP2 ", "Background ", "Font ", "TextColor "})
        if (call.starts_with(prefix))
            return true;
    return false;
}

std::string DescribeLogFont(const LOGFONT& f) {
    // Holds just the numbers and the opening quote; the face name is appended as a string, so its
    // length is not bound by this buffer.
    char text[160];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,0x%02x,\"", f.lfHeight,
                  f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline,
                  f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,
                  f.lfPitchAndFamily);
    return text + std::string(f.FaceName()) + "\"";
}

} // namespace

std::vector<std::string> CRecordingDC::DrawingCalls() const {
    std::vector<std::string> drawing;
    for (const std::string& call : m_calls)
        if (!IsStateCall(call))
            drawing.push_back(call);
    return drawing;
}

void CRecordingDC::OnSelectPen(const LOGPEN& pen) {
    m_calls.push_back("Pen " + std::to_string(pen.lopnStyle) + " " + std::to_string(pen.lopnWidth) +
                      " " + Color(pen.lopnColor));
}

void CRecordingDC::OnSelectBrush(const LOGBRUSH& brush) {
    m_calls.push_back("Brush " + Brush(brush));
}

void CRecordingDC::OnSetROP2(int mode) {
    m_calls.push_back("ROP2 " + std::to_string(mode));
}

void CRecordingDC::OnSetBackground(int mode, COLORREF color) {
    // A mode other than OPAQUE is written as transparent, whatever its value.
    m_calls.push_back("Background " + std::string(mode == OPAQUE ? "opaque " : "transparent ") +
                      Color(color));
}

void CRecordingDC::OnMoveTo(POINT point) {
    m_calls.push_back("MoveTo " + Point(point));
}

// Ignores the start point, so lines from different starts to the same end are recorded alike.
void CRecordingDC::OnLine(POINT, POINT to) {
    m_calls.push_back("LineTo " + Point(to));
}

void CRecordingDC::OnPolyline(std::span<const POINT> points) {
    std::string call = "Polyline";
    for (POINT point : points)
        call += " " + Point(point);
    m_calls.push_back(std::move(call));
}

void CRecordingDC::OnRectangle(const RECT& rect) {
    m_calls.push_back("Rectangle " + Rect(rect));
}

void CRecordingDC::OnEllipse(const RECT& rect) {
    m_calls.push_back("Ellipse " + Rect(rect));
}

void CRecordingDC::OnFillRect(const RECT& rect, const LOGBRUSH& brush) {
    m_calls.push_back("FillRect " + Rect(rect) + " " + Brush(brush));
}

void CRecordingDC::OnFrameRect(const RECT& rect, const LOGBRUSH& brush) {
    m_calls.push_back("FrameRect " + Rect(rect) + " " + Brush(brush));
}

void CRecordingDC::OnSetPixel(POINT point, COLORREF color) {
    m_calls.push_back("SetPixel " + Point(point) + " " + Color(color));
}

void CRecordingDC::OnInvertRect(const RECT& rect) {
    m_calls.push_back("InvertRect " + Rect(rect));
}

void CRecordingDC::OnDrawFocusRect(const RECT& rect) {
    m_calls.push_back("DrawFocusRect " + Rect(rect));
}

void CRecordingDC::OnSelectFont(const CRealizedFont& font) {
    m_calls.push_back("Font " + DescribeLogFont(font.Requested()));
}

void CRecordingDC::OnSetTextColor(COLORREF color) {
    m_calls.push_back("TextColor " + Color(color));
}

void CRecordingDC::OnExtTextOut(const TextRun& run) {
    std::string call = "ExtTextOut " + Point(run.origin);
    // Without options the rectangle is left out of the line, even if the run carries one.
    if (run.options) {
        std::string flags;
        if (run.options & ETO_CLIPPED)
            flags += "clipped";
        if (run.options & ETO_OPAQUE)
            flags += flags.empty() ? "opaque" : ",opaque";
        call += " " + flags + " " + Rect(run.rect);
    }
    call += " \"" + std::string(run.text) + "\"";
    if (!run.advances.empty()) {
        call += " advances ";
        for (std::size_t i = 0; i < run.advances.size(); ++i)
            call += (i ? "," : "") + std::to_string(run.advances[i]);
    }
    m_calls.push_back(std::move(call));
}

std::unique_ptr<CDC> CRecordingDC::OnCreateMonochromeSurface(int width, int height) {
    // The surface copies the capabilities but starts a log of its own, so drawing on it adds
    // nothing to this context's calls. Ownership passes to the caller, and the log goes when the
    // surface is destroyed.
    auto surface = std::make_unique<CRecordingDC>(m_caps);
    surface->m_calls.push_back("Surface " + std::to_string(width) + "x" + std::to_string(height));
    return surface;
}

// Copies no pixels and does not name the source context, so blits from two surfaces with equal
// geometry and rop look the same in the log.
BOOL CRecordingDC::OnBitBlt(POINT to, SIZE size, CDC&, POINT from, DWORD rop) {
    char ropText[16];
    std::snprintf(ropText, sizeof ropText, "0x%08x", static_cast<unsigned>(rop));
    m_calls.push_back("BitBlt " + Point(to) + " " + std::to_string(size.cx) + "x" +
                      std::to_string(size.cy) + " from " + Point(from) + " rop " + ropText);
    return TRUE;
}

int CRecordingDC::DeviceCaps(int index) const {
    switch (index) {
    case TECHNOLOGY:
        return m_caps.printing ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES:
        return m_caps.width;
    case VERTRES:
        return m_caps.height;
    case HORZSIZE:
        // Millimetres from pixels: an inch is 25.4 mm, scaled by ten to stay in integers. 640
        // pixels at 96 per inch give 162560 / 960 = 169, the fraction being cut off. logPixels
        // must not be zero.
        return m_caps.width * 254 / (m_caps.logPixels * 10);
    case VERTSIZE:
        return m_caps.height * 254 / (m_caps.logPixels * 10);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_caps.logPixels;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

void CRecordingDC::OnDrawBitmap(const CDeviceBitmap& bitmap, POINT at) {
    m_calls.push_back("DrawBitmap " + std::to_string(bitmap.width) + "x" +
                      std::to_string(bitmap.height) + " at " + Point(at));
}

void CRecordingDC::OnStretchBitmap(const CDeviceBitmap& bitmap, const RECT& target) {
    m_calls.push_back("StretchBitmap " + std::to_string(bitmap.width) + "x" +
                      std::to_string(bitmap.height) + " into " + Rect(target));
}
