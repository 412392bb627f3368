// The writing view's side of ruler drags: guide lines, the document's begin, track and end,
// and the ruler packets.
#include "document/DocumentPacket.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "platform/DC.h"
#include "platform/GdiObjects.h"
#include "platform/SystemMetrics.h"
#include "shell/VornView.h"

namespace {

// Orientation 2 has its lines at a y value, any other at an x value, so only that coordinate is
// tested.
bool IsNoValue(POINT point, int orientation) {
    return (orientation == 2 ? point.y : point.x) == NoValue16;
}

} // namespace

BOOL CVornView::AreRulersShown() const {
    return m_horzRuler && m_vertRuler && m_horzRuler->IsCreated() && m_vertRuler->IsCreated();
}

// Any orientation but 2 means the horizontal ruler. The result can be null, which the drag methods
// test for.
CRuler* CVornView::RulerOf(int orientation) const {
    if (orientation == 2)
        return m_vertRuler;
    return m_horzRuler;
}

// Reads the current document, not the view's own, so the caller must have the right one made
// current. Null when that is no CVornDoc.
CRectObList* CVornView::GetRulerTextBlock() {
    auto* document = dynamic_cast<CVornDoc*>(CurrentDocument);
    return document ? document->m_currentTextBlock : nullptr;
}

void CVornView::CancelPenTick() {
    CancelTimer(PenTickTimer, FALSE);
}

// Outside pen-token mode the tick stays stopped after CancelPenTick.
void CVornView::RestartPenTick() {
    CVornDoc* document = GetVornDoc();
    if (document && document->IsPenTokenOn())
        StartTimer(PenTickTimer, document->GetPenTick(), FALSE);
}

void CVornView::FollowRulers() {
    const CCoordMapper* area = GetFirstPageArea();
    if (!area || !AreRulersShown())
        return;
    // The rulers are refreshed only when the area's mapping differs from the one they last
    // followed, so this can be called often at little cost.
    if (area->GetLogicalRect() == m_rulerLogical && area->GetDeviceRect() == m_rulerDevice)
        return;
    m_rulerLogical = area->GetLogicalRect();
    m_rulerDevice = area->GetDeviceRect();
    m_horzRuler->Refresh();
    m_vertRuler->Refresh();
}

// --- Guide lines -----------------------------------------------------------------------------

void CVornView::DrawGuideLines(CDC& dc, const RulerGuides& guides) {
    const CCoordMapper* area = GetFirstPageArea();
    if (!area)
        return;
    // Each guide runs across the whole draw area, whatever the other coordinate of its point is.
    RECT drawArea;
    GetDrawArea(drawArea);
    CPen dotted(PS_DOT, 1, GetSysColor(COLOR_WINDOWTEXT));
    CPen* old = dc.SelectObject(&dotted);
    const auto line = [&](LPoint point) {
        const POINT device = area->LogToDevPoint(point);
        // A coordinate that maps to NoValue16 has no place on the device, so its line is left out.
        if (IsNoValue(device, guides.orientation))
            return;
        if (guides.orientation == 2) {
            dc.MoveTo(drawArea.left, device.y);
            dc.LineTo(drawArea.right, device.y);
        } else {
            dc.MoveTo(device.x, drawArea.top);
            dc.LineTo(device.x, drawArea.bottom);
        }
    };
    line(guides.point);
    if (guides.hasOther)
        line(guides.other);
    // The dotted pen is destroyed at the end of this method, so it must not stay selected in the
    // DC.
    dc.SelectObject(old);
}

// Works as a switch: a first call shows the lines, a second with the same values removes them.
// Drawing new values while others are shown would leave the old lines on the screen with no record
// of them, so callers draw the old ones again first.
void CVornView::DrawRulerGuides(LPoint point, const LPoint* other, int orientation) {
    RulerGuides guides;
    guides.point = point;
    guides.hasOther = other != nullptr;
    if (other)
        guides.other = *other;
    // Held to 1 or 2, so that two calls for the same direction compare equal below.
    guides.orientation = orientation == 2 ? 2 : 1;
    DrawOutsidePaint([&](CDC& dc) {
        // With R2_NOTXORPEN a second pass over the same pixels gives back what was there before.
        const int mode = dc.SetROP2(R2_NOTXORPEN);
        DrawGuideLines(dc, guides);
        dc.SetROP2(mode);
    });
    // Drawing the same lines again takes them away.
    const bool same = m_guides.shown && m_guides.point == guides.point &&
                      m_guides.hasOther == guides.hasOther &&
                      (!guides.hasOther || m_guides.other == guides.other) &&
                      m_guides.orientation == guides.orientation;
    guides.shown = !same;
    m_guides = guides.shown ? guides : RulerGuides{};
}

void CVornView::DrawCurrentGuides(CRuler& ruler, int orientation) {
    const CRulerMarker* marker = ruler.CurrentMarker();
    if (!marker || !marker->IsPresent())
        return;
    LRect band;
    // When the whole band moves, both its edges get a line: a horizontal band from 100 to 500
    // shows lines at 100 and 500. Otherwise only the marker's own position gets one.
    if (ruler.GetWholeBandResult(band)) {
        const bool vertical = orientation == 2;
        const LPoint first = vertical ? LPoint{0, band.top} : LPoint{band.left, 0};
        const LPoint second = vertical ? LPoint{0, band.bottom} : LPoint{band.right, 0};
        DrawRulerGuides(first, &second, orientation);
        return;
    }
    DrawRulerGuides(marker->m_position, nullptr, orientation);
}

// --- The drag --------------------------------------------------------------------------------

void CVornView::RulerMarkerDown(int orientation, int marker) {
    // Starts a drag; only markers 1 to 5 are taken. On success the marker stays current, which is
    // what RulerMarkerDrag and RulerMarkerUp test before they do anything.
    CRuler* ruler = RulerOf(orientation);
    CVornDoc* document = GetVornDoc();
    if (!ruler || !document || marker < 1 || marker > 5)
        return;
    ScopedCurrentDocument current(document);
    ruler->SelectMarker(marker);
    const CRulerMarker* selected = ruler->CurrentMarker();
    if (!selected || !selected->IsPresent()) {
        // Marker 2, or one that this station's ruler does not show: no drag.
        ruler->ReleaseCurrentMarker();
        return;
    }
    // What is pending is painted first, so that no repaint lands between the lines drawn and
    // drawn away.
    UpdateWindow();
    DrawCurrentGuides(*ruler, orientation);
    ApplyRulerOp(ruler->GetDragFlags(), 1);
    // Hidden for the length of the drag; RulerMarkerUp shows it again. A refused marker returns
    // before this, so hiding and showing stay in pairs.
    HideTextCaret();
}

void CVornView::RulerMarkerDrag(int orientation, LPoint value) {
    CRuler* ruler = RulerOf(orientation);
    CVornDoc* document = GetVornDoc();
    if (!ruler || !document || !ruler->CurrentMarker())
        return;
    ScopedCurrentDocument current(document);
    // Drawn at the old place to take the lines away, before the marker moves. The call after the
    // move draws them at the new place; moving first would lose the old position.
    DrawCurrentGuides(*ruler, orientation);
    ruler->MoveCurrentMarker(value);
    ruler->Refresh();
    DrawCurrentGuides(*ruler, orientation);
    ApplyRulerOp(ruler->GetDragFlags(), 3);
}

void CVornView::RulerMarkerUp(int orientation) {
    CRuler* ruler = RulerOf(orientation);
    CVornDoc* document = GetVornDoc();
    if (!ruler || !document || !ruler->CurrentMarker())
        return;
    ScopedCurrentDocument current(document);
    ruler->ReleaseCapture();
    // Takes away the last lines. This and the drag flags need the current marker, so it is
    // released only after both.
    DrawCurrentGuides(*ruler, orientation);
    ApplyRulerOp(ruler->GetDragFlags(), 2);
    ruler->ReleaseCurrentMarker();
    ShowTextCaret();
}

// Operation 1 begins, 3 tracks and 2 ends a drag; others do nothing. Without a current text block
// or either ruler there is nothing to work on.
void CVornView::ApplyRulerOp(WORD flags, int operation) {
    CVornDoc* document = GetVornDoc();
    if (!document || !document->m_currentTextBlock || !m_horzRuler || !m_vertRuler)
        return;
    LRect indentPair;
    LRect edgePair;
    // Both rulers are given the same two rectangles, so the document gets the values of both
    // directions in one call.
    m_horzRuler->GetMarkerValues(indentPair, edgePair);
    m_vertRuler->GetMarkerValues(indentPair, edgePair);
    // The document reads the dragged marker from the first rectangle: the first-line start
    // against the left edge, or the block's new frame.
    const bool firstLine = (flags & CVornDoc::RulerFirstLine) != 0;
    const LRect& marker = firstLine ? indentPair : edgePair;
    const LRect& second = firstLine ? edgePair : indentPair;
    switch (operation) {
    case 1:
        document->BeginRulerDrag(marker, second, flags);
        return;
    case 3:
        DrawOutsidePaint(
            [&](CDC& dc) { document->TrackRulerDrag(marker, second, flags, &dc, &m_pageAreas); });
        return;
    case 2:
        DrawOutsidePaint(
            [&](CDC& dc) { document->EndRulerDrag(marker, second, flags, &dc, &m_pageAreas); });
        return;
    default:
        return;
    }
}

// Only sends the packet and leaves the local drag alone. The numbers are those of ApplyRulerOp: 1
// down, 2 up, 3 move; any other sends nothing.
void CVornView::SendRulerOp(int operation, int orientation, int marker, LPoint value) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    WORD type = 0;
    switch (operation) {
    case 1:
        type = NET_DOC_RULER_DOWN;
        break;
    case 2:
        type = NET_DOC_RULER_UP;
        break;
    case 3:
        type = NET_DOC_RULER_MOVE;
        break;
    default:
        return;
    }
    document->SendRulerPacket(type, static_cast<WORD>(orientation), static_cast<WORD>(marker),
                              value);
}

void CVornView::ShowRulerBand(CCoordMapper&, const RulerDescriptor* record) {
    if (!m_horzRuler || !m_vertRuler)
        return;
    // No record clears both rulers, while a record with a default rectangle leaves the markers as
    // they are.
    if (!record) {
        m_horzRuler->ClearMarkers();
        m_vertRuler->ClearMarkers();
        return;
    }
    if (record->rect == LRect{})
        return;
    // A first-line start is a horizontal value, so the vertical ruler is told it is absent.
    m_vertRuler->ShowBand(record->rect, 2, CRulerMarker::Absent);
    m_horzRuler->ShowBand(record->rect, 2, record->firstLineStart);
}
