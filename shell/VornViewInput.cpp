// Pen and mouse input of the writing view. Every press, move and release is first sent to the
// peers as a document packet and then carried out by a worker; a peer's packet reaches the same
// worker with replay set, so a tool acts in one place only and both stations end alike.
#include "document/DocumentPacket.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "imagelib/Image.h"
#include "model/CoordMapper.h"
#include "model/Stroke.h"
#include "platform/AppValues.h"
#include "platform/CommandIds.h"
#include "platform/Cursor.h"
#include "platform/Diagnostics.h"
#include "platform/MessageWindow.h"
#include "platform/PenExtension.h"
#include "platform/qt/QtCursors.h"
#include "shell/VornView.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>
#include <array>

namespace {

constexpr WORD kCommitTimer = CVornView::CommitTimer;
constexpr WORD kHoldTimer = CVornView::HoldTimer;
constexpr WORD kScrollTimer = CVornView::SelectStepTimer;
// This timer is started at a press and cancelled both at the next press and in EndPenUp, so it
// runs only while a pen is down.
constexpr WORD kGestureTimer = CVornView::GestureTimer;
constexpr WORD kPenTokenTimer = CVornView::PenTickTimer;
constexpr UINT kZoomToRectangle = 32880;
// The most points one move or release gathers, and the most codec bytes one packet carries.
constexpr int kMaxMovePoints = 255;
// SendCodecBytes cuts at this size and EncodeAndSend packs whole takes up to it, so both ends of
// the packing depend on the same value.
constexpr int kMaxCodecPiece = 127;
// The encoder's commands.
constexpr int kEndStroke = -1;
constexpr int kAddPoints = -2;
constexpr int kEndData = -3;

// The tools whose moves go to the peers as raw points (packet 33); the others feed the encoder.
bool TakesRawPoints(std::int16_t tool) {
    // Moving and resizing are not chosen before a press: OnLButtonDown and ProcessPenDown switch
    // to them when the press lands on something that can be moved or resized. ToolPaste is not in
    // the list, so its points go through the encoder.
    return tool == ToolEraser || tool == ToolMoving || tool == ToolResizing || tool == ToolSelect ||
           tool == ToolSelecting;
}

bool IsInkTool(std::int16_t tool) {
    return tool == ToolPen || tool == ToolBrush;
}

// b - a, saturated into 32 bits: a peer's points may lie anywhere in the 32-bit range.
LSize Delta(LPoint a, LPoint b) {
    // The subtraction is done in 64 bits before clamping. From a.x = -2147483648 to b.x = 1 the
    // difference is 2147483649, which becomes 2147483647 instead of wrapping to a negative step.
    const auto saturate = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {saturate(std::int64_t{b.x} - a.x), saturate(std::int64_t{b.y} - a.y)};
}

// box widened to take in point.
void Include(RECT& box, POINT point) {
    box = {std::min(box.left, point.x), std::min(box.top, point.y), std::max(box.right, point.x),
           std::max(box.bottom, point.y)};
}

} // namespace

// --- Helpers -----------------------------------------------------------------------------------

BOOL CVornView::CanAcceptInput(BOOL replay) const {
    // The two sides lock each other out. m_penDown[0] is the local pen and m_penDown[1] the
    // peer's; local input is refused while entry 1 is set, replayed input while entry 0 is set. A
    // side's own flag is not tested here, so the moves and the release of its own stroke still
    // pass.
    CVornDoc* document = GetVornDoc();
    if (!document)
        return FALSE;
    // Only local input needs the document's pen; a replayed packet is not held back by this test.
    if (!replay && !document->NetHasPen())
        return FALSE;
    return m_penDown[replay ? 0 : 1] == 0 ? TRUE : FALSE;
}

// Gives the hit distance in logical units for the current page area. No area, a failed conversion
// (NoValue16) and a negative length all come out as 0, so callers can pass the result on without a
// test.
std::int16_t CVornView::PressTolerance() const {
    if (!m_currentArea)
        return 0;
    const std::int16_t tolerance = m_currentArea->DevToLogLength(PixelsPerTenthInch);
    return tolerance == NoValue16 ? std::int16_t{0} : std::max<std::int16_t>(tolerance, 0);
}

// A stroke counts as a tap when neither side of its bounds exceeds half of m_hitTolerance, the
// tolerance stored at the press. With a tolerance of 25 the half is 12, so a stroke 12 wide is a
// tap and one 13 wide is not. With 0, only a stroke that did not move at all passes.
BOOL CVornView::IsTapStroke(const CStroke& stroke) const {
    if (stroke.GetPointCount() < 1)
        return FALSE;
    const LRect& bounds = stroke.GetBounds();
    // The sides are compared in 64 bits because a peer's points can make the bounds wider than 32
    // bits hold.
    const std::int64_t half = m_hitTolerance / 2;
    return std::int64_t{bounds.right} - bounds.left <= half &&
                   std::int64_t{bounds.bottom} - bounds.top <= half
               ? TRUE
               : FALSE;
}

// Turns a tap back into nothing: the stroke's place is invalidated and the selection dropped. TRUE
// tells the caller that the stroke is used up and must not become ink or a shape.
BOOL CVornView::CancelTapStroke(std::int16_t) {
    CVornDoc* document = GetVornDoc();
    // A small stroke is taken as a tap only when no ink is waiting. ProcessPenUp sets
    // m_noInkPending to 0 once it has collected a stroke, so a dot written soon after a letter
    // stays ink. ToolSelecting is refused too, which ReleaseWithSelect relies on.
    if (!document || m_noInkPending != 1 || document->m_tool == ToolSelecting ||
        document->GetCollector().GetCount() != 0 || !IsTapStroke(document->m_inkStroke))
        return FALSE;
    document->InvalidateStroke(document->m_inkStroke);
    document->m_selectionAnchor = nullptr;
    // In a remote view the selection is left alone; only the anchor is dropped.
    if (!IsRemoteView())
        document->ClearSelection(1);
    return TRUE;
}

// What a tap does in place of ink or a shape: the caret goes to the point, and an image that
// carries a sound plays it.
void CVornView::TapAt(LPoint point, std::int16_t tolerance) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    std::int32_t distance = 0x7fff;
    CRectObList* object = nullptr;
    CRectObList* container = nullptr;
    document->GetRootList().FindContainerAt(point, tolerance, distance, object, container);
    document->SetCaretAt(point, tolerance, container);
    if (object && object->IsImage())
        if (auto* image = dynamic_cast<CImage*>(object); image && image->GetSound())
            image->GetSound()->Play();
}

// Draws from m_lastPoint through the given points, so callers must update m_lastPoint only after
// this call or the joining segment is lost. drawn, if given, receives the device rectangle the ink
// may have touched.
void CVornView::DrawInkSegment(CDC& dc, const LPoint* points, int count, RECT* drawn) {
    // Cleared first, so a return without drawing reports an empty rectangle rather than an old
    // one.
    if (drawn)
        *drawn = RECT{};
    if (!m_currentArea || !points || count <= 0)
        return;
    const CCoordMapper& area = *m_currentArea;
    POINT previous = area.LogToDevPoint(m_lastPoint);
    RECT box{previous.x, previous.y, previous.x, previous.y};
    dc.MoveTo(previous);
    for (int i = 0; i < count; ++i) {
        const POINT next = area.LogToDevPoint(points[i]);
        // Points that fall on the same pixel as the one before add nothing to the line and are
        // skipped. If all of them do, the rectangle still surrounds the starting point.
        if (next == previous)
            continue;
        dc.LineTo(next);
        previous = next;
        Include(box, next);
    }
    if (drawn) {
        CVornDoc* document = GetVornDoc();
        const std::int16_t width =
            document ? area.LogToDevLength(std::int32_t{document->m_penWidth} * 10) : 1;
        // The line reaches half the pen's width beyond its points, and 2 pixels more are added as
        // a margin: a pen 5 pixels wide gives 5 / 2 + 2 = 4 on each side. A width that cannot be
        // converted counts as 32767, the widest case, so that no ink is left out of the rectangle.
        const int pen = (width == NoValue16 ? 32767 : std::max<int>(width, 1)) / 2 + 2;
        *drawn = {SaturateToShort(box.left - pen), SaturateToShort(box.top - pen),
                  SaturateToShort(box.right + pen), SaturateToShort(box.bottom + pen)};
    }
}

// Reads the pen event's reference from the extra information of the message being handled, so it
// has to be called from within the input handler. 0 means there is no pen system or no reference,
// and callers then use the mouse position.
WORD CVornView::GetPenEventRef() const {
    CVornDoc* document = GetVornDoc();
    if (!document || !document->GetRecognizer().IsPenSystemPresent())
        return 0;
    return LOWORD(static_cast<DWORD>(GetMessageExtraInfo()));
}

// Fetches the tablet's own points between m_penEvent and eventRef and converts them to logical
// units. It returns eventRef on success; on failure it returns 0, with countOut at 0 and points
// untouched.
WORD CVornView::GetPenHwPoints(WORD eventRef, LPoint* points, int maximum, int* countOut) {
    if (countOut)
        *countOut = 0;
    CVornDoc* document = GetVornDoc();
    QWidget* widget = GetWidget();
    // A range needs both ends: m_penEvent is set at the press and 0 there means that the press had
    // no pen event.
    if (!points || maximum <= 0 || m_penEvent == 0 || eventRef == 0 || !document || !widget ||
        !m_currentArea || !document->GetRecognizer().HasPenHwEventData() ||
        !document->GetRecognizer().HasDPtoTP())
        return 0;
    std::array<POINT, kMaxMovePoints> tablet{};
    const int room = std::min(maximum, kMaxMovePoints);
    STROKEINFO info;
    // Any answer other than 0 is a failure, and info is then not read.
    if (GetPenHwEventData(static_cast<WORD>(m_penEvent), eventRef, tablet.data(), nullptr, room,
                          &info) != 0)
        return 0;
    // Never more points than the room given, whatever the answer says.
    const int count = std::min<int>(info.cPnt, room);
    if (count <= 0)
        return 0;
    // The page area's device rectangle on the screen, in tablet units.
    const RECT& device = m_currentArea->GetDeviceRect();
    POINT corners[2];
    const QPoint corner[2] = {widget->mapToGlobal(QPoint(device.left, device.top)),
                              widget->mapToGlobal(QPoint(device.right, device.bottom))};
    // The corners pass through POINTs clamped to 16 bits, so a window partly far outside the
    // screen does not wrap round.
    for (int i = 0; i < 2; ++i)
        corners[i] = {SaturateToShort(corner[i].x()), SaturateToShort(corner[i].y())};
    // The corners are converted in place. They then span the same page area in tablet units, which
    // lets a mapper built on them turn tablet points straight into logical ones without going
    // through screen pixels.
    if (!DPtoTP(corners, 2))
        return 0;
    const RECT tabletRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    CCoordMapper stretched(&tabletRect, &m_currentArea->GetLogicalRect());
    stretched.StretchToFit();
    for (int i = 0; i < count; ++i)
        points[i] = stretched.DevToLogPoint(tablet[static_cast<std::size_t>(i)]);
    if (countOut)
        *countOut = count;
    return eventRef;
}

// Gives at least one point in every case, so callers may read points[count - 1] without a test.
// The array must have room for one point even when no pen data is wanted.
int CVornView::GatherPoints(POINT device, BOOL penPoints, LPoint* points, int maximum) {
    if (penPoints) {
        int count = 0;
        if (const WORD reference = GetPenHwPoints(GetPenEventRef(), points, maximum, &count);
            reference != 0 && count > 0) {
            // The next call starts from this event, so each batch continues where the last one
            // ended. If fetching fails, the old start is kept. The signed 16-bit field holds
            // larger references as negative numbers: 40000 is stored as -25536 and becomes 40000
            // again when cast to WORD.
            m_penEvent = static_cast<std::int16_t>(reference);
            return std::min(count, maximum);
        }
    }
    // Without pen data the mouse position is the only point; without a page area it cannot be
    // converted and the last known point stands in.
    points[0] = m_currentArea ? m_currentArea->DevToLogPoint(device) : m_lastPoint;
    return 1;
}

// Keeps the bytes in the local stroke and sends them to the peers. Empty input sends nothing, so
// callers need not check for it.
void CVornView::SendCodecBytes(const CString& bytes, WORD flags, LPoint newest,
                               std::int16_t tolerance) {
    CVornDoc* document = GetVornDoc();
    const int length = bytes.GetLength();
    if (!document || length == 0)
        return;
    // The local stroke collects the same bytes the peers get; ProcessPenUp later decompresses them
    // to obtain the stroke as it was coded.
    document->m_inkStroke.AppendCodecBytes(bytes);
    // Every waiting byte goes out, in pieces a packet can carry (whole records from
    // EncodeAndSend; a single record longer than a piece is cut, and traced).
    if (length > kMaxCodecPiece)
        TRACE("CVornView: %d codec bytes cut into pieces\n", length);
    // 300 bytes go out as 127, 127 and 46. Each packet carries the newest point as well, so the
    // pieces of one call all name the same position.
    for (int at = 0; at < length; at += kMaxCodecPiece)
        document->SendInkPacket(NET_DOC_INK, flags, 1, &newest,
                                bytes.Mid(at, std::min(kMaxCodecPiece, length - at)), tolerance,
                                IsRemoteView());
}

// Encodes the points one at a time and packs the resulting bytes into packets. The document must
// exist and count must be at least 1. With end set, the closing records follow the last point.
void CVornView::EncodeAndSend(const LPoint* points, int count, BOOL end, WORD flags,
                              std::int16_t tolerance) {
    CVornDoc* document = GetVornDoc();
    const LPoint origin = document->m_inkStroke.GetOrigin();
    const LPoint newest = points[count - 1];
    // Pieces of whole records (each take is whole records), each at most 127 bytes and at
    // most 255 points as the peer decodes them: the peer's decoder then takes every piece.
    CString piece;
    int piecePoints = 0;
    const auto add = [&](const CString& bytes) {
        if (bytes.IsEmpty())
            return;
        std::vector<POINT> decoded;
        // The mirror decodes just what a peer will decode, which is how the points in a piece are
        // counted. It stays open from press to release and must see the bytes in the order they
        // are sent. A negative answer counts as no points, but the bytes still go out.
        const int decodedCount = std::max(m_peerMirror.DecodePoints(decoded, bytes), 0);
        // The waiting piece is sent before it would pass either limit: with 120 bytes waiting and
        // a take of 10, the 120 go out and the 10 start a new piece. The test for an empty piece
        // lets a single take that is too long through, to be cut by SendCodecBytes.
        if (!piece.IsEmpty() && (piece.GetLength() + bytes.GetLength() > kMaxCodecPiece ||
                                 piecePoints + decodedCount > kMaxMovePoints)) {
            SendCodecBytes(piece, flags, newest, tolerance);
            piece.Empty();
            piecePoints = 0;
        }
        piece += bytes;
        piecePoints += decodedCount;
    };
    for (int i = 0; i < count; ++i) {
        // One point per call keeps each take small, so the pieces can be split between points.
        // OnLButtonDown puts the press point without taking its bytes, so the first take here
        // comes after both that point and this one.
        m_encoder.PutPoints(kAddPoints, 1, &points[i], origin);
        add(m_encoder.TakeNewBytes());
    }
    if (end) {
        // The end of the stroke comes before the end of the data, and both are taken together so
        // they cannot be split over two pieces.
        m_encoder.PutPoints(kEndStroke, 0, nullptr, origin);
        m_encoder.PutPoints(kEndData, 0, nullptr, origin);
        add(m_encoder.TakeNewBytes());
    }
    // What is left goes out at once; no bytes are held back for the next move.
    SendCodecBytes(piece, flags, newest, tolerance);
}

void CVornView::DrawLiveInk(const LPoint* points, int count) {
    CVornDoc* document = GetVornDoc();
    if (!document || !m_currentArea)
        return;
    // Only the segment's rectangle is copied to the screen: a fixed amount of work per move,
    // however long the document is.
    CPen* pen = document->GetInkPen(*m_currentArea);
    // Still empty when it is passed along; the painter fills it through DrawInkSegment.
    RECT drawn{};
    DrawOutsidePaint(
        [&](CDC& dc) {
            CPen* previous = pen ? dc.SelectObject(pen) : nullptr;
            DrawInkSegment(dc, points, count, &drawn);
            // The old pen is put back before the device context is handed back, so the ink pen
            // does not stay selected in it.
            if (previous)
                dc.SelectObject(previous);
        },
        drawn);
}

// Gives the document's rectangle-like tool that follows the pen for this tool, or null. Line and
// ellipse are left out because they are tracked through their own calls. The document must exist.
CRectangle* CVornView::RubberBandOf(std::int16_t tool) {
    CVornDoc* document = GetVornDoc();
    switch (tool) {
    case ToolZoomRectangle:
        return &document->GetTracker();
    case ToolPicturePlacement:
    case ToolSoundPlacement:
        return &document->GetImageTool();
    case ToolRectangle:
    case ToolRectangleSecond:
        return &document->GetRectangleTool();
    default:
        return nullptr;
    }
}

// Undoes a temporary switch to moving, resizing or selecting. It relies on m_previousTool and
// m_savedCursor, which the press fills before it sets ToolMoving or ToolResizing.
void CVornView::RestorePreviousTool() {
    CVornDoc* document = GetVornDoc();
    document->m_tool = document->m_previousTool;
    document->m_cursor = document->m_savedCursor;
}

// --- The cursor --------------------------------------------------------------------------------

void CVornView::OnSetCursor() {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    // The pen token's cursor, when there is one, wins over the tool's cursor.
    const HCURSOR cursor =
        document->m_penTokenCursor ? document->m_penTokenCursor : document->m_cursor;
    Cursors().SetCursor(cursor);
    // With Qt cursors the widget needs the shape set on it as well.
    if (QWidget* widget = GetWidget())
        if (auto* qt = dynamic_cast<CQtCursors*>(&Cursors()))
            widget->setCursor(qt->ToQCursor(cursor));
}

BOOL CVornView::OnSetCursor(HWND, UINT hitCode, UINT) {
    QWidget* widget = GetWidget();
    if (hitCode != HTCLIENT || !widget)
        return FALSE;
    const QPoint at = widget->mapFromGlobal(QCursor::pos());
    const RECT area = GetDrawArea();
    // The right and bottom edges lie outside: with an area from 0 to 100, x = 99 is in and x = 100
    // is not. FALSE means the cursor was not set here.
    if (at.x() < area.left || at.x() >= area.right || at.y() < area.top || at.y() >= area.bottom)
        return FALSE;
    OnSetCursor();
    return TRUE;
}

// --- The handlers of local input -----------------------------------------------------------------

void CVornView::OnLButtonDown(UINT flags, POINT point) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    // Comes before the capture and the packet, so a refused press neither reaches the peers nor
    // starts a stroke.
    if (!CanAcceptInput(FALSE))
        return;
    SetCapture(GetSafeHwnd());
    m_rawPointCount = 0;
    // Start of the range from which GetPenHwPoints fetches its points at the first move.
    if (!m_penDown[0])
        m_penEvent = static_cast<std::int16_t>(GetPenEventRef());
    LPoint logical;
    CCoordMapper* found = m_pageAreas.FindAtDevicePoint(point, logical);
    m_pressArea = found;
    // Must run before m_currentArea changes, since the pending ink belongs to the old area.
    if (found != m_currentArea && m_currentArea)
        OnTimer(kCommitTimer); // pending ink is committed where it was written
    m_currentArea = found;
    // A press outside every page area sends no packet and leaves m_penDown[0] at 0, so the moves
    // and the release that follow are ignored.
    if (!found)
        return;
    const std::int16_t tolerance = PressTolerance();
    // m_inkInRemoteView still describes the previous press; ProcessPenDown overwrites it below.
    // Ink from the remote view is therefore committed before this press begins its own.
    if (document->m_inkInRemoteView && !IsRemoteView())
        OnTimer(kCommitTimer);
    // The switch to moving has to come before the encoder test below, because a move sends raw
    // points and needs no encoder.
    if (document->m_tool != ToolEraser && document->StartMove(logical, tolerance) &&
        !document->IsCorrectingText()) {
        document->SetPreviousTool(document->m_tool);
        document->m_savedCursor = document->m_cursor;
        document->m_tool = ToolMoving;
    }
    if (!TakesRawPoints(document->m_tool)) {
        m_encoder.Open();
        // The press point is both the first point and the origin. EncodeAndSend later takes its
        // origin from the ink stroke, which ProcessPenDown starts at this same point.
        m_encoder.PutPoints(kEndStroke, 0, nullptr, logical);
        m_encoder.PutPoints(kAddPoints, 1, &logical, logical);
        m_peerMirror.Open(1);
    }
    const auto keys = static_cast<WORD>(flags);
    document->SendInkPacket(NET_DOC_PEN_DOWN, keys, 1, &logical, CString(), tolerance,
                            IsRemoteView());
    ProcessPenDown(keys, &logical, 1, tolerance, FALSE);
}

void CVornView::OnMouseMove(UINT flags, POINT point) {
    CVornDoc* document = GetVornDoc();
    // A move counts only with the left button held and after an accepted local press.
    if (!document || !(flags & MK_LBUTTON) || !m_penDown[0])
        return;
    ScopedCurrentDocument current(document);
    if (!CanAcceptInput(FALSE))
        return;
    const auto keys = static_cast<WORD>(flags);
    const std::int16_t tool = document->m_tool;
    std::array<LPoint, kMaxMovePoints> points;
    // Only pen and brush ask for the tablet's finer points; the other tools get a single point for
    // each move.
    const int count = GatherPoints(point, IsInkTool(tool), points.data(), kMaxMovePoints);
    const std::int16_t tolerance = PressTolerance();
    if (!TakesRawPoints(tool)) {
        EncodeAndSend(points.data(), count, FALSE, keys, tolerance);
        ProcessPenMove(keys, points.data(), count, tolerance, FALSE);
        return;
    }
    // The buffer is emptied before the new point is stored, so the index below stays inside the
    // array. Peers get these points in batches, while ProcessPenMove acts on each one locally at
    // once.
    if (m_rawPointCount >= static_cast<std::int16_t>(m_rawPoints.size())) {
        document->SendInkPacket(NET_DOC_PEN_POINTS, keys, m_rawPointCount, m_rawPoints.data(),
                                CString(), tolerance, IsRemoteView());
        m_rawPointCount = 0;
    }
    m_rawPoints[static_cast<std::size_t>(m_rawPointCount++)] = points[0];
    ProcessPenMove(keys, points.data(), 1, tolerance, FALSE);
}

void CVornView::OnLButtonUp(UINT flags, POINT point) {
    // Done before any test, because a press outside the page areas also took the capture and must
    // give it back.
    if (GetCapture() == GetSafeHwnd())
        ReleaseCapture();
    CVornDoc* document = GetVornDoc();
    if (!document || !m_penDown[0])
        return;
    ScopedCurrentDocument current(document);
    if (!CanAcceptInput(FALSE))
        return;
    const auto keys = static_cast<WORD>(flags);
    const std::int16_t tool = document->m_tool;
    std::array<LPoint, kMaxMovePoints> points;
    const int count = GatherPoints(point, IsInkTool(tool), points.data(), kMaxMovePoints);
    const std::int16_t tolerance = PressTolerance();
    const LPoint last = points[count - 1];
    if (!TakesRawPoints(tool)) {
        // The release's own points are encoded too, followed by the end records; only then may the
        // encoder and the mirror be closed.
        EncodeAndSend(points.data(), count, TRUE, keys, tolerance);
        m_encoder.Close();
        m_peerMirror.Close();
        // Cleared just before the worker runs, so only text from this release is sent below.
        document->m_recognitionPacket.clear();
        ProcessPenUp(keys, points.data(), count, tolerance, FALSE);
    } else {
        // Sends what is left from the moves; a press and release without a move sends a count of
        // 0. The release point is not among them, as it travels in the pen-up packet.
        document->SendInkPacket(NET_DOC_PEN_POINTS, keys, m_rawPointCount, m_rawPoints.data(),
                                CString(), tolerance, IsRemoteView());
        m_rawPointCount = 0;
        ProcessPenUp(keys, &last, 1, tolerance, FALSE);
    }
    if (!document->m_recognitionPacket.empty()) {
        document->SendStringPacket(NET_DOC_RECO_TEXT, document->m_recognitionPacket);
        document->m_recognitionPacket.clear();
    }
    // ProcessPenUp has set m_lastPoint to the release point by now. The packet goes last, after
    // the ink and any recognized text, since it is what makes a peer finish its stroke.
    document->SendInkPacket(NET_DOC_PEN_UP, keys, 1, &m_lastPoint, CString(), tolerance,
                            IsRemoteView());
    if (m_placedMedia) {
        if (document->NetHasPen())
            document->BeginMediaSend(m_placedMedia);
        // Set by ReleaseWithPicture. It is cleared whether or not the media was sent, so the next
        // release does not send it again.
        m_placedMedia = nullptr;
    }
}

// --- The workers -------------------------------------------------------------------------------

void CVornView::ProcessPenDown(WORD, const LPoint* points, int count, std::int16_t tolerance,
                               BOOL replay) {
    CVornDoc* document = GetVornDoc();
    if (!document || !points || count <= 0)
        return;
    ScopedCurrentDocument current(document);
    // A peer's press acts in the first page area; a local one where it landed.
    if (replay || !m_currentArea)
        m_currentArea = GetFirstPageArea();
    // Cancelling the commit timer lets a writer go on within the input timeout: the earlier
    // strokes stay pending until the pen rests again after this one.
    for (const WORD timer : {kCommitTimer, kPenTokenTimer, kGestureTimer, kScrollTimer})
        CancelTimer(timer, replay);
    m_holdSelected = 0;
    if (!CanAcceptInput(replay))
        return;
    const LPoint point = points[0];
    // A tolerance from a packet may be negative; it is treated as 0.
    tolerance = std::max<std::int16_t>(tolerance, 0);
    document->m_inkInRemoteView = IsRemoteView() ? 1 : 0;
    CStroke& stroke = document->m_inkStroke;
    // Must come before the first SendCodecBytes of the stroke, which appends to it.
    stroke.Reset();
    if (!replay)
        document->m_lassoStroke.Reset();
    std::int32_t& down = m_penDown[replay ? 1 : 0];
    // A second press without a release between starts no tool again; it only updates the last
    // point and the tolerance below.
    if (!down) {
        down = 1;
        bool started = false;
        if (!document->IsCorrectingText()) {
            if (document->StartResize(point, tolerance)) {
                document->SetPreviousTool(document->m_tool);
                document->m_savedCursor = document->m_cursor;
                document->m_tool = ToolResizing;
                // Pasting needs neither an ink stroke nor the hold and select timers; the floating
                // objects are drawn at offset 0 and follow the moves.
                started = true;
            } else if (document->m_tool == ToolPaste) {
                if (m_currentArea)
                    DrawOutsidePaint([&](CDC& dc) {
                        document->DrawFloatingObjects(LSize(0, 0), dc, *m_currentArea);
                    });
                started = true;
            } else {
                StartTimer(kHoldTimer, CVornView::HoldPeriodMs, replay);
                StartTimer(kScrollTimer, CVornView::SelectStepPeriodMs, replay);
            }
        }
        // Resizing and pasting skip this part. While text is being corrected the press comes
        // straight here, without a resize test and without timers.
        if (!started) {
            if (!replay)
                document->m_lassoStroke.AddPoints({&point, 1});
            stroke.AddPoints({&point, 1});
            stroke.SetPenWidth(document->m_penWidth);
            stroke.SetColor(document->m_penColor);
            switch (document->m_tool) {
            case ToolSelect:
            case ToolSelecting:
                document->m_selectionAnchor = nullptr;
                stroke.SetPenWidth(m_selectionStrokeWidth);
                // Null when nothing lies under the press; ProcessPenMove then takes the first
                // object the pen meets as the anchor.
                document->m_selectionAnchor = document->SelectObjectAt(point, tolerance, 1, 1);
                break;
            case ToolRectangle:
            case ToolRectangleSecond:
            case ToolPicturePlacement:
            case ToolSoundPlacement:
            case ToolZoomRectangle: {
                // Not null for the five tools listed above. A tool added to these cases needs an
                // entry in RubberBandOf as well.
                CRectangle* band = RubberBandOf(document->m_tool);
                band->SetStrokeWidth(document->m_penWidth);
                band->SetStrokeColor(document->m_penColor);
                band->BeginTrack(point);
                break;
            }
            case ToolLine:
                document->GetLineTool().SetStrokeWidth(document->m_penWidth);
                document->GetLineTool().SetStrokeColor(document->m_penColor);
                document->GetLineTool().BeginRubberBand(point);
                break;
            case ToolEllipse:
                document->GetEllipseTool().SetStrokeWidth(document->m_penWidth);
                document->GetEllipseTool().SetStrokeColor(document->m_penColor);
                document->GetEllipseTool().BeginRubberBand(point);
                break;
            case ToolEraser:
                if (m_currentArea) {
                    const std::int16_t half = m_currentArea->DevToLogLength(EraserWidth);
                    DrawOutsidePaint([&](CDC& dc) {
                        document->DrawEraserFrame(point, half, &dc, &m_pageAreas);
                    });
                }
                break;
            default:
                break;
            }
        }
    }
    document->m_actionFinishedByHold = 0;
    m_lastPoint = point;
    // Kept for the whole stroke: IsTapStroke measures against the tolerance of the press, whatever
    // the later moves pass.
    m_hitTolerance = tolerance;
    // EndPenUp shows the caret again.
    HideTextCaret();
}

// Carries out one move for either side. Frame tools are given the step since the last point, while
// the other tools extend the ink stroke and follow the pen.
void CVornView::ProcessPenMove(WORD, const LPoint* points, int count, std::int16_t tolerance,
                               BOOL replay) {
    CVornDoc* document = GetVornDoc();
    if (!document || !points || count <= 0)
        return;
    ScopedCurrentDocument current(document);
    // The side must have its own pen down; a move without a press is dropped.
    if (!CanAcceptInput(replay) || !m_penDown[replay ? 1 : 0])
        return;
    tolerance = std::max<std::int16_t>(tolerance, 0);
    const LPoint last = points[count - 1];
    // The step from the previous move, not from the press: with moves at x = 100, 130 and 150 the
    // last step is 20. The frame calls thus have to add up the steps themselves.
    const LSize delta = Delta(m_lastPoint, last);
    const std::span<const LPoint> added(points, static_cast<std::size_t>(count));
    switch (const std::int16_t tool = document->m_tool) {
    case ToolResizing:
        DrawOutsidePaint([&](CDC& dc) { document->DrawResizeFeedback(delta, dc, m_pageAreas); });
        break;
    case ToolMoving:
        DrawOutsidePaint([&](CDC& dc) { document->DrawSelectionFrames(delta, dc, m_pageAreas); });
        break;
    case ToolPaste:
        DrawOutsidePaint([&](CDC& dc) { document->DrawFloatingFrames(delta, dc, m_pageAreas); });
        break;
    default: {
        // The lasso stroke gathers the local pen's points as they were before coding; replayed
        // ones are kept out.
        if (!replay)
            document->m_lassoStroke.AddPoints(added);
        document->m_inkStroke.AddPoints(added);
        if (IsInkTool(tool)) {
            DrawLiveInk(points, count);
        } else if (tool == ToolEraser) {
            if (m_currentArea) {
                const std::int16_t half = m_currentArea->DevToLogLength(EraserWidth);
                DrawOutsidePaint([&](CDC& dc) {
                    // The eraser works along the whole way from the last point to this one, so a
                    // fast move leaves no gap.
                    document->EraseObjects(m_lastPoint, half, 0, 0, &dc, this, &m_pageAreas, last);
                });
            }
        } else if (tool == ToolSelect || tool == ToolSelecting) {
            if (CRectObList* object = document->SelectObjectAt(last, tolerance, 1, 1)) {
                if (!document->m_selectionAnchor)
                    document->m_selectionAnchor = object;
                // While the stroke is still as small as a tap, nothing more is selected, so a
                // trembling pen does not widen the selection.
                if (!IsTapStroke(document->m_inkStroke)) {
                    if (object->HasContent())
                        document->ExtendSelection(object);
                    else
                        document->AddToSelection(object, 1, 1);
                }
            }
        } else if (tool == ToolLine) {
            DrawOutsidePaint(
                [&](CDC& dc) { document->GetLineTool().TrackRubberBand(&dc, &m_pageAreas, last); });
        } else if (tool == ToolEllipse) {
            DrawOutsidePaint([&](CDC& dc) {
                document->GetEllipseTool().TrackRubberBand(&dc, &m_pageAreas, last);
            });
        } else if (CRectangle* band = RubberBandOf(tool)) {
            DrawOutsidePaint([&](CDC& dc) { band->TrackTo(&dc, &m_pageAreas, last); });
        }
        break;
    }
    }
    // Last on purpose: the drawing above starts from the previous point.
    m_lastPoint = last;
}

void CVornView::ProcessPenUp(WORD, const LPoint* points, int count, std::int16_t tolerance,
                             BOOL replay) {
    CVornDoc* document = GetVornDoc();
    if (!document || !points || count <= 0)
        return;
    ScopedCurrentDocument current(document);
    // Before the tests, so that the hold timer stops even when the release itself is refused.
    CancelTimer(kHoldTimer, replay);
    if (!CanAcceptInput(replay) || !m_penDown[replay ? 1 : 0])
        return;
    tolerance = std::max<std::int16_t>(tolerance, 0);
    const LPoint last = points[count - 1];
    const LSize delta = Delta(m_lastPoint, last);
    const std::span<const LPoint> added(points, static_cast<std::size_t>(count));
    // Read once here, because RestorePreviousTool changes the document's tool below.
    const std::int16_t tool = document->m_tool;
    switch (tool) {
    case ToolResizing:
        // The last step is shown before the resize is ended, so the feedback reaches the release
        // point. Moving and pasting follow the same order.
        DrawOutsidePaint([&](CDC& dc) { document->DrawResizeFeedback(delta, dc, m_pageAreas); });
        document->EndResize();
        RestorePreviousTool();
        break;
    case ToolMoving:
        DrawOutsidePaint([&](CDC& dc) { document->DrawSelectionFrames(delta, dc, m_pageAreas); });
        document->EndMove(0);
        RestorePreviousTool();
        break;
    case ToolPaste:
        // The frames drawn at the moves were the floating ones; they follow to the release.
        DrawOutsidePaint([&](CDC& dc) { document->DrawFloatingFrames(delta, dc, m_pageAreas); });
        document->DropFloating();
        break;
    default: {
        CStroke& stroke = document->m_inkStroke;
        if (!replay)
            document->m_lassoStroke.AddPoints(added);
        if (!replay && !TakesRawPoints(tool)) {
            // Both stations hold the stroke as the codec carries it.
            stroke.Decompress(FALSE);
            // The gathered points are already in the codec bytes, so only the release point is
            // added. A peer likewise gets it as the single point of the pen-up packet.
            stroke.AddPoints({&last, 1});
        } else {
            stroke.AddPoints(added);
        }
        if (IsInkTool(tool)) {
            // Must precede the tap test, which invalidates the stroke's place and so takes in this
            // last piece of ink too.
            DrawLiveInk(points, count);
            if (CancelTapStroke(tolerance)) {
                TapAt(last, tolerance);
            } else if (m_currentArea) {
                // The brush's ink is never grouped into words: it is placed as it is.
                const BOOL boxed =
                    tool != ToolPen || document->IsBoxedWriting() || document->IsCorrectingText()
                        ? TRUE
                        : FALSE;
                const LRect& page = m_currentArea->GetLogicalRect();
                document->GetCollector().AddStroke(stroke, page.left, page.top, boxed);
                document->CommitInk(page.left, page.top, 0, 0);
                StartTimer(kGestureTimer, CVornView::GesturePeriodMs, replay);
                StartTimer(kCommitTimer, static_cast<UINT>(std::max<int>(InputTimeout, 0)), replay);
                // From now on a small stroke is ink and not a tap, as CancelTapStroke requires
                // this to be 1.
                m_noInkPending = 0;
            }
        } else if (tool == ToolSelect || tool == ToolSelecting) {
            ReleaseWithSelect(tool, last, tolerance);
        } else if (tool == ToolEraser) {
            if (m_currentArea) {
                const std::int16_t half = m_currentArea->DevToLogLength(EraserWidth);
                DrawOutsidePaint([&](CDC& dc) {
                    // The moves call EraseObjects; only the last piece of the way goes through
                    // EraseAndLayout.
                    document->EraseAndLayout(m_lastPoint, half, 0, 0, &dc, this, &m_pageAreas,
                                             last);
                });
            }
        } else {
            ReleaseWithShape(tool, last, tolerance, replay);
        }
        break;
    }
    }
    // Reached by every tool. The helpers' early returns come back here, so the pen flag is cleared
    // after them too.
    EndPenUp(tool, last, tolerance, replay);
}

// Ends a selecting stroke in one of two ways: a lasso selects the area it surrounds, while any
// other stroke is judged by the object at its end.
void CVornView::ReleaseWithSelect(std::int16_t tool, LPoint last, std::int16_t tolerance) {
    CVornDoc* document = GetVornDoc();
    CStroke& stroke = document->m_inkStroke;
    const BOOL lasso = IsLassoStroke(stroke);
    const BOOL tap = IsTapStroke(stroke);
    if (lasso) {
        // SelectArea drew the marks: drawing them again in NOT-XOR would take them away.
        if (document->SelectArea(&stroke, static_cast<std::int16_t>(tap), 1, nullptr))
            document->ShowSelection(0);
    } else {
        CRectObList* first = nullptr;
        CRectObList* lastObject = nullptr;
        document->FindStrokeEndObjects(first, lastObject, 0);
        CRectObList* object = document->SelectObjectAt(last, tolerance, 1, 1);
        // A tap on an empty place clears the selection and ends here. The restoring of the tool
        // below is not missed, because CancelTapStroke refuses ToolSelecting.
        if (!object && CancelTapStroke(tolerance))
            return;
        if (!object && document->m_strokeEndsOnSelection && !document->m_selection.IsEmpty())
            if (auto* head = dynamic_cast<CRectObList*>(document->m_selection.GetHead()))
                head->SetEndMark(TRUE);
    }
    document->m_selectionAnchor = nullptr;
    CDocTextCaret& caret = document->GetCaret();
    // The caret moves behind the selected objects only when something is selected and this is not
    // a remote view.
    if (!document->IsSelectionEmpty() && !IsRemoteView() &&
        caret.MoveToEndOfList(&document->m_selection))
        caret.MoveToWordEnd();
    if (tool == ToolSelecting)
        RestorePreviousTool();
    document->OnSelectionChanged();
    document->SetCurrentFromSelection();
}

// Ends the band of a picture or of a sound placed on free ground. If EndTrack reports no usable
// band, the tool is restored and nothing is inserted.
void CVornView::ReleaseWithPicture(LPoint last, BOOL replay) {
    CVornDoc* document = GetVornDoc();
    CImage& band = document->GetImageTool();
    DrawOutsidePaint([&](CDC& dc) {
        band.TrackTo(&dc, &m_pageAreas, last);
        band.TrackTo(&dc, &m_pageAreas, NoTrackPoint);
    });
    if (!band.EndTrack()) {
        document->RestoreTool();
        return;
    }
    CRectObList* placed = document->InsertImageObject(&band);
    // Only the station where the picture was placed offers its media; OnLButtonUp sends it after
    // the pen-up packet. If the new object is not an image the cast gives null and nothing is
    // sent.
    if (!replay && document->NetHasPen())
        m_placedMedia = dynamic_cast<CImage*>(placed);
}

void CVornView::ReleaseWithShape(std::int16_t tool, LPoint last, std::int16_t tolerance,
                                 BOOL replay) {
    CVornDoc* document = GetVornDoc();
    if (tool == ToolSoundPlacement) {
        std::int32_t distance = 0x7fff;
        CRectObList* object = nullptr;
        CRectObList* container = nullptr;
        // Searched with a tolerance of 0, so an object that is merely near the pen does not count.
        document->GetRootList().FindContainerAt(last, 0, distance, object, container);
        if (!object) {
            ReleaseWithPicture(last, replay);
        } else {
            // Loading a picked sound into an object comes with the picture and sound browser.
            document->RestoreTool();
        }
        return;
    }
    if (tool == ToolZoomRectangle) {
        CTracker& tracker = document->GetTracker();
        DrawOutsidePaint([&](CDC& dc) {
            tracker.TrackTo(&dc, &m_pageAreas, last);
            tracker.TrackTo(&dc, &m_pageAreas, NoTrackPoint);
        });
        tracker.EndTrack();
        // A tap leaves no rectangle to zoom into, so the tracker is reduced to the corner of its
        // bounds.
        if (IsTapStroke(document->m_inkStroke)) {
            const LPoint corner{tracker.GetBoundsRect().left, tracker.GetBoundsRect().top};
            tracker.SetPoint(&corner);
        }
        // Zooming into a rectangle stays on the station where it was done.
        if (!replay)
            PostMessage(GetSafeHwnd(), WM_COMMAND, kZoomToRectangle);
        return;
    }
    if (tool != ToolPicturePlacement && tool != ToolRectangle && tool != ToolRectangleSecond &&
        tool != ToolLine && tool != ToolEllipse && tool != ToolFormatPainter)
        return;
    document->GetCaretAbzatz();
    // For these tools too a tap places the caret instead of making a tiny shape. The format
    // painter gets past the list above only for this test.
    if (CancelTapStroke(tolerance)) {
        TapAt(last, tolerance);
        return; // copying a block's format with the painter comes with the format commands
    }
    switch (tool) {
    case ToolRectangle:
    case ToolRectangleSecond: {
        CRectangle& band = document->GetRectangleTool();
        DrawOutsidePaint([&](CDC& dc) { band.TrackTo(&dc, &m_pageAreas, last); });
        // EndTrack stands first so that it ends the band for both tools; only the band of
        // ToolRectangle is placed in the diagram.
        if (band.EndTrack() && tool == ToolRectangle)
            document->PlaceInDiagram(&band);
        break;
    }
    case ToolPicturePlacement:
        ReleaseWithPicture(last, replay);
        break;
    case ToolLine: {
        CLine& band = document->GetLineTool();
        DrawOutsidePaint([&](CDC& dc) { band.TrackRubberBand(&dc, &m_pageAreas, last); });
        if (band.EndRubberBand())
            document->PlaceInDiagram(&band);
        break;
    }
    case ToolEllipse: {
        CEllipse& band = document->GetEllipseTool();
        DrawOutsidePaint([&](CDC& dc) { band.TrackRubberBand(&dc, &m_pageAreas, last); });
        if (band.EndRubberBand())
            document->PlaceInDiagram(&band);
        break;
    }
    default:
        break;
    }
}

// Common end of a release for either side. It expects the tool to be restored already, as the
// cursor set here depends on it.
void CVornView::EndPenUp(std::int16_t, LPoint last, std::int16_t, BOOL replay) {
    CVornDoc* document = GetVornDoc();
    document->m_actionFinishedByHold = 0;
    m_lastPoint = last;
    OnSetCursor();
    CancelTimer(kScrollTimer, replay);
    ShowTextCaret();
    if (document->IsPenTokenOn())
        StartTimer(kPenTokenTimer, document->GetPenTick(), 0);
    // Opens the way for the other side, whose input CanAcceptInput refuses while this flag is set.
    // It comes last so that the release is complete by then.
    m_penDown[replay ? 1 : 0] = 0;
}
