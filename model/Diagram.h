// The drawing: a top-level container of free drawing content (ink clusters, shapes and
// pictures), kept apart from the text blocks. Its bounds are the union of its children's; its
// frame is the rectangle it takes in the page layout: what its selection is drawn around, what
// it is hit on and what is clipped against its neighbours. It moves on the drawing grid.
#pragma once

#include "model/RectObList.h"

#include <cstdint>

class CDiagram : public CRectObList {
    DECLARE_DYNCREATE(CDiagram)

public:
    void SerializeIso(CObjectArchive& archive) override;

    // Leading space unset (Unset16).
    CDiagram() = default;
    // Removes every child from the head through the journal and disposes of it.
    ~CDiagram() override;

    // The frame clipped against rect: unchanged when they do not intersect (touching is not
    // intersecting); else the first case that applies: rect below the frame's top ends the
    // frame there, rect above its bottom starts it there, rect to the right or the left cuts
    // that side, and otherwise the frame collapses to a band of no height at rect's top.
    virtual LRect FitChildRect(const LRect& frame, const LRect& rect);

    // --- Overrides ----------------------------------------------------------------------------

    std::int16_t GetLeadingSpace() override { return m_leadingSpace; }
    void SetLeadingSpace(std::int16_t space) override { m_leadingSpace = space; }
    // Anything but a word.
    std::int16_t CanHoldChild(CRectObList* object) override;
    std::int16_t AddChild(CRectObList* object) override;
    // Takes the children of the list's head (or, when the head is the drawing itself, only its
    // hints), each after its best neighbour; pictures go to the head when the last one taken
    // is a picture. force asks for hints.
    void InsertObjects(CRectObList* list, CObList* hints, std::int16_t force, std::int16_t fromWord,
                       std::int16_t keepIndents) override;
    // The frame becomes the child's; nothing is added.
    void InsertWithLayout(CRectObList* parent, CRectObList* object, const LRect& limit,
                          std::int16_t word) override;
    // The handles around the frame.
    void DrawSelection(CDC* dc, CCoordMapper* mapper) override;
    void DrawGuides(CDC* dc, CCoordMapper* mapper, std::int16_t scheme, CObList* hints,
                    const LRect* rect) override;
    // Focus rectangles of the frame: the old one erased and the new one drawn when the handle
    // drag moves the frame.
    void RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) override;
    // Selected: the frame's edges and handles; else anywhere inside the frame.
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    void SnapPointToGrid(LPoint& out, LPoint point) override;
    void SnapMoveOffset(LSize& out, LSize offset) override;
    LSize SnapHandleStep(LSize offset) override;
    // The drawing's own bounds and frame in grid steps; the children stay.
    void MoveBy(LSize offset) override;
    // The offset is snapped to the grid first.
    void OffsetWithHints(LSize& offset, CObList* hints, std::int16_t* permission,
                         std::int16_t tolerance, CRectObList* reference) override;
    // Grows the frame over the bounds; a frame of no height (not laid out) stays.
    void UpdateFrameRect(const LRect& sides) override;
    void PrepareFrame() override;
    void FitFrameToNeighbours(CRectObList* list) override;
    // Clips the frame with FitChildRect; answers 1.
    std::int16_t IsOutside(const LRect& rect) override;
    // The squared distance between the centres of the union of bounds and frame and of the
    // other's bounds, in 64 bits and saturated; 1 when the other's bounds overlap that union.
    std::int16_t CenterDistance(const CRectObList* object, std::int32_t& distance) override;
    CRectObList* CreateEmptyCopy() override;
    void CopyRects(const CRectObList& source) override;
    CRectObList* Duplicate() override;
    void CommitErase() override;
    std::int16_t MarkSelectedRuns() override;
    // Merges the strokes of every further selected cluster into the first one; every other
    // object leaves the selection, deselected. -1 when clusters were merged, else 0.
    std::int16_t GestureRegroup(LPoint hotSpot, const LRect& rect, CRectObList* list, CDC* dc,
                                std::int32_t reserved) override;
    std::int16_t AppendText(CString& text, std::int16_t separator,
                            std::int16_t placeholder = 0) override;

    // UpdateFrameRect takes the frame from a child (the frame has a height and misses the
    // bounds): the frame depends on more than this object's own frame and bounds.
    bool FrameFromChildren() const;

private:
    void DrawFrameFocus(CDC* dc, CCoordMapperList* mappers);

    std::int16_t m_leadingSpace = Unset16;
};
