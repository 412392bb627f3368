// An ink cluster: a group of ink strokes that is one object of the document, and the base of
// the word object and of the stroke collector's grouping cluster.
#pragma once

#include "model/RectObList.h"

#include <vector>

// The children are CStroke objects, which the cluster owns; so a cluster is a leaf of the
// object tree and answers the family's container questions for itself. Its bounds are the
// union of its strokes' bounds, and its frame equals its bounds after every recalculation.
//
// Base walks that the overrides below do not replace never reach a stroke: they ask only
// children that are object lists. Where such a walk would leave the strokes behind their
// cluster, the cluster overrides it too: MoveBy and OffsetWithHints move the strokes with the
// rectangles, as OffsetBy does. The non-virtual helpers of the base see the strokes as
// children that are not lists (CountChildren counts them; the others pass them by).
class CCluster : public CRectObList {
    DECLARE_DYNCREATE(CCluster)

public:
    // The base construction, then this class's own Reset.
    CCluster();
    // Removes the strokes from the head and destroys each through DeleteWithUndo.
    ~CCluster() override;

    // Flags 0, bounds and frame EmptyLRect, every stroke unlinked (not deleted).
    virtual void Reset();

    // --- Building ---------------------------------------------------------------------------

    // Widens the bounds by the stroke's, sets the frame to them and appends the stroke, which
    // the cluster then owns. Answers 1.
    std::int16_t AddStroke(CStroke* stroke);
    // AddStroke of a new copy of stroke. 0, changing nothing, when no stroke can be created.
    std::int16_t AddStrokeCopy(const CStroke& stroke);
    // Unlinks this cluster's strokes, appends every child of other and copies its bounds,
    // frame and flags. other still holds the children afterwards: its caller must empty it
    // before either list is destroyed, or the strokes would be destroyed twice.
    void AdoptContents(const CRectObList& other);
    // Maps every stroke point, the strokes' bounds and the cluster's bounds from the rectangle
    // from onto the rectangle to (the document's resize of placed ink); the frame follows the
    // bounds. An axis whose extent in from is 0 is left as it is.
    void Rescale(const LRect& from, const LRect& to);
    // Moves every stroke of from to the tail of to, one at a time from the head.
    static void TransferStrokes(CCluster& from, CCluster& to);
    // The largest pen width of the strokes; 1 without strokes.
    std::int16_t GetWidestPen() const;
    // Passes every stroke through the codec (origin rebased, compressed, decoded back), so
    // that the points equal what is stored and sent, then RecalcBounds. A stroke the encoder
    // cannot hold whole keeps its points.
    void QuantizeStrokes();

    // --- Overrides --------------------------------------------------------------------------

    void RecalcBounds() override;
    std::int16_t RecalcLayout(CDC* dc, std::int32_t reserved, std::int16_t fontSelected) override;
    // Every stroke, one pixel wide while the context is in NOT-XOR mode.
    std::int16_t Draw(CDC* dc, CCoordMapper* mapper) override;
    // The ink inverted: drawn twice, it leaves the picture as it was.
    void DrawSelection(CDC* dc, CCoordMapper* mapper) override;
    std::int16_t GetHandleSize() override;
    // GetWidestPen / 2 + 1.
    std::int16_t GetRedrawMargin() override;
    // HitBody with distance 0 when a stroke passes through the square of tolerance around
    // point; else HitMiss, distance untouched. The last-hit field is left alone.
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    CRectObList* HitSelectedBody(LPoint point, std::int16_t tolerance) override;
    CRectObList* HitSelectedHandle(LPoint point, std::int16_t tolerance) override;
    CRectObList* FindNearestChild(LPoint point, std::int16_t* index,
                                  std::int16_t tolerance) override;
    CRectObList* FindParent(const CObject* object) override;
    std::int16_t FindContainerAt(LPoint point, std::int16_t tolerance, std::int32_t& bestDistance,
                                 CRectObList*& nearestLeaf, CRectObList*& container) override;
    void ResetMoveOffset() override;
    // Records bounds, frame and each stroke's origin when journaled and not moving.
    void OffsetBy(LSize offset) override;
    void MoveBy(LSize offset) override;
    void OffsetWithHints(LSize& offset, CObList* hints, std::int16_t* permission,
                         std::int16_t tolerance, CRectObList* reference) override;
    // Scales every point from reference (a CCluster copy taken when the drag began) about
    // an anchor corner of resize.from; an axis whose extent in resize.from is 0 is not
    // scaled. A stroke pair with different point counts stops the walk. The correction is
    // left alone.
    std::int16_t ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                         LSize& correction) override;
    std::int16_t ApplyResize(const ResizeDescription& resize) override;
    // A copy of the same class with copies of the strokes and the flags; null when one
    // cannot be made.
    CRectObList* Clone() override;
    std::int16_t CollectRange(const CRectObList* first, const CRectObList* last,
                              std::int16_t& walkState, CRectObList* destination,
                              CRectObList** owner, std::int16_t* ownerSet) override;
    std::int16_t CollectInLasso(CStroke* lasso, CRectObList* destination, CRectObList** owner,
                                std::int16_t* ownerSet) override;
    void SelectInto(CRectObList* list) override;
    std::int16_t MergeInto(CRectObList* destination, CRectObList* source, POSITION position,
                           std::int16_t flag) override;
    // Erases the square of halfSize around centre from the strokes; a stroke left without
    // points is destroyed. Cuts become strokes of their own at CommitErase.
    void PruneEmpty(LPoint centre, std::int16_t halfSize, CObList* hints, std::int16_t extra1,
                    std::int16_t extra2) override;
    // After an erase: splits the strokes at their gaps, passes every other stroke the eraser
    // changed through the codec, recalculates the bounds and selects the cluster.
    void CommitErase() override;
    // Moves every stroke into a new plain CCluster of its own, in order, into destination
    // (emptied first). 0 without strokes, or when the clusters cannot be created: then
    // nothing has changed.
    std::int16_t SplitToStrokes(CRectObList* destination) override;
    void CollectHints(CObList* hints) override;
    void SetStrokeWidth(std::int16_t width) override;
    void SetStrokeColor(COLORREF color) override;

    // A cluster holds no objects, no images, no runs and no text, and never objects to a
    // format.
    void CountImages(std::int16_t& count, CRectObList*& lastImage, const LRect* filter,
                     std::int16_t release) override;
    void CollectRunMarks(CRectObList* starts, CRectObList* ends) override;
    void CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents) override;
    void SetAlignment(std::int16_t mode, CObList* hints) override;
    void SetFontIndex(std::int16_t index) override;
    void SetLogFont(const LOGFONT& font) override;
    std::int16_t HasMarkedChild(std::int16_t directOnly, std::int16_t which) override;
    std::int16_t IsEmpty() const override;
    std::int16_t HasContent() const override;
    CRectObList* GetFirstLeafOnLine(std::int16_t line) override;
    CRectObList* GetLastLeafOnLine(std::int16_t line) override;
    std::int16_t IsInkCluster() override;
    std::int16_t AppendText(CString& text, std::int16_t separator,
                            std::int16_t placeholder = 0) override;
    std::int16_t ApplyFormat(CRectObList* source, CObList* hints) override;
    std::int16_t SetBold(std::int16_t on) override;
    std::int16_t SetItalic(std::int16_t on) override;
    std::int16_t SetStrikeOut(std::int16_t on) override;
    std::int16_t SetUnderline(std::int16_t on) override;
    std::int16_t ChangeFontSize(std::int16_t points) override;
    std::int16_t IsBold() override;
    std::int16_t IsItalic() override;
    std::int16_t IsStrikeOut() override;
    std::int16_t IsUnderline() override;
    std::int16_t IsAlignedLeft() override;
    std::int16_t IsAlignedRight() override;
    std::int16_t IsCentered() override;

    // The CLUSTER record: the RECTOBLIST record, whose children are the strokes.
    void SerializeIso(CObjectArchive& archive) override;

private:
    void ResetCluster();
    void Widen(const LRect& bounds);
    void OffsetStrokes(LSize offset);

    // Strokes that the eraser changed since the last commit, to be passed through the codec
    // then. Transient: compared against the strokes still held, never dereferenced.
    std::vector<const CStroke*> m_erasedStrokes;
};
