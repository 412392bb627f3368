/*
 * Draws the rulers along the top and left of a view and turns left-button drags on them into new
 * logical positions for the edges and indent of a text frame. Everything is painted into an
 * off-screen image, m_face, from which the child widget copies what it must show. The markers hold
 * logical positions, and the host's page mapping turns them into pixels whenever the bar is drawn
 * or hit. A press picks a marker, each move sends the host a proposed value, and the release tells
 * the host before the marker is let go. The mouse handlers leave the positions alone:
 * MoveCurrentMarker sets them, and Refresh then redraws.
 */
#include "shell/Ruler.h"

#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "model/RectObList.h"
#include "platform/DC.h"
#include "platform/GdiObjects.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/QtDC.h"
#include "shell/ViewControlWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int T = CRuler::Thickness;
constexpr std::uint32_t kClear = 0; // a glyph pixel that shows what lies under it

// True only while OnLButtonUp reports to the host. It is one flag for every ruler, so ClearMarkers
// does nothing on either ruler during a release on one of them.
bool g_releasing = false;

// The ruler's child window: its face copied to the screen, the left button handed over.
class RulerWidget final : public QWidget {
public:
    // The widget paints every pixel it is asked for from the face, so Qt need not erase it first,
    // which would flicker. Refusing the focus keeps a click on the ruler from taking the keyboard
    // away from the view.
    RulerWidget(CRuler* owner, QWidget* parent) : QWidget(parent), ruler(owner) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // Set to null by the ruler's destructor. Each handler tests it, because an event can still
    // arrive when the ruler is gone.
    CRuler* ruler;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (ruler)
            ruler->OnPaintEvent(event->region());
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (ruler && event->button() == Qt::LeftButton)
            ruler->OnLButtonDown(At(*event));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A move event carries no button of its own in Qt, so the buttons held down are tested
        // here, unlike in the press and release handlers.
        if (ruler)
            ruler->OnMouseMove((event->buttons() & Qt::LeftButton) != 0, At(*event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (ruler && event->button() == Qt::LeftButton)
            ruler->OnLButtonUp(At(*event));
    }

private:
    // While the mouse is grabbed the position can lie far outside the widget or be negative, so it
    // is saturated and does not wrap around.
    static POINT At(const QMouseEvent& event) {
        const QPoint at = event.position().toPoint();
        return {SaturateToShort(at.x()), SaturateToShort(at.y())};
    }
};

COLORREF Colour(int index) {
    return GetSysColor(index);
}

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// The alpha byte is always 0xff, so even black gives 0xff000000 and cannot be mistaken for kClear
// in the glyph.
std::uint32_t Pixel(COLORREF colour) {
    return 0xff000000u | (std::uint32_t{GetRValue(colour)} << 16) |
           (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

// An empty rectangle adds nothing. Joining {0,0,0,0}, which GetBandRect gives for a missing bar,
// with {50,5,90,15} gives the second one and not an area stretched to the origin.
RECT Union(const RECT& a, const RECT& b) {
    if (a.right <= a.left || a.bottom <= a.top)
        return b;
    if (b.right <= b.left || b.bottom <= b.top)
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// Markers can stand in crossed order, and std::clamp is undefined when its lower bound exceeds the
// upper, so the bounds are swapped in that case.
std::int32_t ClampTo(std::int64_t value, std::int32_t lower, std::int32_t upper) {
    if (lower > upper)
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, upper, lower));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, lower, upper));
}

// Adds in 64 bits and saturates to plus or minus 0x7fffffff. Callers that subtract widen the
// operand before negating it, since negating the lowest 32-bit value would overflow.
std::int32_t Sum32(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, -0x7fffffff, 0x7fffffff));
}

} // namespace

// The rectangle excludes its right and bottom, so the border runs on right - 1 and bottom - 1 and
// the fill stops short of it. An empty rectangle draws nothing.
void DrawFrame3D(CDC& dc, const RECT& rect, BOOL raised) {
    const int right = rect.right - 1;
    const int bottom = rect.bottom - 1;
    if (right < rect.left || bottom < rect.top)
        return;
    CBrush face(Colour(COLOR_BTNFACE));
    dc.FillRect(RECT{rect.left, rect.top, SaturateToShort(right), SaturateToShort(bottom)}, face);
    CPen shadow(PS_SOLID, 1, Colour(COLOR_BTNSHADOW));
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = dc.SelectObject(raised ? &white : &shadow);
    dc.MoveTo(rect.left, bottom);
    dc.LineTo(rect.left, rect.top);
    dc.LineTo(right, rect.top);
    dc.SelectObject(raised ? &shadow : &white);
    dc.MoveTo(rect.left, bottom);
    dc.LineTo(right, bottom);
    // LineTo leaves out its end point, so the line goes on to one above the top to colour the top
    // right pixel.
    dc.LineTo(right, rect.top - 1);
    // The pens are locals, so the old pen must be selected again before they are destroyed.
    dc.SelectObject(old);
}

// --- The indent marker -----------------------------------------------------------------------

CIndentMarker::CIndentMarker() : m_glyph(9, 9, kClear), m_saveUnder(9, 9) {
    // A raised pentagon pointing down: white on the upper left, shadow on the lower right.
    const std::uint32_t face = Pixel(Colour(COLOR_BTNFACE));
    const std::uint32_t white = Pixel(RGB(255, 255, 255));
    const std::uint32_t shadow = Pixel(Colour(COLOR_BTNSHADOW));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            // Rows 0 to 4 are the full 9 pixels wide, then each row loses one on either side: row
            // 5 keeps x 1 to 7 and row 8 only x 4. Skipped pixels stay kClear.
            if (y > 4 && std::abs(x - 4) > 8 - y)
                continue;
            std::uint32_t colour = face;
            if (y == 0 || (x == 0 && y <= 4) || (y >= 4 && x == y - 4))
                colour = white;
            // Tested after the white edge, so shadow wins where both apply: at the top right
            // corner (8, 0) and at the tip (4, 8).
            if ((x == 8 && y <= 4) || (y >= 4 && x == 12 - y))
                colour = shadow;
            m_glyph.pixels[static_cast<std::size_t>(y * 9 + x)] = colour;
        }
    // DrawWithSaveUnder copies this into m_saved, without which RestoreUnder would never put the
    // pixels back.
    m_bitmapsExist = true;
}

// Lays the glyph over a copy of the saved pixels and draws the whole block at once, so its clear
// corners show the face. m_saveUnder must already hold the pixels at this place.
void CIndentMarker::DrawGlyph(CDC& dc, POINT at) {
    CDeviceBitmap shown = m_saveUnder;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i)
        if (m_glyph.pixels[i] != kClear)
            shown.pixels[i] = m_glyph.pixels[i];
    dc.DrawBitmap(shown, at.x, at.y);
}

// Reads what lies under the glyph from the face image and not from the device context. The
// previous glyph must be off the face by then, or it would be saved as background. Where the glyph
// hangs over the edge of the face, the scroll bar colour stands in for the pixels that do not
// exist.
void CIndentMarker::DrawWithSaveUnder(CDC& dc, const QImage& face, POINT at) {
    const QColor background = QColor::fromRgb(Pixel(Colour(COLOR_SCROLLBAR)));
    for (int y = 0; y < m_glyphHeight; ++y)
        for (int x = 0; x < m_glyphWidth; ++x) {
            const QPoint pixel(at.x + x, at.y + y);
            m_saveUnder.pixels[static_cast<std::size_t>(y * m_glyphWidth + x)] =
                face.valid(pixel) ? face.pixel(pixel) : background.rgb();
        }
    m_glyphRect = {at.x, at.y, SaturateToShort(at.x + m_glyphWidth),
                   SaturateToShort(at.y + m_glyphHeight)};
    m_saved = m_bitmapsExist;
    DrawGlyph(dc, at);
}

// Works once per drawing: clearing m_saved keeps a second call from stamping old pixels over a
// face painted since.
void CIndentMarker::RestoreUnder(CDC& dc) {
    if (!m_saved)
        return;
    dc.DrawBitmap(m_saveUnder, m_glyphRect.left, m_glyphRect.top);
    m_saved = false;
}

// --- The ruler -------------------------------------------------------------------------------

CRuler::CRuler() = default;

CRuler::~CRuler() {
    if (auto* widget = dynamic_cast<RulerWidget*>(m_widget.data())) {
        // The link is cut before the widget is deleted, so an event delivered in between does not
        // reach a half-destroyed ruler.
        widget->ruler = nullptr;
        DeleteControlWidget(*widget, false);
    }
}

bool CRuler::IsReleasing() {
    return g_releasing;
}

// Without a parent widget the ruler takes no room (both sizes 0) and the call fails. A repeated
// call keeps the existing widget and only places it again.
BOOL CRuler::Create(CRulerHost& host) {
    m_host = &host;
    QWidget* parent = host.GetControlParent();
    if (!parent) {
        m_across = m_along = 0;
        return FALSE;
    }
    QWidget* widget = m_widget.data();
    if (!widget)
        m_widget = widget = new RulerWidget(this, parent);
    m_across = m_along = T;
    Reposition(host);
    widget->show();
    return TRUE;
}

void CRuler::Reposition(CRulerHost& host) {
    m_host = &host;
    QWidget* widget = m_widget.data();
    if (!widget)
        return;
    MoveControlWidget(*widget, PlaceIn(host.GetDrawArea()));
    // At least 1 by 1, so that the face is never a null image, which could not be painted on.
    const QSize size = widget->size().expandedTo(QSize(1, 1));
    if (m_face.size() != size) {
        m_face = QImage(size, QImage::Format_RGB32);
        m_face.fill(QColor::fromRgb(Pixel(Colour(COLOR_SCROLLBAR))));
        // The pixels saved under the glyph belong to the old image; restoring them would stamp
        // them onto the new one.
        m_indent.ForgetSaved();
    }
    // Everything is repainted even at an unchanged size, because the host's draw area may have
    // moved under the markers.
    Invalidate(ClientRect());
    UpdateNow();
}

RECT CRuler::ClientRect() const {
    return {0, 0, SaturateToShort(m_face.width()), SaturateToShort(m_face.height())};
}

int CRuler::ScrollBarWidth() const {
    return GetSystemMetrics(SM_CXVSCROLL);
}

// Pending areas are painted first, so the caller never gets an outdated image.
const QImage& CRuler::GetFace() {
    UpdateNow();
    return m_face;
}

// Only collects the area, cut to the face; nothing is painted until UpdateNow. Empty rectangles,
// such as that of a missing bar, are ignored.
void CRuler::Invalidate(const RECT& rect) {
    if (rect.right > rect.left && rect.bottom > rect.top)
        m_invalid += ToQRect(rect) & QRect(QPoint(0, 0), m_face.size());
}

// Paints the region into the face and returns what has to be copied to the screen. That can be
// more than the region, as the glyph's old and new places are added. Without a page area nothing
// is painted.
QRegion CRuler::Render(CQtDC& dc, const QRegion& region) {
    QRegion touched = region;
    if (!PageArea())
        return touched;
    // The glyph comes off first and goes on again last, so that what it saves is the face as
    // now painted.
    if (m_indent.IsDrawn())
        touched += ToQRect(m_indent.GlyphRect());
    // Done before the clip is set, since the glyph may reach outside the region and would then be
    // restored only in part.
    m_indent.RestoreUnder(dc);
    dc.SetClipRegion(region);
    DrawBackground(dc);
    DrawBand(dc);
    dc.ClearClipRegion();
    // TrackDrag switches this off to put the glyph on itself after the strip is painted.
    if (m_indent.m_drawingEnabled) {
        DrawIndentMarker(dc);
        if (m_indent.IsDrawn())
            touched += ToQRect(m_indent.GlyphRect());
    }
    return touched;
}

void CRuler::UpdateNow() {
    if (m_invalid.isEmpty() || m_face.isNull())
        return;
    const QRegion region = m_invalid;
    // Emptied before painting, so that an area invalidated meanwhile is kept for the next call.
    m_invalid = QRegion();
    QRegion copied;
    {
        CQtDC dc(m_face);
        copied = Render(dc, region);
    }
    if (QWidget* widget = m_widget.data(); widget && widget->isVisible())
        widget->update(copied);
}

void CRuler::OnPaintEvent(const QRegion& region) {
    // This may call update() from inside the paint event, which queues one more paint. That one
    // finds m_invalid empty, so the chain ends there.
    UpdateNow();
    QWidget* widget = m_widget.data();
    if (!widget)
        return;
    QPainter painter(widget);
    for (const QRect& rect : region)
        painter.drawImage(rect, m_face, rect);
}

// Gives the two edges in the view's pixels; PlaceMarkerPoints then moves them onto the ruler. The
// caller must have checked PageArea. A coordinate that cannot be mapped (NoValue16) takes the
// matching side of the draw area, so a bar that is partly out of view is drawn up to that side.
void CRuler::EdgeDevicePoints(POINT& first, POINT& second) const {
    const CCoordMapper* area = PageArea();
    const RECT client = m_host ? m_host->GetDrawArea() : RECT{};
    const auto map = [&](LPoint point, bool lowEnd) {
        POINT device = area->LogToDevPoint(point);
        if (device.x == NoValue16)
            device.x = lowEnd ? client.left : client.right;
        if (device.y == NoValue16)
            device.y = lowEnd ? client.top : client.bottom;
        return device;
    };
    // The horizontal ruler's first edge is the left one, the vertical ruler's the bottom one.
    const bool horizontal = GetOrientation() == 1;
    first = map(m_first.m_position, horizontal);
    second = map(m_second.m_position, !horizontal);
}

void CRuler::DrawBand(CDC& dc) {
    RECT bar;
    // Also sets m_collapsed, which decides below between one middle line and two grooves.
    GetBandRect(2, bar);
    if (bar.right <= bar.left || bar.bottom <= bar.top)
        return;
    const bool horizontal = GetOrientation() == 1;
    // The bar stays out of the ruler's corner.
    const RECT client = ClientRect();
    const RECT clip = horizontal
                          ? RECT{static_cast<std::int16_t>(T + 1), client.top,
                                 SaturateToShort(client.right - ScrollBarWidth()), client.bottom}
                          : RECT{client.left, 2, client.right, client.bottom};
    QRegion inside(ToQRect(clip));
    // The clip calls belong to CQtDC, so the context passed in must be one, as it is from Render.
    auto& qdc = static_cast<CQtDC&>(dc);
    qdc.SetClipRegion(inside);
    // The raised frame is a pixel short of the bar across the ruler.
    const RECT frame =
        horizontal
            ? RECT{bar.left, bar.top, bar.right, SaturateToShort(bar.top + m_glyphHeight - 1)}
            : RECT{bar.left, bar.top, SaturateToShort(bar.left + m_glyphWidth - 1), bar.bottom};
    DrawFrame3D(dc, frame, TRUE);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen shadow(PS_SOLID, 1, Colour(COLOR_BTNSHADOW));
    CPen* old = dc.SelectObject(&white);
    if (horizontal) {
        const int top = frame.top + 1;
        const int bottom = frame.bottom - 2;
        if (m_collapsed) {
            Line(dc, (bar.left + bar.right) / 2, top, (bar.left + bar.right) / 2, bottom);
        } else {
            // The grooves mark where HitTest changes from an end to the whole bar. For a bar from
            // 100 to 200 with a glyph width of 9, the white lines are at 110 and 190, each with
            // its shadow one pixel to the left.
            for (const int x : {bar.left + m_glyphWidth + 1, bar.right - (m_glyphWidth + 1)}) {
                dc.SelectObject(&white);
                Line(dc, x, top, x, bottom);
                dc.SelectObject(&shadow);
                Line(dc, x - 1, top, x - 1, bottom);
            }
        }
    } else {
        const int left = frame.left + 1;
        const int right = frame.right - 2;
        if (m_collapsed) {
            Line(dc, left, (bar.top + bar.bottom) / 2, right, (bar.top + bar.bottom) / 2);
        } else {
            for (const int y : {bar.top + m_glyphHeight + 1, bar.bottom - (m_glyphHeight + 1)}) {
                dc.SelectObject(&white);
                Line(dc, left, y, right, y);
                dc.SelectObject(&shadow);
                Line(dc, left, y - 1, right, y - 1);
            }
        }
    }
    dc.SelectObject(old);
    qdc.ClearClipRegion();
}

// Redraws only what a drag changed. It relies on m_bandRect still holding the bar as it was before
// the move, which MoveCurrentMarker stores before it changes a position.
void CRuler::TrackDrag(CDC& dc) {
    if (!m_current)
        return;
    if (m_current == &m_indent) {
        // The glyph moves with its save-under.
        m_indent.RestoreUnder(dc);
        DrawIndentMarker(dc);
        return;
    }
    RECT now;
    GetBandRect(2, now);
    if (now == m_bandRect)
        return;
    // The old bar and what it uncovered repainted, the glyph taken off before and put on after.
    const QRegion strip = ToQRect(Union(m_bandRect, now)) & QRect(QPoint(0, 0), m_face.size());
    m_bandRect = now;
    // Keeps Render from drawing the glyph, which is then drawn once, below, over the finished
    // strip.
    m_indent.m_drawingEnabled = false;
    Render(static_cast<CQtDC&>(dc), strip);
    m_indent.m_drawingEnabled = true;
    DrawIndentMarker(dc);
}

// Turns a mouse step into a new marker position without moving the marker. Movement the text block
// does not allow yet stays in m_origin for the next step. If the block lets through only steps of
// 100, a move of 60 gives 0 and keeps 60; another 60 makes 120, so 100 is used and 20 is kept.
void CRuler::ComputeDragValue(CRulerMarker& marker, POINT now, POINT last, LPoint& value) {
    const CCoordMapper* area = PageArea();
    if (!area) {
        value = marker.m_position;
        return;
    }
    const LPoint newPoint = area->DevToLogPoint(ToView(now));
    const LPoint lastPoint = area->DevToLogPoint(ToView(last));
    std::int32_t d = Sum32(Along(newPoint), -std::int64_t{Along(lastPoint)});
    LPoint origin = marker.m_origin;
    SetAlong(origin, Sum32(Along(origin), d));
    CRectObList* block = m_host ? m_host->GetRulerTextBlock() : nullptr;
    if (block) {
        LSize allowed;
        block->SnapMoveOffset(allowed, LSize{origin.x, origin.y});
        // The right edge snaps by where the pointer is, with the page's right margin as the limit,
        // and not by accumulated movement.
        if (GetOrientation() == 1 && &marker == &m_second) {
            const std::int32_t right = Sum32(PageMetrics.width, -std::int64_t{PageMetrics.right});
            d = Sum32(block->SnapCoord(newPoint.x, right), -std::int64_t{marker.m_position.x});
        } else {
            d = Along(LPoint{allowed.cx, allowed.cy});
        }
    } else {
        d = Along(origin);
    }
    SetAlong(origin, Sum32(Along(origin), -std::int64_t{d}));
    marker.m_origin = origin;
    value = marker.m_position;
    const std::int64_t moved = std::int64_t{Along(marker.m_position)} + d;
    // Markers with a glyph are only saturated; the others are held between the limits that
    // UpdateLimits set.
    SetAlong(value,
             marker.HasGlyph() ? Sum32(moved, 0) : ClampTo(moved, marker.m_lower, marker.m_upper));
}

// Takes the frame to show. Kind 2 also stores the bar's length, even if no marker changes, since
// dragging the whole bar computes the far edge from it.
void CRuler::ShowBand(const LRect& frame, int kind, std::int32_t indent) {
    if (!m_widget || !PageArea())
        return;
    const bool horizontal = GetOrientation() == 1;
    if (kind == 2)
        m_bandExtent = horizontal ? Sum32(frame.right, -std::int64_t{frame.left})
                                  : Sum32(frame.bottom, -std::int64_t{frame.top});
    const LPoint first =
        horizontal ? LPoint{frame.left, frame.top} : LPoint{frame.right, frame.bottom};
    const LPoint second =
        horizontal ? LPoint{frame.right, frame.bottom} : LPoint{frame.left, frame.top};
    if (!MarksDiffer(first, second, indent))
        return;
    // Measured before the markers move, so that both the old and the new place of the bar are
    // repainted.
    RECT before;
    GetBandRect(2, before);
    m_first.m_position = first;
    m_second.m_position = second;
    m_indent.m_position = {indent, 0};
    // The distance from the left edge to the indent, or 0 when there is no indent.
    m_indentOffset = indent == CRulerMarker::Absent ? 0 : Sum32(indent, -std::int64_t{frame.left});
    UpdateLimits();
    RECT after;
    GetBandRect(2, after);
    Invalidate(before);
    Invalidate(after);
    UpdateNow();
}

// Ignored during a release, so that what the host does in response cannot remove the markers still
// in use.
void CRuler::ClearMarkers() {
    if (g_releasing)
        return;
    if (!m_face.isNull()) {
        CQtDC dc(m_face);
        DrawBackground(dc);
        // The background has just been painted over the glyph; restoring its saved pixels later
        // would bring a piece of the old bar back.
        m_indent.ForgetSaved();
    }
    for (CRulerMarker* marker :
         {static_cast<CRulerMarker*>(&m_indent), &m_marker2, &m_first, &m_second})
        marker->MakeAbsent();
    if (QWidget* widget = m_widget.data(); widget && widget->isVisible())
        widget->update();
}

// The numbers HitTest reports. 5, the whole bar, has no marker of its own and is handled in
// SelectMarker; any other number gives null.
CRulerMarker* CRuler::Marker(int number) {
    switch (number) {
    case 1:
        return &m_indent;
    case 2:
        return &m_marker2;
    case 3:
        return &m_first;
    case 4:
        return &m_second;
    default:
        return nullptr;
    }
}

void CRuler::SelectMarker(int number) {
    m_wholeBand = 0;
    if (number == 5) {
        m_wholeBand = 1;
        // The whole bar is carried by its left edge, or by its top edge on the vertical ruler.
        // MoveCurrentMarker derives the opposite edge from m_bandExtent.
        m_current = GetOrientation() == 1 ? &m_first : &m_second;
        return;
    }
    m_current = Marker(number);
}

// Moves the selected marker and whatever depends on it. With the edges at 1000 and 5000 and the
// indent at 1500, moving the left edge to 1200 takes the indent to 1700 and shrinks the extent to
// 3800. Moving the whole bar there also takes the right edge to 5200 and keeps the extent at 4000.
void CRuler::MoveCurrentMarker(LPoint point) {
    if (!m_current)
        return;
    // The bar before the move, which TrackDrag needs to erase it.
    GetBandRect(2, m_bandRect);
    const bool horizontal = GetOrientation() == 1;
    const std::int32_t before = Along(m_current->m_position);
    m_current->m_position = point;
    const std::int64_t offset = std::int64_t{Along(point)} - before;
    const auto carryIndent = [&] {
        if (m_indent.IsPresent())
            m_indent.m_position.x = Sum32(m_indent.m_position.x, offset);
    };
    if (m_wholeBand) {
        if (horizontal) {
            m_second.m_position.x = Sum32(m_first.m_position.x, m_bandExtent);
            carryIndent();
        } else {
            m_first.m_position.y = Sum32(m_second.m_position.y, m_bandExtent);
        }
    } else {
        if (horizontal && m_current == &m_first)
            carryIndent();
        m_bandExtent = horizontal
                           ? Sum32(m_second.m_position.x, -std::int64_t{m_first.m_position.x})
                           : Sum32(m_first.m_position.y, -std::int64_t{m_second.m_position.y});
        if (horizontal && m_indent.IsPresent())
            m_indentOffset = Sum32(m_indent.m_position.x, -std::int64_t{m_first.m_position.x});
    }
    UpdateLimits();
}

// During a drag only the moved parts are repainted in the face; otherwise all of it is.
void CRuler::Refresh() {
    QWidget* widget = m_widget.data();
    if (!widget)
        return;
    if (m_current) {
        CQtDC dc(m_face);
        TrackDrag(dc);
        if (widget->isVisible())
            widget->update();
        return;
    }
    Invalidate(ClientRect());
    UpdateNow();
}

// Bit 1 is the horizontal ruler, 2 an indent marker, 4 the indent or the first edge, 8 the whole
// bar. Dragging the whole horizontal bar gives 1 + 4 + 8 = 13, its right edge alone 1, and the
// whole vertical bar 8.
WORD CRuler::GetDragFlags() const {
    WORD flags = 0;
    if (GetOrientation() == 1)
        flags |= 1;
    if (m_current == &m_indent || m_current == &m_marker2)
        flags |= 2;
    if (m_current == &m_indent || m_current == &m_first)
        flags |= 4;
    if (m_wholeBand)
        flags |= 8;
    return flags;
}

void CRuler::ReleaseCurrentMarker() {
    m_current = nullptr;
    m_wholeBand = 0;
}

// Released only when this widget holds the grab, so that another widget's grab is left alone.
void CRuler::ReleaseCapture() {
    if (QWidget* widget = m_widget.data(); widget && QWidget::mouseGrabber() == widget)
        widget->releaseMouse();
}

// --- The mouse -------------------------------------------------------------------------------

void CRuler::OnLButtonDown(POINT point) {
    if (!m_host || !m_host->RulerMayTakeInput() || !PageArea())
        return;
    m_host->CancelPenTick();
    int marker = 0;
    if (!HitTest(point, marker))
        return;
    SelectMarker(marker);
    // Must follow SelectMarker, because the row or column it pins to depends on the current
    // marker.
    PinDragPoint(point);
    m_lastPoint = point;
    // With the grab, moves and the release still arrive when the pointer leaves the narrow ruler.
    if (QWidget* widget = m_widget.data(); widget && widget->isVisible())
        widget->grabMouse();
    GetBandRect(2, m_bandRect);
    m_host->RulerMarkerDown(GetOrientation(), marker);
    m_host->SendRulerOp(1, GetOrientation(), marker, LPoint{});
    // Movement left over from an earlier drag must not be added to this one.
    for (CRulerMarker* each :
         {static_cast<CRulerMarker*>(&m_indent), &m_marker2, &m_first, &m_second})
        each->m_origin = LPoint{};
}

// Proposes a value to the host and leaves the marker where it is. The operations sent are 1 for
// the press, 3 for a move and 2 for the release.
void CRuler::OnMouseMove(bool leftDown, POINT point) {
    if (!leftDown || !m_current || !m_host || !PageArea())
        return;
    PinDragPoint(point);
    GetBandRect(2, m_bandRect);
    LPoint value;
    ComputeDragValue(*m_current, point, m_lastPoint, value);
    // Stored only after the value is computed, which needs the previous point for its difference.
    m_lastPoint = point;
    m_host->RulerMarkerDrag(GetOrientation(), value);
    m_host->SendRulerOp(3, GetOrientation(), 0, value);
}

// The marker stays selected until the host has been told, since GetDragFlags and
// GetWholeBandResult answer from it. It is let go last.
void CRuler::OnLButtonUp(POINT) {
    if (!m_current || !m_host || !m_host->RulerMayTakeInput())
        return;
    g_releasing = true;
    m_host->RestartPenTick();
    m_host->RulerMarkerUp(GetOrientation());
    m_host->SendRulerOp(2, GetOrientation(), 0, LPoint{});
    g_releasing = false;
    ReleaseCapture();
    ReleaseCurrentMarker();
}

// --- The horizontal ruler --------------------------------------------------------------------

CHorzRuler::CHorzRuler() {
    // Along the bar the width is the length of each end zone; across it the height is the bar's
    // thickness. The vertical ruler swaps the two roles.
    m_glyphWidth = 9;
    m_glyphHeight = 10;
}

// Starts T to the left of the draw area, to cover the corner above the vertical ruler, and reaches
// over the scroll bar on the right.
RECT CHorzRuler::PlaceIn(const RECT& r) const {
    return {SaturateToShort(r.left - T), SaturateToShort(r.top - T),
            SaturateToShort(r.right + ScrollBarWidth()), r.top};
}

void CHorzRuler::DrawBackground(CDC& dc) {
    const RECT client = ClientRect();
    dc.FillRect(client, CBrush(Colour(COLOR_SCROLLBAR)));
    const int right = client.right - ScrollBarWidth();
    CPen shadow(PS_SOLID, 1, Colour(COLOR_BTNSHADOW));
    CPen* old = dc.SelectObject(&shadow);
    Line(dc, client.left + T, client.bottom - 1, right, client.bottom - 1);
    dc.SelectObject(old);
    DrawFrame3D(dc,
                RECT{static_cast<std::int16_t>(client.left + T),
                     static_cast<std::int16_t>(client.top + 6), SaturateToShort(right),
                     SaturateToShort(client.bottom - 6)},
                FALSE);
}

// Gives the glyph's top left corner, or false when the indent is absent or cannot be mapped. A
// centre at x 100 on row 6 with a 9 by 9 glyph gives (96, 2).
bool CHorzRuler::IndentGlyphAt(POINT& at) const {
    const CCoordMapper* area = PageArea();
    if (!area || !m_indent.IsPresent())
        return false;
    POINT centre = area->LogToDevPoint(m_indent.m_position);
    if (centre.x == NoValue16)
        return false;
    POINT unused = centre;
    PlaceMarkerPoints(1, centre, unused);
    at = {SaturateToShort(centre.x - m_indent.m_glyphWidth / 2),
          SaturateToShort(centre.y - m_indent.m_glyphHeight / 2)};
    return true;
}

void CHorzRuler::DrawIndentMarker(CDC& dc) {
    POINT at;
    if (IndentGlyphAt(at))
        m_indent.DrawWithSaveUnder(dc, m_face, at);
}

// Writes only the coordinates along this ruler; the top and bottom of both rectangles stay as the
// caller left them.
void CHorzRuler::GetMarkerValues(LRect& indentPair, LRect& edgePair) const {
    indentPair.left = m_indent.m_position.x;
    indentPair.right = m_marker2.m_position.x;
    edgePair.left = m_first.m_position.x;
    edgePair.right = m_second.m_position.x;
}

void CHorzRuler::PlaceMarkerPoints(int kind, POINT& first, POINT& second) const {
    first.y = kind == 1 ? 6 : 10;
    second.x = SaturateToShort(second.x - 1);
    second.y = 10;
}

// Gives an empty rectangle unless both edges are present. A bar shorter than two end zones is
// widened around its middle so that it can still be grabbed: edges at 100 and 110 give 96 to 114,
// with m_collapsed set.
void CHorzRuler::GetBandRect(int kind, RECT& rect) {
    rect = {};
    m_collapsed = 0;
    if (kind != 2 || !PageArea() || !m_first.IsPresent() || !m_second.IsPresent())
        return;
    POINT first;
    POINT second;
    EdgeDevicePoints(first, second);
    PlaceMarkerPoints(kind, first, second);
    int left = first.x;
    int right = second.x;
    if (right - left < 2 * m_glyphWidth) {
        m_collapsed = 1;
        const int middle = (left + right) / 2;
        left = middle - m_glyphWidth;
        right = middle + m_glyphWidth;
    }
    const int top = first.y - m_glyphHeight / 2;
    rect = {SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
            SaturateToShort(top + m_glyphHeight)};
}

BOOL CHorzRuler::HitTest(POINT point, int& marker) {
    POINT at;
    // The glyph is tested first because it overlaps the top of the bar and is drawn over it.
    if (IndentGlyphAt(at) && point.x >= at.x && point.x < at.x + m_indent.m_glyphWidth &&
        point.y >= at.y && point.y < at.y + m_indent.m_glyphHeight) {
        marker = 1;
        return TRUE;
    }
    RECT bar;
    GetBandRect(2, bar);
    if (point.x < bar.left || point.x >= bar.right || point.y < bar.top || point.y >= bar.bottom)
        return FALSE;
    // For a bar from 100 to 200, x up to 109 is the left edge, 110 to 190 the whole bar and the
    // rest the right edge. A collapsed bar from 96 to 114 has no middle zone: up to 105 is left,
    // then right.
    marker = point.x <= bar.left + m_glyphWidth ? 3 : point.x < bar.right - m_glyphWidth ? 5 : 4;
    return TRUE;
}

// Holds the drag on one row, so vertical wobble of the hand has no effect on the mapped point.
void CHorzRuler::PinDragPoint(POINT& point) const {
    point.y = (m_current == &m_indent || m_current == &m_marker2) ? 6 : 10;
}

// Neighbouring markers bound each other, so this must run after every change of position. An
// absent neighbour leaves that side open.
void CHorzRuler::UpdateLimits() {
    m_indent.m_upper = m_marker2.IsPresent() ? m_marker2.m_position.x : CRulerMarker::NoUpper;
    m_marker2.m_lower = m_indent.IsPresent() ? m_indent.m_position.x : CRulerMarker::NoLower;
    m_first.m_upper = m_second.IsPresent() ? m_second.m_position.x : CRulerMarker::NoUpper;
    m_second.m_lower = m_first.IsPresent() ? m_first.m_position.x : CRulerMarker::NoLower;
}

// Answers only while the whole bar is being dragged. The right side is the left edge plus the
// stored extent, so the width does not change.
BOOL CHorzRuler::GetWholeBandResult(LRect& out) const {
    if (!m_wholeBand || !m_current)
        return FALSE;
    out = LRect{};
    out.left = m_current->m_position.x;
    out.right = Sum32(out.left, m_current == &m_first ? m_bandExtent : m_indentOffset);
    return TRUE;
}

BOOL CHorzRuler::MarksDiffer(LPoint first, LPoint second, std::int32_t indent) const {
    return first.x != m_first.m_position.x || second.x != m_second.m_position.x ||
           indent != m_indent.m_position.x;
}

// --- The vertical ruler ----------------------------------------------------------------------

CVertRuler::CVertRuler() {
    m_glyphWidth = 12;
    m_glyphHeight = 9;
}

// Begins one row above the draw area, closing the corner under the horizontal ruler.
RECT CVertRuler::PlaceIn(const RECT& r) const {
    return {SaturateToShort(r.left - T), SaturateToShort(r.top - 1), r.left, r.bottom};
}

void CVertRuler::DrawBackground(CDC& dc) {
    const RECT client = ClientRect();
    dc.FillRect(client, CBrush(Colour(COLOR_SCROLLBAR)));
    CPen shadow(PS_SOLID, 1, Colour(COLOR_BTNSHADOW));
    CPen* old = dc.SelectObject(&shadow);
    Line(dc, client.right - 1, client.top, client.right - 1, client.bottom);
    dc.SelectObject(old);
    // The frame's bottom lies one row beyond the face, so the sunken channel runs off the lower
    // end without a closing line.
    DrawFrame3D(dc,
                RECT{static_cast<std::int16_t>(client.left + 6),
                     static_cast<std::int16_t>(client.top + 1), SaturateToShort(client.right - 6),
                     SaturateToShort(client.bottom + 1)},
                FALSE);
}

void CVertRuler::GetMarkerValues(LRect& indentPair, LRect& edgePair) const {
    indentPair.bottom = m_indent.m_position.y;
    indentPair.top = m_marker2.m_position.y;
    edgePair.bottom = m_first.m_position.y;
    edgePair.top = m_second.m_position.y;
}

// PlaceIn puts the widget one row above the draw area, so with a draw area starting at T, taking
// off T - 1 turns a view row into a ruler row. The top edge goes up one more.
void CVertRuler::PlaceMarkerPoints(int, POINT& first, POINT& second) const {
    first.x = 10;
    second.x = 10;
    first.y = SaturateToShort(first.y - (T - 1));
    second.y = SaturateToShort(second.y - T);
}

// As on the horizontal ruler, but the second marker is the top edge. Edges at 40 and 50 are
// widened around 45 to 36 and 54.
void CVertRuler::GetBandRect(int kind, RECT& rect) {
    rect = {};
    m_collapsed = 0;
    if (kind != 2 || !PageArea() || !m_first.IsPresent() || !m_second.IsPresent())
        return;
    POINT first;
    POINT second;
    EdgeDevicePoints(first, second);
    PlaceMarkerPoints(kind, first, second);
    int top = second.y;
    int bottom = first.y;
    if (bottom - top < 2 * m_glyphHeight) {
        m_collapsed = 1;
        const int middle = (top + bottom) / 2;
        top = middle - m_glyphHeight;
        bottom = middle + m_glyphHeight;
    }
    const int left = first.x - m_glyphWidth / 2;
    rect = {SaturateToShort(left), SaturateToShort(top), SaturateToShort(left + m_glyphWidth),
            SaturateToShort(bottom)};
}

BOOL CVertRuler::HitTest(POINT point, int& marker) {
    RECT bar;
    GetBandRect(2, bar);
    if (point.x < bar.left || point.x >= bar.right || point.y < bar.top || point.y >= bar.bottom)
        return FALSE;
    // From 40 to 140, y up to 49 is the top edge (4), 50 to 130 the whole bar and 131 on the
    // bottom edge (3).
    marker = point.y <= bar.top + m_glyphHeight ? 4 : point.y < bar.bottom - m_glyphHeight ? 5 : 3;
    return TRUE;
}

void CVertRuler::PinDragPoint(POINT& point) const {
    point.x = (m_current == &m_indent || m_current == &m_marker2) ? 6 : 14;
}

// The limits are mirrored from the horizontal ruler, as the first marker is here the bottom edge,
// with the larger coordinate.
void CVertRuler::UpdateLimits() {
    m_indent.m_lower = m_marker2.IsPresent() ? m_marker2.m_position.y : CRulerMarker::NoLower;
    m_marker2.m_upper = m_indent.IsPresent() ? m_indent.m_position.y : CRulerMarker::NoUpper;
    m_first.m_lower = m_second.IsPresent() ? m_second.m_position.y : CRulerMarker::NoLower;
    m_second.m_upper = m_first.IsPresent() ? m_first.m_position.y : CRulerMarker::NoUpper;
}

BOOL CVertRuler::GetWholeBandResult(LRect& out) const {
    if (!m_wholeBand || !m_current)
        return FALSE;
    out = LRect{};
    out.top = m_current->m_position.y;
    out.bottom = Sum32(out.top, m_bandExtent);
    return TRUE;
}

// The indent is not compared, so a change of indent alone does not repaint this ruler.
BOOL CVertRuler::MarksDiffer(LPoint first, LPoint second, std::int32_t) const {
    return first.y != m_first.m_position.y || second.y != m_second.m_position.y;
}
