// The drawn figures of a drawing: the common base of rectangles, ellipses, lines, the tracker
// of the selecting tools and the picture-and-sound object. A shape is a leaf of the object
// tree: its geometry is its bounds (the frame follows them), it draws an outline with a pen
// of its own, it moves and resizes on the drawing grid, and it takes no part in text and font
// operations.
#pragma once

#include "model/CoordMapperList.h"
#include "model/RectObList.h"
#include "platform/DC.h"
#include "platform/GdiObjects.h"

#include <cstdint>

// The pen position of a free rubber band that only erases the feedback.
inline constexpr LPoint NoTrackPoint{static_cast<std::int32_t>(0x80000001),
                                     static_cast<std::int32_t>(0x80000001)};

class CShape : public CRectObList {
    DECLARE_DYNCREATE(CShape)

public:
    void SerializeIso(CObjectArchive& archive) override;

    // Pen width 1, colour black, bounds and frame EmptyLRect.
    CShape() = default;

    // Hundredths of an inch, as for ink.
    std::int16_t GetPenWidth() const { return m_penWidth; }
    COLORREF GetColor() const { return m_color; }

    // Takes pen, colour and geometry from source; nothing in this class.
    virtual void CopyShape(const CShape& source);
    // Makes stored points relative to the bounds' top-left corner; nothing in this class.
    virtual void NormalizePoints();

    // The drawing grid: x in steps of the half line from the left margin, y in steps of the
    // vertical grid step from the top margin, halves rounding away from the origin. A step of
    // 0 or less leaves that axis as it is.
    static LPoint SnapToDrawingGrid(LPoint point);
    static LSize SnapToDrawingSteps(LSize offset);

    // --- Overrides ----------------------------------------------------------------------------

    void RecalcBounds() override;
    void ResetMoveOffset() override;
    void OffsetBy(LSize offset) override;
    void MoveBy(LSize offset) override;
    void SnapPointToGrid(LPoint& out, LPoint point) override;
    void SnapMoveOffset(LSize& out, LSize offset) override;
    // Handle drags move in grid steps, whatever the grid's origin.
    LSize SnapHandleStep(LSize offset) override;
    // Scales the bounds from reference's about the anchor corner of resize.from; an axis of
    // resize.from without extent is not scaled. The correction is left alone.
    std::int16_t ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                         LSize& correction) override;
    // Snaps both corners of the bounds to the grid.
    std::int16_t ApplyResize(const ResizeDescription& resize) override;
    // Same class, bounds and frame; pen and colour those of a new shape.
    CRectObList* Clone() override;
    CRectObList* HitSelectedHandle(LPoint point, std::int16_t tolerance) override;
    CRectObList* HitSelectedBody(LPoint point, std::int16_t tolerance) override;
    std::int16_t FindContainerAt(LPoint point, std::int16_t tolerance, std::int32_t& bestDistance,
                                 CRectObList*& nearestLeaf, CRectObList*& container) override;
    std::int16_t CollectRange(const CRectObList* first, const CRectObList* last,
                              std::int16_t& walkState, CRectObList* destination,
                              CRectObList** owner, std::int16_t* ownerSet) override;
    std::int16_t CollectInLasso(CStroke* lasso, CRectObList* destination, CRectObList** owner,
                                std::int16_t* ownerSet) override;
    std::int16_t MergeInto(CRectObList* destination, CRectObList* source, POSITION position,
                           std::int16_t flag) override;
    void SelectInto(CRectObList* list) override;
    void ExtendFrame() override;
    std::int16_t GetRedrawMargin() override; // pen width / 2 + 1
    void CollectHints(CObList* hints) override;
    void SetStrokeWidth(std::int16_t width) override;
    void SetStrokeColor(COLORREF color) override;
    CRectObList* FindNearestChild(LPoint point, std::int16_t* index,
                                  std::int16_t tolerance) override;

    // A shape has no children, no text, no runs and no fonts, and never vetoes a format.
    CRectObList* GetFirstLeaf() override;
    CRectObList* GetLastLeaf() override;
    CRectObList* FindParent(const CObject* object) override;
    std::int16_t RecalcLayout(CDC* dc, std::int32_t reserved, std::int16_t fontSelected) override;
    std::int16_t HasMarkedChild(std::int16_t directOnly, std::int16_t which) override;
    std::int16_t IsEmpty() const override;
    std::int16_t IsVoid() const override;
    std::int16_t HasContent() const override;
    void CountImages(std::int16_t& count, CRectObList*& lastImage, const LRect* filter,
                     std::int16_t release) override;
    void CollectRunMarks(CRectObList* starts, CRectObList* ends) override;
    void CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents) override;
    void SetFontIndex(std::int16_t index) override;
    void SetLogFont(const LOGFONT& font) override;
    void SetAlignment(std::int16_t mode, CObList* hints) override;
    std::int16_t SetBold(std::int16_t on) override;
    std::int16_t SetItalic(std::int16_t on) override;
    std::int16_t SetStrikeOut(std::int16_t on) override;
    std::int16_t SetUnderline(std::int16_t on) override;
    std::int16_t IsBold() override;
    std::int16_t IsItalic() override;
    std::int16_t IsStrikeOut() override;
    std::int16_t IsUnderline() override;
    std::int16_t ChangeFontSize(std::int16_t points) override;
    std::int16_t IsAlignedLeft() override;
    std::int16_t IsAlignedRight() override;
    std::int16_t IsCentered() override;
    std::int16_t ApplyFormat(CRectObList* source, CObList* hints) override;

    void SetPenWidth(std::int16_t width) { m_penWidth = width; }
    void SetColor(COLORREF color) { m_color = color; }

protected:
    // Selects the shape's pen into dc for one Draw: 1 pixel in NOT-XOR mode (feedback), else
    // the pen width in pixels at the mapper's scale, at least 1. Deselects it when it goes;
    // Made() is false when no pen could be created (nothing is then drawn).
    class PenScope {
    public:
        PenScope(CDC& dc, const CCoordMapper& mapper, const CShape& shape);
        ~PenScope();
        PenScope(const PenScope&) = delete;
        PenScope& operator=(const PenScope&) = delete;
        bool Made() const { return m_made; }

    private:
        CDC& m_dc;
        CPen m_pen;
        CPen* m_old = nullptr;
        bool m_made = false;
    };

    // Runs draw(dc, mapper) for every mapper of mappers with dc in NOT-XOR mode, restoring the
    // mode afterwards; nothing without a context or mappers.
    template <class Figure>
    static void DrawFeedback(CDC* dc, CCoordMapperList* mappers, Figure draw);

    // The rubber band of the box shapes (rectangle, ellipse, tracker, picture): the bounds
    // start as one point and their bottom-right corner follows the pen. Feedback is drawn
    // with DrawBoxFeedback in NOT-XOR mode; a box without width or height is not drawn.
    enum class BoxTrack {
        Snapped, // points snap to the drawing grid
        Free     // points as given; NoTrackPoint only erases
    };
    void BeginBox(LPoint point, BoxTrack mode);
    void TrackBox(CDC* dc, CCoordMapperList* mappers, LPoint point, BoxTrack mode);
    // Normalises the bounds; 1 when they have a width and a height.
    std::int16_t EndBox();
    void DrawBoxFeedbackThrough(CDC* dc, CCoordMapperList* mappers);
    // The figure of the rubber band, with the shape's pen; nothing in this class.
    virtual void DrawBoxFeedback(CDC& dc, const CCoordMapper& mapper);

    std::int16_t m_penWidth = 1;
    COLORREF m_color = 0;
};

template <class Figure>
void CShape::DrawFeedback(CDC* dc, CCoordMapperList* mappers, Figure draw) {
    if (!dc || !mappers)
        return;
    const int oldMode = dc->SetROP2(R2_NOTXORPEN);
    for (CObject* mapper : *mappers)
        draw(*dc, *static_cast<CCoordMapper*>(mapper));
    dc->SetROP2(oldMode);
}
