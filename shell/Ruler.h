// The writing view's rulers: a horizontal ruler above the draw area and a vertical ruler to
// its left. They show the frame of the document's current text block as a bar between two
// edge markers and, on the horizontal ruler, the first-line indent as a glyph. Dragging a
// marker turns the mouse into marker values in document units and hands every press, move and
// release to the view, which replays the same calls for a peer's ruler packets.
//
// The marker model (positions, limits, hit testing, the drag arithmetic) works without a
// window; the ruler's face is an image that the child widget copies to the screen.
#pragma once

#include "model/LRect.h"
#include "model/RulerDescriptor.h"
#include "platform/DeviceBitmap.h"
#include "platform/WinTypes.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <cstdint>

class CCoordMapper;
class CDC;
class CQtDC;
class CRectObList;
class QWidget;

// What a ruler asks of the view it borders.
class CRulerHost {
public:
    virtual ~CRulerHost() = default;
    // The widget the rulers are made as children of; null while the view has no window.
    virtual QWidget* GetControlParent() = 0;
    // The rectangle the rulers border, in the view's client pixels.
    virtual RECT GetDrawArea() const = 0;
    // Converts marker positions; null while there is none (no markers drawn, no mouse taken).
    virtual CCoordMapper* GetFirstPageArea() = 0;
    // The current text block of the active document, whose snapping a drag follows; null.
    virtual CRectObList* GetRulerTextBlock() = 0;
    // This station may write now and no other mouse capture of the view runs.
    virtual BOOL RulerMayTakeInput() = 0;
    // The pen tick (timer 16): cancelled on a press, started again after a release in
    // pen-token mode.
    virtual void CancelPenTick() = 0;
    virtual void RestartPenTick() = 0;
    // The view's side of a drag (orientation 1 horizontal, 2 vertical).
    virtual void RulerMarkerDown(int orientation, int marker) = 0;
    virtual void RulerMarkerDrag(int orientation, LPoint value) = 0;
    virtual void RulerMarkerUp(int orientation) = 0;
    // Operation 1 press, 2 release, 3 move, to the peers.
    virtual void SendRulerOp(int operation, int orientation, int marker, LPoint value) = 0;
};

// A sunken or raised 3-D frame: filled with the button face, shadow on the left and top and
// white on the bottom and right (sunken), or the other way round (raised). The rectangle's
// right and bottom are taken one pixel in.
void DrawFrame3D(CDC& dc, const RECT& rect, BOOL raised);

class CRulerMarker {
public:
    static constexpr std::int32_t Absent = RulerDescriptor::NoRulerMarker; // x: not shown
    static constexpr std::int32_t NoLower = -0x7fffffff;                   // 0x80000001
    static constexpr std::int32_t NoUpper = 0x7fffffff;

    virtual ~CRulerMarker() = default;
    virtual void SetContext(CDC*) {}
    virtual BOOL HasGlyph() const { return FALSE; }
    virtual void DrawGlyph(CDC&, POINT) {}

    BOOL IsPresent() const { return m_position.x != Absent; }
    void MakeAbsent() { m_position = {Absent, 0}; }

    LPoint m_origin;              // the drag's accumulated offset, moved by what snapping takes
    LPoint m_position{Absent, 0}; // document units
    std::int32_t m_lower = NoLower;
    std::int32_t m_upper = NoUpper;
};

// The first-line marker: a 9 x 9 glyph, a raised pentagon pointing down, drawn over the face
// with what lies under it saved so that moving it restores the old place.
class CIndentMarker : public CRulerMarker {
public:
    CIndentMarker();
    BOOL HasGlyph() const override { return TRUE; }
    // The glyph with its top-left at at; what it covers in face goes to the save-under first.
    void DrawGlyph(CDC& dc, POINT at) override;
    // Draws the glyph at at, reading what it covers from face.
    void DrawWithSaveUnder(CDC& dc, const QImage& face, POINT at);
    // Puts back what the glyph covered, and forgets it; nothing when nothing is saved.
    void RestoreUnder(CDC& dc);
    // The glyph is no longer on the face (the face was drawn anew).
    void ForgetSaved() { m_saved = false; }
    const RECT& GlyphRect() const { return m_glyphRect; }
    bool IsDrawn() const { return m_saved; }

    int m_glyphWidth = 9;
    int m_glyphHeight = 9;
    CDeviceBitmap m_glyph;
    CDeviceBitmap m_saveUnder;
    bool m_bitmapsExist = false;
    bool m_drawingEnabled = true; // off while the ruler repaints behind a moving bar

private:
    RECT m_glyphRect{}; // where it was drawn last
    bool m_saved = false;
};

class CRuler {
public:
    static constexpr int Thickness = 20;
    CRuler();
    virtual ~CRuler();
    CRuler(const CRuler&) = delete;
    CRuler& operator=(const CRuler&) = delete;

    // --- In slot order -------------------------------------------------------------------------
    virtual int GetOrientation() const { return 0; }
    // The visible child window beside host's draw area; FALSE, with thicknesses 0, without a
    // parent widget.
    virtual BOOL Create(CRulerHost& host);
    // Moves the window beside the current draw area and repaints it.
    virtual void Reposition(CRulerHost& host);
    virtual void DrawBackground(CDC&) {}
    virtual void DrawBand(CDC& dc);
    virtual void DrawIndentMarker(CDC&) {}
    // After a move: the bar or the glyph of the dragged marker drawn at its new place.
    virtual void TrackDrag(CDC& dc);
    // The indent values into indentPair and the edge values into edgePair: the x fields on the
    // horizontal ruler, the y fields on the vertical one.
    virtual void GetMarkerValues(LRect& indentPair, LRect& edgePair) const = 0;
    // Device points of markers (view pixels) to glyph centres in ruler pixels.
    virtual void PlaceMarkerPoints(int kind, POINT& first, POINT& second) const = 0;
    // Kind 2: the bar's rectangle; sets the collapsed flag. Empty without both edges.
    virtual void GetBandRect(int kind, RECT& rect) = 0;
    // 1 with the marker's number when point lies on the indent glyph or the bar.
    virtual BOOL HitTest(POINT point, int& marker) = 0;
    // The coordinate across the ruler pinned to the glyph line of the current marker.
    virtual void PinDragPoint(POINT& point) const = 0;
    // The marker's new document value for a move from last to now.
    virtual void ComputeDragValue(CRulerMarker& marker, POINT now, POINT last, LPoint& value);
    virtual void UpdateLimits() = 0;
    // Whole-band mode only: the dragged edge's position and the opposite one at the band's
    // extent (left and right, or top and bottom, of out); 0 outside that mode.
    virtual BOOL GetWholeBandResult(LRect& out) const = 0;
    // The new edge positions (or, horizontally, the indent) differ from the stored ones.
    virtual BOOL MarksDiffer(LPoint first, LPoint second, std::int32_t indent) const = 0;

    // --- Used by the view ----------------------------------------------------------------------

    // The current block's frame (kind 2 also stores the band's extent) with the first-line
    // indent (Absent for none). Nothing without a window or a page area.
    void ShowBand(const LRect& frame, int kind, std::int32_t indent);
    // The face erased and every marker absent; not while a ruler's release runs.
    void ClearMarkers();
    // 1 to 4 current, 5 the whole bar; any other number none.
    void SelectMarker(int number);
    void MoveCurrentMarker(LPoint point);
    // A drag: TrackDrag; otherwise the whole face repainted.
    void Refresh();
    // Bit 0 horizontal, bit 1 the indent or marker 2, bit 2 the indent or marker 3, bit 3 the
    // whole band. For the document: 2 the first line, 4 the objects after follow, 8 the whole
    // block, 1 only the block.
    WORD GetDragFlags() const;
    void ReleaseCurrentMarker();
    void ReleaseCapture();

    CRulerMarker* CurrentMarker() const { return m_current; }
    BOOL IsWholeBand() const { return m_wholeBand; }
    // The marker of a number 1 to 4; null for any other.
    CRulerMarker* Marker(int number);
    BOOL IsCreated() const { return m_widget != nullptr; }
    int GetThicknessAcross() const { return m_across; }
    // Both thicknesses 20 once created.
    int GetThicknessAlong() const { return m_along; }
    BOOL IsCollapsed() const { return m_collapsed; }
    // The face as the screen shows it, after the pending repaint.
    const QImage& GetFace();
    QWidget* GetWidget() const { return m_widget.data(); }
    // A release of a ruler is being handled (the rulers keep their face meanwhile).
    static bool IsReleasing();

    // The window's messages; points in ruler pixels.
    void OnLButtonDown(POINT point);
    void OnMouseMove(bool leftDown, POINT point);
    void OnLButtonUp(POINT point);
    void OnPaintEvent(const QRegion& region);

protected:
    // The window's rectangle in the view's client pixels.
    virtual RECT PlaceIn(const RECT& drawArea) const = 0;
    // The offset d along the ruler between two document points.
    virtual std::int32_t Along(LPoint point) const = 0;
    virtual void SetAlong(LPoint& point, std::int32_t value) const = 0;
    // Ruler pixels to view pixels.
    virtual POINT ToView(POINT point) const = 0;
    // The edges' device points in view pixels; an unset coordinate becomes the client edge.
    void EdgeDevicePoints(POINT& first, POINT& second) const;
    CCoordMapper* PageArea() const { return m_host ? m_host->GetFirstPageArea() : nullptr; }
    void Invalidate(const RECT& rect);
    // Repaints region of the face with dc, the indent glyph drawn over it afterwards; answers
    // what changed.
    QRegion Render(CQtDC& dc, const QRegion& region);
    // Renders the pending region into the face (the indent glyph drawn over it afterwards)
    // and copies it to the screen.
    void UpdateNow();
    RECT ClientRect() const;
    int ScrollBarWidth() const;

    std::int16_t m_across = 0;
    std::int16_t m_along = 0;
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;
    CIndentMarker m_indent;
    CRulerMarker m_marker2;
    CRulerMarker m_first;  // marker 3
    CRulerMarker m_second; // marker 4
    CRulerMarker* m_current = nullptr;
    std::int16_t m_wholeBand = 0;
    POINT m_lastPoint{};
    RECT m_bandRect{}; // where the bar was last drawn
    RECT m_spareRect{};
    std::int32_t m_indentOffset = 0;
    std::int32_t m_bandExtent = 0;
    std::int16_t m_collapsed = 0;

    CRulerHost* m_host = nullptr;
    QPointer<QWidget> m_widget;
    QImage m_face;
    QRegion m_invalid;
};

class CHorzRuler final : public CRuler {
public:
    CHorzRuler();
    int GetOrientation() const override { return 1; }
    void DrawBackground(CDC& dc) override;
    void DrawIndentMarker(CDC& dc) override;
    void GetMarkerValues(LRect& indentPair, LRect& edgePair) const override;
    void PlaceMarkerPoints(int kind, POINT& first, POINT& second) const override;
    void GetBandRect(int kind, RECT& rect) override;
    BOOL HitTest(POINT point, int& marker) override;
    void PinDragPoint(POINT& point) const override;
    void UpdateLimits() override;
    BOOL GetWholeBandResult(LRect& out) const override;
    BOOL MarksDiffer(LPoint first, LPoint second, std::int32_t indent) const override;

protected:
    RECT PlaceIn(const RECT& drawArea) const override;
    std::int32_t Along(LPoint point) const override { return point.x; }
    void SetAlong(LPoint& point, std::int32_t value) const override { point.x = value; }
    POINT ToView(POINT point) const override { return point; }

private:
    // The indent glyph's top-left in ruler pixels; false while the indent is absent.
    bool IndentGlyphAt(POINT& at) const;
};

class CVertRuler final : public CRuler {
public:
    CVertRuler();
    int GetOrientation() const override { return 2; }
    void DrawBackground(CDC& dc) override;
    void GetMarkerValues(LRect& indentPair, LRect& edgePair) const override;
    void PlaceMarkerPoints(int kind, POINT& first, POINT& second) const override;
    void GetBandRect(int kind, RECT& rect) override;
    BOOL HitTest(POINT point, int& marker) override;
    void PinDragPoint(POINT& point) const override;
    void UpdateLimits() override;
    BOOL GetWholeBandResult(LRect& out) const override;
    BOOL MarksDiffer(LPoint first, LPoint second, std::int32_t indent) const override;

protected:
    RECT PlaceIn(const RECT& drawArea) const override;
    std::int32_t Along(LPoint point) const override { return point.y; }
    void SetAlong(LPoint& point, std::int32_t value) const override { point.y = value; }
    POINT ToView(POINT point) const override {
        return {point.x, static_cast<std::int16_t>(point.y + Thickness)};
    }
};
