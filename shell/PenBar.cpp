/*
 * Draws a bar of colour swatches above rows of pen widths, and turns clicks on them into pen
 * changes for the host. Painting and hit testing share the same rectangle functions, so what is
 * drawn is what can be hit. The current pen reaches the bar through SetState or a click; only a
 * click is reported to the host.
 */
#include "shell/PenBar.h"

#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/QtDC.h"
#include "shell/VornApp.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace {

RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
                SaturateToShort(bottom)};
}

// Right and bottom are outside, so a point on the border of two touching width rows belongs to the
// lower one alone.
bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

void DrawLine(CDC& dc, int fromX, int fromY, int toX, int toY) {
    dc.MoveTo(fromX, fromY);
    dc.LineTo(toX, toY);
}

// A one-pixel edge inside rect: topLeft along the top and the left, bottomRight along the
// bottom and the right (and in the two corners they share).
void DrawEdge(CDC& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
    // Both pens live until the function ends, so the previous pen is selected again before either
    // is destroyed.
    CPen first(PS_SOLID, 1, topLeft);
    CPen* previous = dc.SelectObject(&first);
    DrawLine(dc, rect.left, rect.top, rect.right, rect.top);
    DrawLine(dc, rect.left, rect.top, rect.left, rect.bottom);
    CPen second(PS_SOLID, 1, bottomRight);
    dc.SelectObject(&second);
    DrawLine(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
    DrawLine(dc, rect.right - 1, rect.top, rect.right - 1, rect.bottom);
    dc.SelectObject(previous);
}

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

} // namespace

CPenBar::CPenBar(Host host, QWidget* parent) : QWidget(parent), m_host(std::move(host)) {
    setObjectName(QStringLiteral("penBar"));
    // Dialog units: a quarter of the dialog font's average character width.
    setFixedWidth(kPenBarWidthUnits * QFontMetrics(font()).averageCharWidth() / 4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize CPenBar::sizeHint() const {
    return QSize(width(), LayoutWidthArea().bottom);
}

// A width of -1 keeps the current one. The host isn't called, so it can pass its state in without
// getting it back as a change.
void CPenBar::SetState(int width, COLORREF color) {
    bool changed = false;
    if (width != -1 && width != m_width) {
        m_width = static_cast<std::int16_t>(width);
        changed = true;
    }
    if (color != m_color) {
        m_color = color;
        changed = true;
    }
    if (changed)
        update();
}

// Half the bar less its two borders, as the swatches stand in two columns: width 60 and a border
// of 1 give 29.
int CPenBar::SwatchSize() const {
    return (width() - 2 * GetSystemMetrics(SM_CXBORDER)) / 2;
}

// Swatches run left to right, then down, each inset by two pixels. With size 29, index 5 is column
// 1, row 2: the rectangle 31, 60, 56, 85.
RECT CPenBar::SwatchRect(int index) const {
    const int size = SwatchSize();
    const int left = index % 2 * size;
    const int top = index / 2 * size;
    return MakeRect(left + 2, top + 2, left + size - 2, top + size - 2);
}

// Starts below eight rows of swatches. The height holds eight rows from WidthRow, (m_spacing + 4)
// * 2 each, and one more m_spacing.
RECT CPenBar::LayoutWidthArea() const {
    const int top = 8 * SwatchSize() + m_spacing;
    return MakeRect(2 * m_margin, top, width() - 2 * m_margin, top + m_spacing * 17 + 64);
}

// penWidth counts from 1; with a spacing of 2 the rows are 12 high and width 3 starts 24 below the
// area's top.
RECT CPenBar::WidthRow(int penWidth) const {
    const RECT area = LayoutWidthArea();
    const int rowHeight = (m_spacing + 4) * 2;
    const int top = area.top + (penWidth - 1) * rowHeight;
    return MakeRect(area.left, top, area.right, top + rowHeight);
}

// -1 means no swatch; the gaps between swatches also give it.
int CPenBar::SwatchAt(POINT point) const {
    for (int index = 0; index < static_cast<int>(kPenBarColors.size()); ++index)
        if (Contains(SwatchRect(index), point))
            return index;
    return -1;
}

int CPenBar::WidthAt(POINT point) const {
    for (int penWidth = 1; penWidth <= kPenBarWidths; ++penWidth)
        if (Contains(WidthRow(penWidth), point))
            return penWidth;
    return 0;
}

void CPenBar::Paint(CDC& dc) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc.FillRect(MakeRect(0, 0, width(), height()), CBrush(face));
    // Recorded at the first paint that finds an app object, and not again by this bar.
    if (CVornApp* app = CVornApp::GetApp(); app && !m_recordedWidth) {
        app->m_penBarWidth = SaturateToShort(width() + 2 * GetSystemMetrics(SM_CXBORDER));
        m_recordedWidth = true;
    }
    for (int index = 0; index < static_cast<int>(kPenBarColors.size()); ++index) {
        const RECT swatch = SwatchRect(index);
        const COLORREF color = kPenBarColors[static_cast<std::size_t>(index)];
        // Swapping the edge colours makes the current colour look pressed in.
        if (color == m_color)
            DrawEdge(dc, swatch, kBlack, kWhite);
        else
            DrawEdge(dc, swatch, kWhite, kBlack);
        dc.FillRect(MakeRect(swatch.left + 1, swatch.top + 1, swatch.right - 1, swatch.bottom - 1),
                    CBrush(color));
    }

    m_widthArea = LayoutWidthArea();
    // A pen in the face colour would not show on the bar, so its samples are drawn in black.
    CPen sample(PS_SOLID, 1, m_color == face ? kBlack : m_color);
    CPen* previous = dc.SelectObject(&sample);
    for (int penWidth = 1; penWidth <= kPenBarWidths; ++penWidth) {
        const RECT row = WidthRow(penWidth);
        const int first = row.top + (m_spacing + 4) - penWidth / 2;
        for (int line = 0; line < penWidth; ++line)
            DrawLine(dc, row.left + 2 * m_margin, first + line, row.right - 2 * m_margin,
                     first + line);
    }
    dc.SelectObject(previous);
    // A width outside the offered range leaves every row unmarked.
    if (m_width >= 1 && m_width <= kPenBarWidths)
        DrawEdge(dc, WidthRow(m_width), kWhite, kBlack);
}

void CPenBar::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(width(), height(), QImage::Format_RGB32);
    {
        // The inner block ends the device context before the finished image is drawn on the
        // widget.
        CQtDC dc(image);
        Paint(dc);
    }
    QPainter(this).drawImage(0, 0, image);
}

// An event left accepted keeps the press with the bar, so that it also gets the release. Without
// the acceptsInput callback, input is refused.
void CPenBar::mousePressEvent(QMouseEvent* event) {
    if (!m_host.acceptsInput || !m_host.acceptsInput())
        event->ignore();
}

void CPenBar::mouseReleaseEvent(QMouseEvent* event) {
    // Asked again here, because the answer may have changed since the press.
    if (event->button() != Qt::LeftButton || !m_host.acceptsInput || !m_host.acceptsInput()) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    OnButtonUp(POINT{SaturateToShort(at.x()), SaturateToShort(at.y())});
}

// The bar's own state is set before the host is called, so a SetState with the same values from
// inside that call changes nothing. For a new colour the host gets -1 as the width.
void CPenBar::OnButtonUp(POINT point) {
    const int swatch = SwatchAt(point);
    if (swatch >= 0 && kPenBarColors[static_cast<std::size_t>(swatch)] != m_color) {
        m_color = kPenBarColors[static_cast<std::size_t>(swatch)];
        update();
        if (m_host.setActivePen)
            m_host.setActivePen(m_color, -1);
        return;
    }
    // A click on the current colour's swatch lands here too; 0 keeps it from being tested against
    // the width rows.
    const int penWidth = swatch >= 0 ? 0 : WidthAt(point);
    if (penWidth > 0 && penWidth != m_width) {
        m_width = static_cast<std::int16_t>(penWidth);
        update();
        if (m_host.setActivePen)
            m_host.setActivePen(m_color, penWidth);
    }
}
