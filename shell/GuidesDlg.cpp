/*
 * Runs a modal dialog in which markers are dragged along their tracks to set lines over a drawn
 * word, and turns their places into results on OK. Render paints everything into the image
 * m_store, which paintEvent copies to the screen. A drag does not render again: it undoes and
 * redoes the guide lines and the marker's patch in place, which works only while the store, the
 * marker positions and m_lineShown agree. A timer cancels the dialog when it is left alone; a
 * press in the editable client area stops it, and a release that does not end the dialog restarts
 * it.
 */
#include "shell/GuidesDlg.h"

#include "model/Logos.h"
#include "model/RectObList.h"
#include "net/TimerWheel.h"
#include "platform/MessageBox.h"
#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/QtDC.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

IMPLEMENT_DYNCREATE(CGuidesTimerRelay, CTimerClient)

void CGuidesTimerRelay::OnTimer(UINT id, void*) {
    if (m_dialog)
        m_dialog->OnTimer(id);
}

namespace {

constexpr COLORREF kWindowText = RGB(0, 0, 0);
constexpr COLORREF kGreyText = RGB(128, 128, 128);

// RECT leaves out its right and bottom edges, while a QRect built from two points includes both.
// {0, 0, 10, 20} becomes (0, 0) to (9, 19), still 10 by 20.
QRect ToQRect(const RECT& rect) {
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

// A rectangle narrower than twice the inset comes out inverted, so the result needs a test before
// it is filled.
RECT Inset(const RECT& rect, int by) {
    return RECT{static_cast<std::int16_t>(rect.left + by), static_cast<std::int16_t>(rect.top + by),
                static_cast<std::int16_t>(rect.right - by),
                static_cast<std::int16_t>(rect.bottom - by)};
}

// A one-pixel 3-D frame inside rect: raised lit at the top and left, sunken at the bottom and
// right.
void Frame3D(CDC& dc, const RECT& rect, bool sunken) {
    if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2)
        return;
    const CBrush light(GetSysColor(COLOR_BTNHIGHLIGHT));
    const CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
    const CBrush& topLeft = sunken ? shadow : light;
    const CBrush& bottomRight = sunken ? light : shadow;
    const auto s = [](int v) { return static_cast<std::int16_t>(v); };
    dc.FillRect(RECT{rect.left, rect.top, rect.right, s(rect.top + 1)}, topLeft);
    dc.FillRect(RECT{rect.left, rect.top, s(rect.left + 1), rect.bottom}, topLeft);
    dc.FillRect(RECT{rect.left, s(rect.bottom - 1), rect.right, rect.bottom}, bottomRight);
    dc.FillRect(RECT{s(rect.right - 1), rect.top, rect.right, rect.bottom}, bottomRight);
}

// The patch of m_store that belongs to a marker, centred on its position. Since it follows the
// position, the old patch must be put back before the marker moves.
QRect ImageRect(const GuideMarker& marker) {
    return QRect(marker.position.x - kGuideImage / 2, marker.position.y - kGuideImage / 2,
                 kGuideImage, kGuideImage);
}

POINT ToPoint(const QPointF& point) {
    // Clamped before the cast, because converting a double outside the 16-bit range is undefined:
    // 40000.0 becomes 32767, and 12.7 is cut to 12.
    const auto clamp = [](double v) {
        return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    };
    return POINT{clamp(point.x()), clamp(point.y())};
}

} // namespace

CGuidesDlg::CGuidesDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(true);
    setMouseTracking(false);
    // Dialog units: a quarter of the average character width, an eighth of its height.
    const QFontMetrics metrics(font());
    resize(kGuidesDlgWidthUnits * metrics.averageCharWidth() / 4,
           kGuidesDlgHeightUnits * metrics.height() / 8);
    const SIZE minimum = GuidesMinimumClientSize(Font());
    setMinimumSize(minimum.cx, minimum.cy);
    m_relay = static_cast<CGuidesTimerRelay*>(RUNTIME_CLASS(CGuidesTimerRelay)->CreateObject());
    if (m_relay)
        m_relay->m_dialog = this;
}

CGuidesDlg::~CGuidesDlg() {
    delete m_relay; // its timers leave the wheel with it
}

GuidesFont CGuidesDlg::Font() const {
    const QFontMetrics metrics(font());
    return GuidesFont{metrics.height(), metrics.maxWidth()};
}

// --- The run -------------------------------------------------------------------------------------

int CGuidesDlg::DoModal() {
    OnInitDialog();
    exec();
    // exec() can also return without EndDialog, as when the window system closes the dialog; that
    // counts as cancelled.
    return m_ended ? m_endResult : IDCANCEL;
}

// Clears what an earlier run left behind. m_ended must be false before the timer is started, or
// StartGuidesTimer does nothing.
void CGuidesDlg::OnInitDialog() {
    m_pressedButton = 0;
    m_results = {};
    m_dragged = nullptr;
    m_dragPoint = {};
    m_ended = false;
    m_endResult = 0;
    StartGuidesTimer();
}

void CGuidesDlg::EndDialog(int result) {
    KillGuidesTimer();
    m_ended = true;
    m_endResult = result;
    done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void CGuidesDlg::StartGuidesTimer() {
    if (m_relay && !m_ended)
        CTimerWheel::Current().SetTimer(m_relay, kGuidesTimerId, kGuidesTimeoutMs, nullptr);
}

void CGuidesDlg::KillGuidesTimer() {
    if (m_relay)
        CTimerWheel::Current().KillTimer(m_relay, kGuidesTimerId, nullptr);
}

void CGuidesDlg::OnTimer(UINT id) {
    if (id != kGuidesTimerId)
        return;
    KillGuidesTimer();
    EndDialog(IDCANCEL);
}

// Works from the layout and mapper as the last Render and drag left them. Without a word the
// results stay as OnInitDialog cleared them; a word that is not a CLogos counts with a base line
// offset of 0.
void CGuidesDlg::ComputeResults() {
    if (!m_word)
        return;
    const auto* word = dynamic_cast<const CLogos*>(m_word);
    m_results =
        m_layout.Compute(m_mapper, m_word->GetBoundsRect(), word ? word->GetBaseLineOffset() : 0);
}

// --- Painting ------------------------------------------------------------------------------------

void CGuidesDlg::Render(bool fromWord) {
    const int width = std::max(this->width(), 1);
    const int height = std::max(this->height(), 1);
    if (m_store.width() != width || m_store.height() != height)
        m_store = QImage(width, height, QImage::Format_RGB32);
    const RECT client{0, 0, static_cast<std::int16_t>(std::min(width, 32767)),
                      static_cast<std::int16_t>(std::min(height, 32767))};
    m_layout.LayOut(client, Font(), m_word && m_word->CountChildren(0) > 1);
    {
        // The braces end this drawing context before DrawButton opens its own on the same image;
        // Qt allows an image one active painter at a time.
        CQtDC dc(m_store);
        dc.FillRect(client, CBrush(GetSysColor(COLOR_BTNFACE)));
        Frame3D(dc, client, false);
        Frame3D(dc, m_layout.drawing, true);
        for (const GuideMarker* marker : {&m_layout.baseLine, &m_layout.xHeight, &m_layout.cut})
            Frame3D(dc, marker->track, true);
    }
    DrawButton(m_layout.cancel, "Cancel", m_pressedButton == 2);
    DrawButton(m_layout.ok, "OK", m_pressedButton == 1);
    DrawLabels();
    {
        CQtDC dc(m_store);
        const RECT inside = Inset(m_layout.drawing, 1);
        if (inside.right > inside.left && inside.bottom > inside.top) {
            if (const CBrush* paper = GetSchemeBrush(m_colorScheme, kSchemePaper))
                dc.FillRect(inside, *paper);
        }
        // Set before the word is drawn. PlaceMarkers and ComputeResults are later given the same
        // mapper, so the markers and the results refer to the word as it is shown.
        m_mapper.SetDeviceRect(m_layout.drawing);
        if (m_wordCopy) {
            m_mapper.SetLogicalRect(GuidesDlgLayout::WordArea(m_wordCopy->GetBoundsRect()));
            m_wordCopy->Draw(&dc, &m_mapper);
        }
    }
    if (fromWord) {
        const auto* copy = dynamic_cast<const CLogos*>(m_wordCopy);
        m_layout.PlaceMarkers(m_mapper, m_wordCopy ? m_wordCopy->GetBoundsRect() : EmptyLRect,
                              copy ? copy->GetBaseLineOffset() : 0, copy ? copy->GetXHeight() : 0);
    } else {
        for (GuideMarker* marker : {&m_layout.baseLine, &m_layout.xHeight, &m_layout.cut})
            marker->CentreSquare();
    }
    // The lines go in before the markers, so the patch saved under each marker holds the
    // background with the lines already on it.
    DecideLines();
    ToggleGuideLines();
    DrawMarker(m_layout.baseLine, 0);
    DrawMarker(m_layout.xHeight, 1);
    if (m_layout.hasCut)
        DrawMarker(m_layout.cut, 2);
    update();
}

void CGuidesDlg::DrawButton(const RECT& rect, const char* text, bool sunken) {
    {
        CQtDC dc(m_store);
        dc.FillRect(rect, CBrush(GetSysColor(COLOR_BTNFACE)));
        Frame3D(dc, rect, sunken);
    }
    QPainter painter(&m_store);
    painter.setFont(font());
    painter.setPen(ToQColor(m_editable ? kWindowText : kGreyText));
    painter.drawText(ToQRect(rect).translated(sunken ? 1 : 0, sunken ? 1 : 0), Qt::AlignCenter,
                     QString::fromLatin1(text));
}

void CGuidesDlg::DrawLabels() {
    QPainter painter(&m_store);
    painter.setFont(font());
    painter.setPen(ToQColor(kWindowText));
    for (const GuideMarker* marker : {&m_layout.baseLine, &m_layout.xHeight}) {
        const QRect strip = ToQRect(marker->strip);
        if (strip.isEmpty())
            continue;
        // Turned by 90 degrees: the text reads upwards, centred in its strip.
        painter.save();
        painter.translate(strip.center());
        painter.rotate(-90);
        // In the turned coordinates the strip's width and height change places: a strip 12 wide
        // and 80 high takes its text in a box 80 by 12 around the origin.
        const QRect turned(-strip.height() / 2, -strip.width() / 2, strip.height(), strip.width());
        painter.drawText(turned, Qt::AlignCenter, QString::fromLatin1(marker->name));
        painter.restore();
    }
    if (m_layout.hasCut)
        painter.drawText(ToQRect(m_layout.cut.strip), Qt::AlignCenter,
                         QString::fromLatin1(m_layout.cut.name));
}

// The lines are drawn by inversion, so with the base line and the x-height at the same y the
// second would erase the first; it is left out then. This must not run between drawing the lines
// and taking them off, or ToggleGuideLines would invert a different set from the one in the store.
void CGuidesDlg::DecideLines() {
    m_lineShown[0] = true;
    m_lineShown[1] = m_layout.xHeight.position.y != m_layout.baseLine.position.y;
    m_lineShown[2] = m_layout.hasCut;
}

// Draws the lines or removes them, depending on whether they are there. With a black pen this mode
// gives NOT (pixel XOR 0), so 255 becomes 0 and a second pass at the same place makes it 255
// again. The pass that removes them therefore needs the same positions and flags as the one that
// drew them.
void CGuidesDlg::ToggleGuideLines() {
    const RECT& d = m_layout.drawing;
    CQtDC dc(m_store);
    CPen dotted(PS_DOT, 1, kWindowText);
    CPen* previous = dc.SelectObject(&dotted);
    const int previousMode = dc.SetROP2(R2_NOTXORPEN);
    const GuideMarker* horizontal[2] = {&m_layout.baseLine, &m_layout.xHeight};
    for (int i = 0; i < 2; ++i) {
        if (!m_lineShown[i])
            continue;
        dc.MoveTo(d.left + 12, horizontal[i]->position.y);
        dc.LineTo(d.right - 12, horizontal[i]->position.y);
    }
    if (m_lineShown[2]) {
        dc.MoveTo(m_layout.cut.position.x, d.top + 12);
        dc.LineTo(m_layout.cut.position.x, d.bottom - 12);
    }
    dc.SetROP2(previousMode);
    dc.SelectObject(previous);
}

void CGuidesDlg::SaveUnder(GuideMarker& marker, QImage& image) {
    image = m_store.copy(ImageRect(marker));
}

// Keeps two patches: the background under the marker, taken before it is drawn, and the finished
// marker, which a drag stamps at new places. The index picks the same slot in both arrays: 0 base
// line, 1 x-height, 2 cut.
void CGuidesDlg::DrawMarker(GuideMarker& marker, int index) {
    SaveUnder(marker, m_under[index]);
    {
        CQtDC dc(m_store);
        dc.FillRect(marker.square, CBrush(GetSysColor(COLOR_BTNFACE)));
        Frame3D(dc, marker.square, false);
    }
    m_image[index] = m_store.copy(ImageRect(marker));
}

// Moves by the difference between two clamped pointer places, so the marker keeps its distance to
// the pointer. Held at y = 103 with its position at 100 and pulled to 110, it goes to 107,
// provided the clamp leaves both points alone.
void CGuidesDlg::MoveDragged(POINT point) {
    GuideMarker& marker = *m_dragged;
    const POINT held = m_layout.Clamp(marker, point);
    if (held == m_dragPoint)
        return;
    const int index = &marker == &m_layout.baseLine ? 0 : &marker == &m_layout.xHeight ? 1 : 2;
    ToggleGuideLines(); // off
    QPainter painter(&m_store);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Put back while the position is still the old one, since ImageRect is computed from it.
    painter.drawImage(ImageRect(marker).topLeft(), m_under[index]);
    if (marker.MovesVertically())
        marker.position.y = static_cast<std::int16_t>(marker.position.y + held.y - m_dragPoint.y);
    else
        marker.position.x = static_cast<std::int16_t>(marker.position.x + held.x - m_dragPoint.x);
    marker.CentreSquare();
    // Ended here because ToggleGuideLines opens a context on the same image.
    painter.end();
    DecideLines();
    ToggleGuideLines(); // on again, at the new place
    SaveUnder(marker, m_under[index]);
    painter.begin(&m_store);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(ImageRect(marker).topLeft(), m_image[index]);
    painter.end();
    m_dragPoint = held;
    update();
}

void CGuidesDlg::paintEvent(QPaintEvent*) {
    if (m_store.size() != size())
        Render(true);
    QPainter painter(this);
    painter.drawImage(0, 0, m_store);
}

void CGuidesDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Render(true);
    update();
}

// --- Mouse and keys ------------------------------------------------------------------------------

void CGuidesDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const POINT point = ToPoint(event->position());
    const RECT client{0, 0, static_cast<std::int16_t>(width()),
                      static_cast<std::int16_t>(height())};
    Qt::Edges edges;
    switch (GuidesHitTest(point, client, m_layout)) {
    case GuidesFrameZone::Client:
        break;
    case GuidesFrameZone::Caption:
        if (QWindow* window = windowHandle())
            window->startSystemMove();
        return;
    case GuidesFrameZone::Left:
        edges = Qt::LeftEdge;
        break;
    case GuidesFrameZone::Right:
        edges = Qt::RightEdge;
        break;
    case GuidesFrameZone::Top:
        edges = Qt::TopEdge;
        break;
    case GuidesFrameZone::Bottom:
        edges = Qt::BottomEdge;
        break;
    case GuidesFrameZone::TopLeft:
        edges = Qt::TopEdge | Qt::LeftEdge;
        break;
    case GuidesFrameZone::TopRight:
        edges = Qt::TopEdge | Qt::RightEdge;
        break;
    case GuidesFrameZone::BottomLeft:
        edges = Qt::BottomEdge | Qt::LeftEdge;
        break;
    case GuidesFrameZone::BottomRight:
        edges = Qt::BottomEdge | Qt::RightEdge;
        break;
    }
    // Moving and resizing come before the test of m_editable, so they work in a dialog that cannot
    // be edited, and they leave the timer running.
    if (edges) {
        if (QWindow* window = windowHandle())
            window->startSystemResize(edges);
        return;
    }
    if (!m_editable)
        return;
    KillGuidesTimer();
    if (GuideMarker* marker = m_layout.MarkerAt(point)) {
        m_dragged = marker;
        m_dragPoint = m_layout.Clamp(*marker, point);
        return; // the press grabs the mouse until the release
    }
    if (PtInRect(m_layout.ok, point))
        m_pressedButton = 1;
    else if (PtInRect(m_layout.cancel, point))
        m_pressedButton = 2;
    if (m_pressedButton != 0) {
        DrawButton(m_pressedButton == 1 ? m_layout.ok : m_layout.cancel,
                   m_pressedButton == 1 ? "OK" : "Cancel", true);
        update();
    }
}

void CGuidesDlg::mouseMoveEvent(QMouseEvent* event) {
    if (!m_editable || !m_dragged)
        return;
    MoveDragged(ToPoint(event->position()));
}

void CGuidesDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_editable || event->button() != Qt::LeftButton)
        return;
    if (m_pressedButton == 2) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_pressedButton == 1) {
        ComputeResults();
        EndDialog(IDOK);
        return;
    }
    if (m_dragged) {
        // The release point may lie beyond the last move event, so the marker takes this final
        // step before it is let go.
        MoveDragged(ToPoint(event->position()));
        m_dragged = nullptr;
    }
    StartGuidesTimer();
}

// Enter and Escape go through EndDialog and not through QDialog's own handling, so the timer is
// stopped and the result recorded for DoModal.
void CGuidesDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ComputeResults();
        EndDialog(IDOK);
        return;
    case Qt::Key_Escape:
        EndDialog(IDCANCEL);
        return;
    default:
        event->ignore();
    }
}
