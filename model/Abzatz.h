// A text block: words and ink clusters laid out on the ruled lines of the page between a left
// and a right indent, with a first-line indent, an alignment and a line pitch.
#pragma once

#include "model/RectObList.h"

#include <cstdint>
#include <vector>

// Children stand in reading order: by line, and left to right within a line. A text line of
// the block is a maximal run of consecutive children on one line number.
//
// Plain ink clusters (which files and merges can bring) take part as ink words of blank width
// 1 without a leading space of their own: their baseline is their bounds' bottom, and their
// line is computed from it as a word's would be. They are never cast to words.
//
// Indents are absolute x values; Unset16 means not set. Lines, pages and the grids come from
// PageMetrics: a block is laid out only while its document is current. Every walk over the
// children goes by position; a reflow costs in proportion to the words from where it starts to
// the block's end, plus one pass of plain integer work over the block (bounds, pitch).
//
// Hints appended to caller lists are RectHints owned by the list's owner.
class CAbzatz : public CRectObList {
    DECLARE_DYNCREATE(CAbzatz)

public:
    // Alignment bits.
    static constexpr WORD AlignLeft = 1;
    static constexpr WORD AlignRight = 2;
    static constexpr WORD AlignCentre = 4;

    // The ABZATZ record: the list's record and the eight words, the spacing after last.
    void SerializeIso(CObjectArchive& archive) override;

    CAbzatz();
    // Removes every child through the journal and destroys it.
    ~CAbzatz() override;

    // --- Fields -------------------------------------------------------------------------------

    std::int16_t GetInkWordGap() const { return m_inkWordGap; }
    void SetInkWordGap(std::int16_t gap) { m_inkWordGap = gap; }
    std::int16_t GetLeftIndent() const { return m_leftIndent; }
    std::int16_t GetRightIndent() const { return m_rightIndent; }
    // The stored pitch as it is; layout reads a pitch below 1 as 1.
    std::int16_t GetLinePitch() const { return m_linePitch; }
    void SetLinePitch(std::int16_t pitch) { m_linePitch = pitch; }
    std::int16_t GetSpacingAfter() const { return m_spacingAfter; }
    void SetSpacingAfter(std::int16_t spacing) { m_spacingAfter = spacing; }
    WORD GetAlignment() const { return m_alignment; }
    // The alignment word as it is, for files and peers: any bits are taken.
    void SetAlignmentWord(WORD alignment) { m_alignment = alignment; }
    // The indents stored unsnapped, for files and peers.
    void SetIndentsUnsnapped(std::int16_t left, std::int16_t right) {
        SetLeftIndentField(left);
        SetRightIndentField(right);
    }
    // The first-line indent as stored (Unset16 when not set).
    std::int16_t GetStoredFirstIndent() const { return m_firstIndent; }

    // --- The block's own slots ----------------------------------------------------------------

    // The alignment becomes bits (1 left, 2 right, 4 centred; other bits of the word stay).
    // One of the three must be given (an assertion for the program's own calls).
    virtual void SetAlignMode(WORD bits);
    // Unset16 clears; any other x is stored snapped (SnapIndent, SnapCoord (x, 0)).
    virtual void SetLeftIndent(std::int32_t x);
    virtual void SetRightIndent(std::int32_t x);
    // Places the words from position to the block's end, the first after x on line of the
    // page at pageStart; wraps at the right indent, first squeezing the blanks of the line's
    // words after the stop word. hints receives the words the squeeze moved.
    virtual void FlowWords(POSITION position, std::int32_t x, std::int16_t line,
                           std::int32_t pageStart, CRectObList* stop, CObList* hints);
    // sign -1 moves every line from position on back to the left indent and remembers the
    // children's bounds; sign 1 applies the alignment and hands hints for every child that
    // moved since (its old and new bounds) to hints. allLines 0 leaves the first line alone.
    virtual void AlignLinesWithHints(std::int16_t sign, CObList* hints, POSITION position,
                                     std::int16_t allLines);
    // The x shift that aligns line (sign 1) or undoes the alignment (sign -1).
    virtual std::int32_t GetLineShift(CRectObList* line, std::int16_t sign);
    // The start of line's column (for the first line less its first blank and the first-line
    // indent), or the right of its last word; Unset16 for an empty or null line.
    virtual std::int32_t GetLineLeft(CRectObList* line);
    virtual std::int32_t GetLineRight(CRectObList* line);
    // line (emptied first) receives the children of the line of the child at position; the
    // answer is the position of the following line's first child, null after the last line.
    virtual POSITION GetNextLine(POSITION position, CRectObList* line);
    virtual void CopyFormat(const CAbzatz& source);
    // x rounded to the indent grid: half line spacings from the page's left margin, halves
    // away from the margin. A grid step of 0 keeps x.
    virtual std::int32_t SnapIndent(std::int32_t x);
    // SnapIndent for x, then SnapToNextLine.
    virtual void SnapTextPoint(LPoint point, LPoint& out);
    // The first ruled line at or below point's y, never above its page's top margin.
    virtual void SnapToNextLine(LPoint point, LPoint& out);
    // Fits the indents (or the values given) to the first line under the alignment; null
    // arguments mean the block's own indents and their width.
    virtual void FitIndentsToFirstLine(std::int32_t* left, std::int32_t* right,
                                       std::int32_t* width);
    // FindNeighbourGap measured on the bounds.
    virtual CRectObList* FindNeighbourGapByBounds(CRectObList* list, std::int32_t* gap,
                                                  std::int16_t flag);

    // --- Non-virtual layout helpers -----------------------------------------------------------

    // Tries to keep the overflowing word w on its line by squeezing the leading spaces of the
    // words before it (those after stop); answers the x at which w ends exactly at the right
    // indent, or the left indent when w must wrap.
    std::int32_t WrapLine(POSITION wPosition, std::int16_t line, CRectObList* stop, CObList* hints,
                          std::int32_t overflow);
    // Takes overflow out of the positive entries, proportionally first; false, changing
    // nothing that matters, when they cannot give that much.
    static bool SqueezeSpaces(std::int16_t* spaces, int count, std::int32_t overflow);
    // The line numbers and page starts of the first and last child; (NoLine, 0) when empty.
    void GetLineRange(std::int16_t& firstLine, std::int16_t& lastLine, std::int32_t& firstPageStart,
                      std::int32_t& lastPageStart);
    // The grid steps and the number of ruled lines a page holds (at least 1).
    static std::int32_t LinesPerPage();
    // The line of child's baseline, and the page start of it.
    static std::int16_t LineOf(CRectObList& child, std::int32_t* pageStart = nullptr);

    // --- Overrides: structure -----------------------------------------------------------------

    // "CLogos" and "CCluster", by run-time class name.
    std::int16_t CanHoldChild(CRectObList* object) override;
    CRectObList* GetFirstItem() override;
    CRectObList* CreateEmptyCopy() override;
    // The base rectangles, the format and the space before.
    void CopyRects(const CRectObList& source) override;
    // An empty block with the bounds, frame and indents; no words.
    CRectObList* Duplicate() override;
    // The words' texts, then a line feed; 0 for an empty block.
    std::int16_t AppendText(CString& text, std::int16_t separator,
                            std::int16_t placeholder = 0) override;

    // --- Overrides: indents, alignment and format ---------------------------------------------

    // Unset: Unset16 for selector 1, else 0. Set: unless selector 2, snapped again first.
    std::int16_t GetFirstIndent(std::int16_t selector) override;
    // Unset16 clears; otherwise stored rounded to half line spacings.
    void SetFirstIndent(std::int16_t indent) override;
    void ShiftFirstIndent(std::int16_t amount) override;
    std::int16_t IsAlignedLeft() override;
    std::int16_t IsAlignedRight() override;
    std::int16_t IsCentered() override;
    // Sets the alignment and lays the block out again; hints receives the children's old and
    // new bounds and frames.
    void SetAlignment(std::int16_t mode, CObList* hints) override;
    // From a block of this class: the format, keeping the left indent and the width of the
    // source's column. 0 from anything else.
    std::int16_t ApplyFormat(CRectObList* source, CObList* hints) override;
    // The space before the first line (Unset16 when not set).
    std::int16_t GetLeadingSpace() override;
    void SetLeadingSpace(std::int16_t space) override;

    // --- Overrides: frame, bounds and rulers --------------------------------------------------

    void UpdateFrameRect(const LRect& sides) override;
    void FrameSpan(std::int32_t& left, std::int32_t& right) override;
    void CalcFrameRect(LRect& out) override;
    void ExtendFrame() override;
    void FitFrameToNeighbours(CRectObList* list) override;
    // (left indent, frame top, right indent, frame bottom).
    void GetBoundsCopy(LRect& out) const override;
    void GetRefPoint(LPoint& out) override;
    void GetRelRefPoint(LPoint& out, CRectObList* other) override;
    void GetRulerMarks(RulerDescriptor& out) override;
    void SetRulerMarks(const RulerDescriptor& marks) override;
    std::int16_t ScalesWithFrame() override;

    // --- Overrides: drawing and hit testing ---------------------------------------------------

    void DrawSelection(CDC* dc, CCoordMapper* mapper) override;
    // The writing guides of the column within rect (the frame without one): drawn with
    // element 0 of scheme when dc and mapper are given (only the lines inside the mapper's
    // visible area are visited), collected as zero-margin hints when hints is given.
    void DrawGuides(CDC* dc, CCoordMapper* mapper, std::int16_t scheme, CObList* hints,
                    const LRect* rect) override;
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    std::int16_t FindContainerAt(LPoint point, std::int16_t tolerance, std::int32_t& bestDistance,
                                 CRectObList*& nearestLeaf, CRectObList*& container) override;
    // The nearest child by the block's own rule: the first overlapping child (kind 64), else
    // the last child the object follows (kind 32).
    CRectObList* FindBestChildFor(CRectObList* object, std::int16_t& kind,
                                  std::int16_t strict) override;

    // --- Overrides: snapping, moving and resizing ---------------------------------------------

    // The snapped x unless it lies within half a grid step of current.
    std::int32_t SnapCoord(std::int32_t value, std::int32_t current) override;
    // dx in half line spacings, dy in whole line spacings.
    void SnapMoveOffset(LSize& out, LSize offset) override;
    void OffsetBy(LSize offset) override;
    void MoveBy(LSize offset) override;
    // Moves the block keeping its first line on a ruled line of a page.
    void OffsetWithHints(LSize& offset, CObList* hints, std::int16_t* permission,
                         std::int16_t tolerance, CRectObList* reference) override;
    void PlaceAt(CRectObList* child, CObList* hints, LPoint point, std::int16_t gapFlag) override;
    // The frame as a focus rectangle in every mapper, before and after the base resize.
    void RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) override;
    std::int16_t ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                         LSize& correction) override;
    std::int16_t ApplyResize(const ResizeDescription& resize) override;

    // --- Overrides: run marks -----------------------------------------------------------------

    std::int16_t MarkSelectedRuns() override;
    void ClearRunMarks() override;
    void CollectRunMarks(CRectObList* starts, CRectObList* ends) override;
    void CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents) override;
    // The child before the first child with the run-end bit before child (its own position
    // for the first child), else child; flag tells whether the first child carried the
    // run-start bit. Every mark of the block and its children is cleared.
    POSITION TakeRunStart(POSITION child, std::int16_t& flag) override;

    // --- Overrides: layout --------------------------------------------------------------------

    // Places the words of list's head (a text block) into this block.
    void InsertObjects(CRectObList* list, CObList* hints, std::int16_t force, std::int16_t fromWord,
                       std::int16_t keepIndents) override;
    std::int16_t Reflow(CRectObList* word, CObList* hints, std::int16_t force,
                        std::int16_t fromWord, std::int16_t hintWord,
                        std::int16_t keepFirstIndent) override;
    // The line pitch from the most frequent line step; with flag, the first-line indent from
    // the first line.
    void DetectLinePitch(std::int16_t flag) override;

    // --- Overrides: gestures ------------------------------------------------------------------

    // Each answers 0 and changes nothing when it finds no child to act on.
    std::int16_t GestureSelectToEnd(LPoint hotSpot, const LRect& rect, CRectObList* list,
                                    LSize& extent) override;
    std::int16_t GestureSelectCovered(LPoint hotSpot, const LRect& rect,
                                      CRectObList* list) override;
    std::int16_t GestureSelectRect(LPoint hotSpot, const LRect& rect, CRectObList* list) override;
    std::int16_t GestureSplitWord(LPoint hotSpot, const LRect& rect, CRectObList* list) override;
    std::int16_t GestureJoinWords(LPoint hotSpot, const LRect& rect, CRectObList* list) override;
    // Joins the selected words into the first (-1: list then holds exactly the words absorbed,
    // for the caller to remove), or selects the range between the selection and hotSpot (0).
    std::int16_t GestureRegroup(LPoint hotSpot, const LRect& rect, CRectObList* list, CDC* dc,
                                std::int32_t reserved) override;
    void SelectFirstLine(CRectObList* list, std::int16_t select) override;

private:
    // The grid step of the indents: half the line spacing.
    static std::int32_t IndentStep();
    // The first-line indent, 0 when not set.
    std::int32_t FirstIndentOrZero() const;
    // The frame's left that setting its right side gives.
    std::int32_t FrameLeftWithRight() const;
    // Moves the children from position on by offset, with hints for each that moved.
    void OffsetChildrenWithHints(POSITION position, LSize offset, CObList* hints);
    // The position of child, searched from the tail (a reflow's cost runs to the block's end).
    POSITION FindFromTail(const CObject* child) const;
    // The child whose frame has the largest overlap with rect; the earlier one on a tie.
    POSITION MostCoveredChild(const LRect& rect) const;
    // Moves child so that its left edge is at x and its baseline on line of pageStart's page.
    static void PlaceOnLine(CRectObList& child, std::int32_t x, std::int16_t line,
                            std::int32_t pageStart);
    // Reflow's steps from the run start to the alignment; answers whether the extent changed.
    std::int16_t FlowFrom(CRectObList* word, std::int16_t fromWord);
    // InsertObjects for a block q other than this one: q's objects move in after the child
    // that r belongs after; a tail that must follow q's block goes back into q, which is
    // appended to list again. An emptied q is destroyed.
    void InsertWordsOf(CAbzatz& q, CRectObList& r, CRectObList& list, CObList* hints,
                       std::int16_t force, std::int16_t fromWord);
    // Walks the runs of selected children, setting (set) or clearing their marks.
    std::int16_t WalkRuns(bool set);
    void DiscardHints(CObList& hints);
    // Every write of the indents goes through these: the frame's left is taken from the left
    // and first-line indents, and the side indents are part of what GetBoundsCopy answers.
    void SetLeftIndentField(std::int16_t indent) {
        if (indent != m_leftIndent) {
            NoteFrameChange();
            NoteBoundsCopyChange();
        }
        m_leftIndent = indent;
    }
    void SetFirstIndentField(std::int16_t indent) {
        if (indent != m_firstIndent)
            NoteFrameChange();
        m_firstIndent = indent;
    }
    void SetRightIndentField(std::int16_t indent) {
        if (indent != m_rightIndent)
            NoteBoundsCopyChange();
        m_rightIndent = indent;
    }

    std::int16_t m_inkWordGap = 0;
    std::int16_t m_leftIndent = Unset16;
    std::int16_t m_rightIndent = Unset16;
    std::int16_t m_linePitch = 1;
    std::int16_t m_firstIndent = Unset16;
    std::int16_t m_spaceBefore = Unset16;
    std::int16_t m_spacingAfter = 0;
    WORD m_alignment = AlignLeft;

    // The children's bounds remembered by AlignLinesWithHints between its two calls, in order.
    std::vector<LRect> m_alignRects;
    // The hints a reflow collects before handing them on.
    CObList m_hints;
};
