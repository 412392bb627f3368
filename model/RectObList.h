// The base of every object of a document and of the document's root list: an ordered list of
// child objects that is at the same time an object with geometry (bounds, frame, a pending
// move offset), a flags word and the code of its last hit test.
//
// Every operation of the object family is a virtual of this class with a default, usually
// asking every child or answering a neutral value; the derived classes override what concerns
// them. "Every child" means the children in list order that are object lists themselves;
// other children (ink strokes) belong to classes that override the operations reaching them.
// Answers called "AND" are 1 only when every child answered nonzero (an empty list answers 1);
// every child is asked even after a 0.
//
// Ownership: the destructor releases the list cells only and deletes no child. A class whose
// children it owns deletes them in its own destructor through DeleteWithUndo; the document
// empties its root list itself. Reference lists (the selection, collections) hold objects
// owned elsewhere.
#pragma once

#include "model/LRect.h"
#include "model/ResizeDescription.h"
#include "model/RulerDescriptor.h"
#include "platform/LogFont.h"
#include "platform/ObList.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <span>

class CCoordMapper;
class ExtentIndex;
class CCoordMapperList;
class CDC;
class CObjectArchive;
class CStroke;

class CRectObList : public CObList {
    DECLARE_DYNCREATE(CRectObList)

public:
    // Bits of the flags word.
    static constexpr WORD FlagSelected = 0x01;
    static constexpr WORD FlagEndMark = 0x02;           // ends a selected run
    static constexpr WORD FlagErased = 0x04;            // the eraser cut gaps into strokes
    static constexpr WORD FlagRunStart = 0x08;          // before a selected run of a text block
    static constexpr WORD FlagRunEnd = 0x10;            // after such a run
    static constexpr WORD FlagLeadingSpaceFixed = 0x20; // text editing set the leading space
    static constexpr WORD FlagTouched = 0x40;           // a gesture or the eraser touched it

    // Hit codes: a miss, the body (or the frame edge of a selected object), 1 to 8 a handle.
    static constexpr std::int16_t HitMiss = -1;
    static constexpr std::int16_t HitBody = 0;

    static constexpr std::int16_t NoFont = -1;
    static constexpr std::int16_t NoLine = NoValue16;

    // No children, move offset (0, 0), bounds and frame EmptyLRect, flags 0, not journaled,
    // last hit a miss.
    CRectObList();
    ~CRectObList() override;

    // --- Fields -------------------------------------------------------------------------------

    const LSize& GetMoveOffset() const { return m_moveOffset; }
    void SetMoveOffset(LSize offset) { m_moveOffset = offset; }
    // Nonzero while the object hangs in a list whose changes the undo journal records; set
    // by the journal's wrappers.
    std::int16_t GetJournaled() const { return m_journaled; }
    void SetJournaled(std::int16_t journaled) { m_journaled = journaled; }
    // The code of the last hit test; meaningful only after one.
    std::int16_t GetLastHit() const { return m_lastHit; }
    void SetLastHit(std::int16_t code);
    const LRect& GetBoundsRect() const { return m_boundsRect; }
    const LRect& GetFrameRect() const { return m_frameRect; }

    // --- Flags --------------------------------------------------------------------------------

    void SetFlags(WORD bits);
    void ClearFlags(WORD bits);
    // The flags of mask that are set.
    WORD TestFlags(WORD mask) const { return static_cast<WORD>(m_flags & mask); }
    void SetSelected(BOOL selected) { SetOrClear(FlagSelected, selected); }
    void SetEndMark(BOOL endMark) { SetOrClear(FlagEndMark, endMark); }
    void SetErased(BOOL erased) { SetOrClear(FlagErased, erased); }
    void SetFlagsWord(WORD flags);
    BOOL IsSelected() const { return TestFlags(FlagSelected) != 0; }
    // The marked test: the touched bit when which is nonzero, else the selected bit.
    BOOL IsMarked(std::int16_t which) const {
        return TestFlags(which ? FlagTouched : FlagSelected) != 0;
    }

    // --- Children -----------------------------------------------------------------------------

    // The child before or after child; null when child is absent or has no neighbour there.
    // Each looks child up in the list from the head.
    virtual CObject* GetPrevChild(const CObject* child) const;
    virtual CObject* GetNextChild(const CObject* child) const;
    // The first leaf of the first child with content (HasContent), from the head; null when
    // no child has content. GetLastLeaf mirrors it from the tail.
    virtual CRectObList* GetFirstLeaf();
    virtual CRectObList* GetLastLeaf();
    // The nearest child before or after child that has content; null when none or child is
    // absent.
    virtual CRectObList* GetPrevContentChild(const CObject* child) const;
    virtual CRectObList* GetNextContentChild(const CObject* child) const;
    // This list when object is a direct child, else the first non-null answer of the children.
    virtual CRectObList* FindParent(const CObject* object);
    // The first non-null answer of the children, from the head or from the tail.
    virtual CRectObList* GetFirstLeafOnLine(std::int16_t line);
    virtual CRectObList* GetLastLeafOnLine(std::int16_t line);
    // 1 when a child passes IsMarked(which), or, unless directOnly, a child answers 1 to
    // HasMarkedChild(0, 0).
    virtual std::int16_t HasMarkedChild(std::int16_t directOnly, std::int16_t which);
    // 1 when there are no children.
    virtual std::int16_t IsEmpty() const;
    virtual std::int16_t IsVoid() const;
    // 1 when some child has content.
    virtual std::int16_t HasContent() const;
    // 0: the base holds no child of its own choosing.
    virtual std::int16_t CanHoldChild(CRectObList* object);
    virtual std::int16_t AddChild(CRectObList* object);
    virtual CRectObList* GetFirstItem();
    // An empty object of this object's kind for MergeInto; null in the base.
    virtual CRectObList* CreateEmptyCopy();

    // --- Bounds, frame and layout -------------------------------------------------------------

    // Bounds = the union of the children's bounds, from EmptyLRect.
    virtual void RecalcBounds();
    // Every child's RecalcLayout with the same arguments, then RecalcBounds; answers 1.
    // reserved is passed on untouched; fontSelected: the context already holds the font.
    virtual std::int16_t RecalcLayout(CDC* dc, std::int32_t reserved, std::int16_t fontSelected);
    // The writable bounds and frame: the object takes either as changed by the caller.
    virtual LRect& GetBoundsRect() { return MutableBounds(); }
    virtual LRect& GetFrameRect() { return MutableFrame(); }
    // The bounds that the placement walks compare. An override tells NoteBoundsCopyChange of
    // every change of what it answers beyond the bounds. The bottom of the copy is the bottom
    // of the bounds or of the frame: the caret's hit walk starts where the extents index says
    // an object can first reach a point.
    virtual void GetBoundsCopy(LRect& out) const;
    virtual void SetFrameRect(const LRect& frame);
    // Bounds and frame copied from source.
    virtual void CopyRects(const CRectObList& source);
    // Sets each side of the frame whose field in sides is nonzero to that side of the bounds.
    virtual void UpdateFrameRect(const LRect& sides);
    // The left and right that UpdateFrameRect of the left and right sides would give the
    // frame, which is left as it is.
    virtual void FrameSpan(std::int32_t& left, std::int32_t& right);
    // The frame that UpdateFrameRect with every side would give; the frame stays as it is.
    virtual void CalcFrameRect(LRect& out);
    // Fits the frame into the gaps between the other children of list.
    virtual void FitFrameToNeighbours(CRectObList* list);
    virtual void PrepareFrame();
    // UpdateFrameRect with every side (kept), then 1 when the frame and rect do not meet.
    virtual std::int16_t IsOutside(const LRect& rect);
    // Lays the frame out as if object were appended: see the placement of new objects.
    virtual void InsertWithLayout(CRectObList* parent, CRectObList* object, const LRect& limit,
                                  std::int16_t word);
    virtual void ExtendFrame();
    // Adjusts rect to the object's proportions; 0: nothing to adjust.
    virtual std::int16_t AdjustProportions(LRect& rect);
    virtual std::int16_t KeepsProportions();
    virtual std::int16_t ScalesWithFrame();
    // The reference point for placing: (left, bottom) of the bounds.
    virtual void GetRefPoint(LPoint& out);
    // (0, 0) without other; else other's GetRefPoint less this object's top-left, its y
    // increased by GetLeadingSpace (Unset16 counts as 0).
    virtual void GetRelRefPoint(LPoint& out, CRectObList* other);
    // Page arithmetic on the current document's page height.
    virtual std::int32_t GetPageStart(std::int32_t y);
    virtual std::int32_t GetBottomPageStart();
    // GetBottomPageStart for the frame given (the one CalcFrameRect gives).
    std::int32_t BottomPageStartOf(const LRect& frame);
    virtual std::int32_t GetTopPageStart();
    // The first-line marker NoRulerMarker and the bounds.
    virtual void GetRulerMarks(RulerDescriptor& out);
    // Bounds = marks.rect unless that is the null rectangle.
    virtual void SetRulerMarks(const RulerDescriptor& marks);

    // --- Drawing ------------------------------------------------------------------------------

    virtual std::int16_t Draw(CDC* dc, CCoordMapper* mapper);
    virtual void DrawSelection(CDC* dc, CCoordMapper* mapper);
    // The writing guides, drawn (dc and mapper given) or collected as hints; each of dc,
    // mapper, hints and rect may be null. Nothing in the base.
    virtual void DrawGuides(CDC* dc, CCoordMapper* mapper, std::int16_t scheme, CObList* hints,
                            const LRect* rect);
    // Pen-width units (hundredths of an inch) by which redraw areas are widened.
    virtual std::int16_t GetRedrawMargin();
    // Half the side of a selection handle in pixels: 6 when selected, else 0.
    virtual std::int16_t GetHandleSize();
    virtual WORD GetFlags() const;

    // --- Hit testing and searches -------------------------------------------------------------

    // Answers a hit code and stores it as the last hit; distance gets the squared distance.
    virtual std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance);
    virtual CRectObList* HitSelectedBody(LPoint point, std::int16_t tolerance);
    virtual CRectObList* HitSelectedHandle(LPoint point, std::int16_t tolerance);
    // index, when given, receives the position of the answer counted from 0.
    virtual CRectObList* FindNearestChild(LPoint point, std::int16_t* index,
                                          std::int16_t tolerance);
    // bestDistance is lowered by nearer leaves; start it at Largest32.
    virtual std::int16_t FindContainerAt(LPoint point, std::int16_t tolerance,
                                         std::int32_t& bestDistance, CRectObList*& nearestLeaf,
                                         CRectObList*& container);
    virtual std::int16_t CenterDistance(const CRectObList* object, std::int32_t& distance);
    virtual std::int16_t ComesBefore(const CRectObList* object);
    // kind: 32 the object follows the answer, 64 the answer is the nearest overlapping child.
    virtual CRectObList* FindBestChildFor(CRectObList* object, std::int16_t& kind,
                                          std::int16_t strict);
    // gap, when given, is lowered to the smallest gap found (start it at Largest32).
    virtual CRectObList* FindNeighbourGap(CRectObList* list, std::int32_t* gap, std::int16_t flag,
                                          std::int16_t frameFlag);

    // --- Snapping and moving ------------------------------------------------------------------

    // The point unchanged.
    virtual void SnapPointToGrid(LPoint& out, LPoint point);
    virtual std::int32_t SnapCoord(std::int32_t value, std::int32_t current);
    // How much of an accumulated move offset may be applied now: all of it.
    virtual void SnapMoveOffset(LSize& out, LSize offset);
    virtual void ResetMoveOffset();
    virtual void OffsetBy(LSize offset);
    virtual void MoveBy(LSize offset);
    // offset may be changed by the object (snapped); permission, when given, is a flag the
    // object may clear; reference is the list the object is placed among.
    virtual void OffsetWithHints(LSize& offset, CObList* hints, std::int16_t* permission,
                                 std::int16_t tolerance, CRectObList* reference);
    // Where a child goes in a text block: at point, or after the last child when point is
    // (0, 0). Nothing in the base.
    virtual void PlaceAt(CRectObList* child, CObList* hints, LPoint point, std::int16_t gapFlag);

    // --- Resizing -----------------------------------------------------------------------------

    // Resize feedback for a drag of offset by the handle of the last hit.
    virtual void RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers);
    // Scales from reference (a copy taken when the drag began); correction is in and out.
    virtual std::int16_t ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                                 LSize& correction);
    // Every child's ApplyResize; answers 1.
    virtual std::int16_t ApplyResize(const ResizeDescription& resize);

    // --- Collections and selection ------------------------------------------------------------

    // owner and ownerSet, when given, name the one list that directly holds every collected
    // leaf (null when several do).
    virtual std::int16_t CollectRange(const CRectObList* first, const CRectObList* last,
                                      std::int16_t& walkState, CRectObList* destination,
                                      CRectObList** owner, std::int16_t* ownerSet);
    virtual std::int16_t CollectInLasso(CStroke* lasso, CRectObList* destination,
                                        CRectObList** owner, std::int16_t* ownerSet);
    // Every child's SelectInto; leaves select themselves and append themselves to list.
    virtual void SelectInto(CRectObList* list);
    // Passed to every child carrying the run-start or the run-end bit.
    virtual void CollectRunMarks(CRectObList* starts, CRectObList* ends);
    // Every child.
    virtual void CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents);
    virtual std::int16_t MarkSelectedRuns();
    virtual void ClearRunMarks();
    // The position from which a reflow after removing a run starts; null in the base.
    virtual POSITION TakeRunStart(POSITION child, std::int16_t& flag);
    // Every child; hints collects one RectHint per ink cluster or shape.
    virtual void CollectHints(CObList* hints);
    // Passed to every child: pictures count themselves into count and name themselves in
    // lastImage, when they meet filter (or always without one); release unloads them.
    virtual void CountImages(std::int16_t& count, CRectObList*& lastImage, const LRect* filter,
                             std::int16_t release);

    // --- Storage ------------------------------------------------------------------------------

    // The object's record in the document archive: the children, the frame and, only while
    // ClipArchiveFlag is 1, the flags word. Loading appends the stored children and recomputes
    // the bounds from them before the frame is read.
    virtual void SerializeIso(CObjectArchive& archive);

    // --- Structure ----------------------------------------------------------------------------

    // A copy of the object and its children; null when one cannot be made.
    virtual CRectObList* Clone();
    // Clone.
    virtual CRectObList* Duplicate();
    virtual std::int16_t MergeInto(CRectObList* destination, CRectObList* source, POSITION position,
                                   std::int16_t flag);
    // The eraser: the square of halfSize around centre. extra1 and extra2 come from the
    // document's eraser and are passed on unchanged.
    virtual void PruneEmpty(LPoint centre, std::int16_t halfSize, CObList* hints,
                            std::int16_t extra1, std::int16_t extra2);
    virtual void CommitErase();
    // Moves every stroke into a cluster of its own in destination; 0 when nothing was split.
    virtual std::int16_t SplitToStrokes(CRectObList* destination);
    // Places the text blocks of list (its head per call); nothing in the base.
    virtual void InsertObjects(CRectObList* list, CObList* hints, std::int16_t force,
                               std::int16_t fromWord, std::int16_t keepIndents);
    // Lays a text block out again from word; 1 when its extent changed; 0 in the base.
    virtual std::int16_t Reflow(CRectObList* word, CObList* hints, std::int16_t force,
                                std::int16_t fromWord, std::int16_t hintWord,
                                std::int16_t keepFirstIndent);
    virtual void DetectLinePitch(std::int16_t flag);
    virtual void MergeStrokes(CRectObList* other);
    // The right-hand piece of a word cut at x; null in the base.
    virtual CRectObList* CutAt(std::int32_t x);

    // --- Format -------------------------------------------------------------------------------

    virtual std::int16_t GetFontIndex();
    // The line of the object's baseline; pageStart, when given, may receive the start of the
    // page it lies on. NoLine in the base, which writes nothing.
    virtual std::int16_t GetDefaultLine(std::int32_t* pageStart = nullptr);
    virtual std::int16_t GetFirstIndent(std::int16_t selector);
    virtual void SetFirstIndent(std::int16_t indent);
    virtual void ShiftFirstIndent(std::int16_t amount);
    // Every child.
    virtual void SetLogFont(const LOGFONT& font);
    virtual void SetFontIndex(std::int16_t index);
    // AND.
    virtual std::int16_t SetBold(std::int16_t on);
    virtual std::int16_t SetItalic(std::int16_t on);
    virtual std::int16_t SetStrikeOut(std::int16_t on);
    virtual std::int16_t SetUnderline(std::int16_t on);
    virtual std::int16_t IsBold();
    virtual std::int16_t IsItalic();
    virtual std::int16_t IsStrikeOut();
    virtual std::int16_t IsUnderline();
    // points: the size step, signed. AND.
    virtual std::int16_t ChangeFontSize(std::int16_t points);
    virtual std::int16_t IsAlignedLeft();
    virtual std::int16_t IsAlignedRight();
    virtual std::int16_t IsCentered();
    // Every child; hints, when given, collects what to redraw.
    virtual void SetAlignment(std::int16_t mode, CObList* hints);
    // Copies source's format. AND.
    virtual std::int16_t ApplyFormat(CRectObList* source, CObList* hints);
    // Every child; width in hundredths of an inch.
    virtual void SetStrokeWidth(std::int16_t width);
    virtual void SetStrokeColor(COLORREF color);
    virtual std::int16_t GetLeadingSpace();
    virtual void SetLeadingSpace(std::int16_t space);
    virtual void SetBaseLine(std::int16_t baseLine);
    virtual void SetXHeight(std::int16_t xHeight);

    // --- Text ---------------------------------------------------------------------------------

    virtual std::int16_t CharIndexFromPoint(LPoint point);
    // The null rectangle in the base.
    virtual void GetCharRect(std::int16_t index, LRect& out);
    virtual std::int16_t GetFirstCharIndex();
    virtual std::int16_t GetLastCharIndex();
    virtual std::int16_t InsertChar(std::int16_t index, char ch, CDC* dc, CCoordMapper* mapper);
    virtual std::int16_t DeleteChar(std::int16_t index, CDC* dc, CCoordMapper* mapper);
    virtual std::int16_t SplitAtChar(std::int16_t index, CRectObList*& newWord);
    // The last two arguments are those of RecalcLayout.
    virtual std::int16_t JoinWord(CRectObList* other, CDC* dc, std::int32_t reserved,
                                  std::int16_t fontSelected);
    virtual void SetText(const CString& text);
    virtual void ClearText();
    virtual std::int16_t IsTextEmpty();
    // The first child appends with separator 0, each further child with separator; stops at
    // the first child that answers 0. Answers the last answer, 0 for an empty list.
    // placeholder asks ink words to stand in as "..."; it is passed on unchanged.
    virtual std::int16_t AppendText(CString& text, std::int16_t separator,
                                    std::int16_t placeholder = 0);
    // Never reached on the base: fails an assertion and answers an empty string.
    virtual CString GetText();
    virtual std::int16_t IsInkCluster();
    virtual std::int16_t IsWord();
    virtual std::int16_t IsImage();
    virtual std::int16_t IsRectangular();

    // --- Gestures on text blocks (0 in the base) ----------------------------------------------

    // hotSpot and rect are in document units; list is the document's selection.
    virtual std::int16_t GestureSelectToEnd(LPoint hotSpot, const LRect& rect, CRectObList* list,
                                            LSize& extent);
    virtual std::int16_t GestureSelectCovered(LPoint hotSpot, const LRect& rect, CRectObList* list);
    virtual std::int16_t GestureSelectRect(LPoint hotSpot, const LRect& rect, CRectObList* list);
    virtual std::int16_t GestureSplitWord(LPoint hotSpot, const LRect& rect, CRectObList* list);
    virtual std::int16_t GestureJoinWords(LPoint hotSpot, const LRect& rect, CRectObList* list);
    // dc and reserved are those of RecalcLayout, for laying the block out again.
    virtual std::int16_t GestureRegroup(LPoint hotSpot, const LRect& rect, CRectObList* list,
                                        CDC* dc, std::int32_t reserved);
    virtual void SelectFirstLine(CRectObList* list, std::int16_t select);

    // --- Non-virtual helpers ------------------------------------------------------------------

    CRectObList* FindLastSelected() const;
    std::int16_t CountChildren(std::int16_t contentOnly) const;
    void CopyChildrenTo(CRectObList& destination, std::int16_t invert) const;
    void SelectRange(const CRectObList* first, const CRectObList* last, CRectObList* destination,
                     std::int16_t notify, std::int16_t all);
    CRectObList* FindRowEnd(CRectObList* child, std::int16_t frameFlag);
    // flags: 1 the object goes into the answer, 2 no child takes it, 4 the answer refuses it.
    CRectObList* FindTargetFor(CRectObList* object, CRectObList* reference, std::int16_t& flags);
    void MoveWithFeedback(LSize offset, CDC* dc, CCoordMapperList* mappers, std::int16_t exact);
    std::int16_t ApplyHandleDrag(LRect& rect, LSize offset);
    // The part of an accumulated handle drag that ApplyHandleDrag applies now: the offset
    // snapped by SnapPointToGrid as a point. A grid with an origin overrides it, snapping the
    // offset as a distance.
    virtual LSize SnapHandleStep(LSize offset);
    LSize SnapOffsetToLines(LSize offset) const;
    // The body hit test on rect: answers HitBody or HitMiss, distance the squared distance
    // from its centre.
    static std::int16_t HitTestBody(const LRect& rect, LPoint point, std::int32_t& distance);

    // The child as an object list; null for any other kind of object.
    static CRectObList* AsList(CObject* child);
    static const CRectObList* AsList(const CObject* child);

protected:
    LSize m_moveOffset;
    std::int16_t m_journaled = 0;

    // The bounds and the frame. Every write goes through the mutable forms, which tell the
    // extents index of the list holding the object (see ExtentIndex.h).
    const LRect& Bounds() const { return m_boundsRect; }
    const LRect& Frame() const { return m_frameRect; }
    LRect& MutableBounds() {
        NoteExtentChange();
        return m_boundsRect;
    }
    LRect& MutableFrame() {
        NoteExtentChange();
        return m_frameRect;
    }

    // Adds offset to the move offset and takes out of it what SnapMoveOffset allows now, which
    // is answered.
    LSize TakeSnappedMove(LSize offset);
    // NOT-XOR squares of GetHandleSize on each side of each point, with the black brush.
    void DrawHandles(CDC* dc, CCoordMapper* mapper, std::span<const LPoint> points);
    // The hit test of a selected object on rect: near an edge within tolerance (HitBody) or
    // on one of its eight handles (1 to 8); stored as the last hit.
    std::int16_t HitTestFrame(const LRect& rect, LPoint point, std::int32_t& distance,
                              std::int16_t tolerance);
    // The first slot of index from which FindNeighbourGap on bounds must look (own: this
    // object's bounds).
    std::size_t DecidingSlots(const ExtentIndex& index, const LRect& own, const std::int32_t* gap,
                              std::int16_t flag);
    // Draw through every mapper of mappers; nothing without a context or mappers.
    void DrawThrough(CDC* dc, CCoordMapperList* mappers);

    // --- The run-end and last-hit marks -----------------------------------------------------

public:
    // The objects alive that carry FlagRunEnd, and those whose last hit code is not HitMiss,
    // in no particular order, so that a walk that reads or writes these marks of a long list's
    // children need not visit every child. A call that changes the marks may reorder them.
    static std::span<CRectObList* const> RunEndObjects();
    static std::span<CRectObList* const> HitObjects();
    // How many times an object took FlagRunEnd, so far.
    static unsigned long long RunEndMarksMade();

protected:
    // Every write of the flags word and of the last hit code goes through these, which keep
    // the sets above.
    void WriteFlags(WORD flags) {
        if ((flags ^ m_flags) & FlagRunEnd)
            NoteRunEnd((flags & FlagRunEnd) != 0);
        m_flags = flags;
    }
    void WriteLastHit(std::int16_t code) {
        if ((code == HitMiss) != (m_lastHit == HitMiss))
            NoteHit(code != HitMiss);
        m_lastHit = code;
    }

private:
    static constexpr std::uint32_t Unmarked = static_cast<std::uint32_t>(-1);
    struct Marks;
    void NoteRunEnd(bool marked);
    void NoteHit(bool hit);

    WORD m_flags = 0;
    std::int16_t m_lastHit = HitMiss;
    // The places of this object in the two sets; Unmarked when it is not in one.
    std::uint32_t m_runEndSlot = Unmarked;
    std::uint32_t m_hitSlot = Unmarked;

protected:
    // --- What GetBoundsCopy answers beyond the bounds --------------------------------------------

    // For an override of GetBoundsCopy: what it answers is about to change, which the extents
    // index of the list holding the object must hear of.
    void NoteBoundsCopyChange() { NoteExtentChange(); }

private:
    friend class ExtentIndex;

    void SetOrClear(WORD bit, BOOL set) { set ? SetFlags(bit) : ClearFlags(bit); }
    void NoteExtentChange() {
        if (m_extentIndex || m_frameLink)
            NoteExtentChangeSlow();
    }
    void NoteExtentChangeSlow();

    LRect m_boundsRect = EmptyLRect;
    LRect m_frameRect = EmptyLRect;
    // The index that lists this object (its id, 0 for none) and the object's slot there, and
    // the index of this list's own children, made on the first indexed walk over them.
    std::uint32_t m_extentIndex = 0;
    std::uint32_t m_extentSlot = 0;
    mutable std::unique_ptr<ExtentIndex> m_extents;

    // --- The extents index's frame cache and its second link -----------------------------------
    // The index of the list holding a block caches the frame CalcFrameRect gives it and stamps
    // the block's head and tail with a second link (the index's id and the block's slot), so
    // that what the block's frame is taken from tells that index when it changes.
protected:
    // This object's frame changes in a way its bounds and frame writes do not show (its indents).
    void NoteFrameChange() {
        if (m_extentIndex)
            NoteFrameChangeSlow();
    }
    // A field that the frame of the block holding this object is taken from changes (a
    // word's line or baseline).
    void NoteFrameSource() {
        if (m_frameLink)
            NoteFrameSourceSlow();
    }
    // The cells changed: a block's head, tail and emptiness go into its frame.
    void OnCellsChanged() override { NoteFrameChange(); }
    // The writable frame, for a write that is not put back even while the frame is being
    // worked out and restored (a word given its line on the way).
    LRect& LastingFrame() {
        if (m_extentIndex || m_frameLink)
            NoteLastingChangeSlow();
        return m_frameRect;
    }

private:
    void NoteFrameChangeSlow();
    void NoteFrameSourceSlow();
    void NoteLastingChangeSlow();

    std::uint32_t m_frameLink = 0;
    std::uint32_t m_frameLinkSlot = 0;
};
