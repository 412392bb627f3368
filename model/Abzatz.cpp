/*
 * Lays out a text block: a list of words and clusters set on the page's line grid between a left
 * and a right indent. Reflow is the centre of it. It takes the lines back to the left indent,
 * flows the children from a chosen word with squeezing and wrapping, shifts the lines to their
 * alignment again and then renews bounds, frame and line pitch. Redraw rectangles gather in
 * m_hints and pass to the caller at the end. Selecting and removing words leaves run marks on the
 * neighbours, and the next flow reads them to find its start and clears them.
 */
#include "model/Abzatz.h"

#include "model/ChangedLists.h"
#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/CurrentDocument.h"
#include "model/Logos.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/SchemeBrushes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

IMPLEMENT_DYNCREATE(CAbzatz, CRectObList)

namespace {

// A resize flag that keeps the first line where it is.
constexpr WORD ResizeKeepsFirstLine = 0x08;
// Words closer than this on one line are the two pieces of a word a selection split.
constexpr std::int64_t PieceGap = 20;

std::int16_t Clamp16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767));
}

// A set 16-bit value (an indent): held below Unset16, which means "not set".
std::int16_t SetValue16(std::int64_t v) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32767, Unset16 - 1));
}

std::int64_t Abs64(std::int64_t v) {
    return v < 0 ? -v : v;
}

// The sides are widened before they are subtracted and multiplied, so large 32-bit coordinates do
// not overflow.
std::int64_t Area(const LRect& r) {
    return (std::int64_t{r.right} - r.left) * (std::int64_t{r.bottom} - r.top);
}

bool Overlaps(const LRect& a, const LRect& b) {
    LRect overlap;
    return overlap.IntersectRect(a, b) != FALSE;
}

// Only CLogos answers IsWord: a virtual call is much cheaper than a cast on the walks that
// visit every child of a long block.
CLogos* AsWord(CRectObList* child) {
    return child && child->IsWord() ? static_cast<CLogos*>(child) : nullptr;
}

// A plain cluster counts as an ink word of blank width 1.
std::int16_t BlankWidth(CRectObList& child) {
    CLogos* word = AsWord(&child);
    return word ? word->GetSpaceWidth() : std::int16_t{1};
}

// A cluster's baseline is its bounds' bottom.
std::int64_t BaseLineOffset(CRectObList& child) {
    if (CLogos* word = AsWord(&child))
        return word->GetBaseLineOffset();
    return std::int64_t{child.GetBoundsRect().bottom} - child.GetBoundsRect().top;
}

// Answers true only for a word that holds text. Ink words and clusters answer false, and FlowWords
// gives them the ink gap instead of a blank.
bool IsTextWord(CRectObList& child) {
    CLogos* word = AsWord(&child);
    return word && word->IsTextEmpty() == 0;
}

// The leading space a child stands with; 0 for none (and for a cluster).
std::int64_t LeadingSpaceOf(CRectObList& child) {
    const std::int16_t space = child.GetLeadingSpace();
    return space == Unset16 ? 0 : space;
}

// The hint is allocated here and belongs to the list. Whoever empties the list must delete it, as
// DiscardHints does. Without a list nothing is allocated.
void AddHint(CObList* hints, const LRect& rect, std::int16_t margin) {
    if (hints)
        hints->AddTail(new RectHint(rect, margin));
}

// The old and new bounds of a child that moved.
void AddMoveHints(CObList* hints, const LRect& before, CRectObList& child) {
    if (!hints || before == child.GetBoundsRect())
        return;
    const std::int16_t margin = child.GetRedrawMargin();
    AddHint(hints, before, margin);
    AddHint(hints, child.GetBoundsRect(), margin);
}

CRectObList* ChildAt(const CObList& list, POSITION position) {
    return position ? CRectObList::AsList(list.GetAt(position)) : nullptr;
}

// Answers null before the head and for a null position, so calls can be chained and used as a loop
// step without a separate test.
POSITION PrevPosition(const CObList& list, POSITION position) {
    if (!position)
        return nullptr;
    list.GetPrev(position);
    return position;
}

POSITION NextPosition(const CObList& list, POSITION position) {
    if (!position)
        return nullptr;
    list.GetNext(position);
    return position;
}

std::int64_t Sign(std::int64_t v) {
    return v < 0 ? -1 : 1;
}

// |v| rounded to whole steps, halves up, with the sign of v; a step of 0 keeps v.
std::int64_t RoundToSteps(std::int64_t v, std::int64_t step) {
    if (step <= 0)
        return v;
    // Rounding the absolute value keeps both directions alike. With a step of 20, 29 gives 20, 30
    // gives 40 and -30 gives -40.
    return Sign(v) * ((Abs64(v) + step / 2) / step * step);
}

} // namespace

CAbzatz::CAbzatz() = default;

CAbzatz::~CAbzatz() {
    // Children leave through the journal's own remove and delete calls. The hints are not
    // journaled and are simply deleted.
    while (GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(*this));
    DiscardHints(m_hints);
}

void CAbzatz::DiscardHints(CObList& hints) {
    while (!hints.IsEmpty())
        delete hints.RemoveHead();
}

// --- Grids and lines ---------------------------------------------------------------------------

std::int32_t CAbzatz::IndentStep() {
    return PageMetrics.lineSpacing >> 1;
}

std::int32_t CAbzatz::LinesPerPage() {
    const std::int64_t spacing = PageMetrics.lineSpacing;
    if (spacing <= 0)
        return 1;
    // At least 1 is answered, because FlowWords divides by the result and DetectLinePitch uses it
    // as a vector size. A height of 1000 with margins of 100 and 100 and a spacing of 40 gives 20
    // lines.
    const std::int64_t lines =
        (std::int64_t{PageMetrics.height} - PageMetrics.bottom - PageMetrics.top) / spacing;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(lines, 1, 32767));
}

// A word is asked for its own line, while a cluster's line is worked out from the bottom of its
// bounds. The page start is written even when the answer is NoLine, which a spacing of 0 or less
// gives a cluster.
std::int16_t CAbzatz::LineOf(CRectObList& child, std::int32_t* pageStart) {
    if (CLogos* word = AsWord(&child))
        return word->GetLine(pageStart);
    const std::int32_t y = child.GetBoundsRect().bottom;
    const std::int32_t start = child.GetPageStart(y);
    if (pageStart)
        *pageStart = start;
    const std::int64_t spacing = PageMetrics.lineSpacing;
    if (spacing <= 0)
        return NoLine;
    const std::int64_t rise = std::int64_t{y} - start - PageMetrics.top;
    std::int64_t line = rise / spacing;
    if (rise % spacing > spacing / 2)
        ++line;
    return Clamp16(line);
}

void CAbzatz::PlaceOnLine(CRectObList& child, std::int32_t x, std::int16_t line,
                          std::int32_t pageStart) {
    const std::int64_t top = std::int64_t{line} * PageMetrics.lineSpacing - BaseLineOffset(child) +
                             PageMetrics.top + pageStart;
    const LRect& bounds = child.GetBoundsRect();
    const LSize offset{Clamp32(std::int64_t{x} - bounds.left), Clamp32(top - bounds.top)};
    if (offset != LSize{})
        child.OffsetBy(offset);
    // A word is told its line explicitly. A cluster has nothing to store, since LineOf derives its
    // line from its position.
    if (CLogos* word = AsWord(&child))
        word->SetLine(line);
}

std::int32_t CAbzatz::FirstIndentOrZero() const {
    return m_firstIndent == Unset16 ? 0 : m_firstIndent;
}

// Searches from the tail and compares addresses. Null is answered both for a null child and for
// one that is not a direct child of this block, such as a leaf inside a cluster.
POSITION CAbzatz::FindFromTail(const CObject* child) const {
    if (!child)
        return nullptr;
    for (POSITION at = GetTailPosition(); at;) {
        const POSITION current = at;
        if (GetPrev(at) == child)
            return current;
    }
    return nullptr;
}

// Moves the child at position and those after it by the same offset. A null position moves
// nothing, so the caller may pass the successor of the last child.
void CAbzatz::OffsetChildrenWithHints(POSITION position, LSize offset, CObList* hints) {
    if (offset == LSize{})
        return;
    for (POSITION at = position; at;) {
        CRectObList* child = AsList(GetNext(at));
        if (!child)
            continue;
        const LRect before = child->GetBoundsRect();
        child->OffsetBy(offset);
        AddMoveHints(hints, before, *child);
    }
}

// --- Indents and alignment ---------------------------------------------------------------------

void CAbzatz::SetAlignMode(WORD bits) {
    const WORD modes = AlignLeft | AlignRight | AlignCentre;
    ASSERT((bits & modes) != 0);
    if ((bits & modes) == 0)
        return;
    m_alignment = static_cast<WORD>((m_alignment & ~modes) | (bits & modes));
}

void CAbzatz::SetLeftIndent(std::int32_t x) {
    // Unset16 is a marker and not a coordinate, so it passes by the snapping. A real value is held
    // below it afterwards and cannot turn into the marker.
    SetLeftIndentField(x == Unset16 ? Unset16 : SetValue16(SnapIndent(x)));
}

void CAbzatz::SetRightIndent(std::int32_t x) {
    // With 0 as the current value, a snapped result within half a step of 0 becomes 0 and other
    // results stay on the indent grid.
    SetRightIndentField(x == Unset16 ? Unset16 : SetValue16(SnapCoord(x, 0)));
}

// Selector 1 lets a caller see that the indent is not set; other selectors read that as 0. Except
// with selector 2 the stored indent is rounded again first, so this getter can write the field.
std::int16_t CAbzatz::GetFirstIndent(std::int16_t selector) {
    if (m_firstIndent == Unset16)
        return selector == 1 ? Unset16 : std::int16_t{0};
    if (selector != 2)
        SetFirstIndent(m_firstIndent);
    return m_firstIndent;
}

void CAbzatz::SetFirstIndent(std::int16_t indent) {
    if (indent == Unset16) {
        SetFirstIndentField(Unset16);
        return;
    }
    SetFirstIndentField(SetValue16(RoundToSteps(indent, IndentStep())));
}

// Unlike SetFirstIndent this does not round to the grid. An unset indent counts as 0 and is set
// afterwards, even by an amount of 0.
void CAbzatz::ShiftFirstIndent(std::int16_t amount) {
    SetFirstIndentField(SetValue16(std::int64_t{FirstIndentOrZero()} + amount));
}

std::int16_t CAbzatz::IsAlignedLeft() {
    return static_cast<std::int16_t>(m_alignment & AlignLeft);
}

std::int16_t CAbzatz::IsAlignedRight() {
    return static_cast<std::int16_t>(m_alignment & AlignRight);
}

std::int16_t CAbzatz::IsCentered() {
    return static_cast<std::int16_t>(m_alignment & AlignCentre);
}

// The children's bounds and frames are hinted both before and after the reflow, so that the places
// they leave and the places they take are redrawn. The reflow is forced and runs from the first
// child, since a new mode can move any line.
void CAbzatz::SetAlignment(std::int16_t mode, CObList* hints) {
    auto hintChildren = [&] {
        if (!hints)
            return;
        for (CObject* object : *this)
            if (CRectObList* child = AsList(object)) {
                const std::int16_t margin = child->GetRedrawMargin();
                AddHint(hints, child->GetBoundsRect(), margin);
                AddHint(hints, child->GetFrameRect(), margin);
            }
    };
    hintChildren();
    SetAlignMode(static_cast<WORD>(mode));
    if (GetCount() > 0)
        Reflow(GetFirstItem(), hints, 1, 1, 1, 0);
    hintChildren();
}

// The target ends with a set first-line indent even when the source's is not set. The space before
// the block is not taken over here; CopyRects adds it.
void CAbzatz::CopyFormat(const CAbzatz& source) {
    m_inkWordGap = source.m_inkWordGap;
    SetLeftIndentField(source.m_leftIndent);
    SetRightIndentField(source.m_rightIndent);
    m_linePitch = source.m_linePitch;
    m_spacingAfter = source.m_spacingAfter;
    m_alignment = source.m_alignment;
    // The source's first-line indent as its GetFirstIndent (0) answers it: snapped, 0 unset.
    const std::int16_t indent = source.m_firstIndent == Unset16
                                    ? std::int16_t{0}
                                    : SetValue16(RoundToSteps(source.m_firstIndent, IndentStep()));
    SetFirstIndent(indent);
}

// Takes over the source's format and column width but keeps this block's own left indent. A source
// column of 100 to 500 applied to a block at 140 gives 140 to 540. A source of another class is
// refused with 0.
std::int16_t CAbzatz::ApplyFormat(CRectObList* source, CObList*) {
    if (!source || source->GetRuntimeClass() != GetRuntimeClass())
        return 0;
    const auto& block = static_cast<const CAbzatz&>(*source);
    const std::int16_t left = m_leftIndent;
    CopyFormat(block);
    // CopyFormat has just overwritten the left indent, so the saved one is put back before the
    // right indent is measured from it.
    SetLeftIndentField(left);
    if (left != Unset16 && block.m_leftIndent != Unset16 && block.m_rightIndent != Unset16)
        SetRightIndentField(
            SetValue16(std::int64_t{left} + block.m_rightIndent - block.m_leftIndent));
    return 1;
}

std::int16_t CAbzatz::GetLeadingSpace() {
    return m_spaceBefore;
}

void CAbzatz::SetLeadingSpace(std::int16_t space) {
    m_spaceBefore = space;
}

// --- Snapping ----------------------------------------------------------------------------------

std::int32_t CAbzatz::SnapIndent(std::int32_t x) {
    const std::int64_t margin = PageMetrics.left;
    const std::int64_t r = std::int64_t{x} - margin;
    const std::int64_t h = IndentStep();
    if (r == 0)
        return static_cast<std::int32_t>(margin);
    if (h <= 0)
        return x;
    return Clamp32((r + Sign(r) * (h / 2)) / h * h + margin);
}

// Keeps current when the snapped value is no more than half a step away from it, so an edge can
// rest at a place off the grid. With a step of 20, a value that snaps to 140 answers 147 if that
// is the current one.
std::int32_t CAbzatz::SnapCoord(std::int32_t value, std::int32_t current) {
    const std::int32_t snapped = SnapIndent(value);
    return Abs64(std::int64_t{snapped} - current) <= IndentStep() / 2 ? current : snapped;
}

void CAbzatz::SnapMoveOffset(LSize& out, LSize offset) {
    out = {Clamp32(RoundToSteps(offset.cx, IndentStep())),
           Clamp32(RoundToSteps(offset.cy, PageMetrics.lineSpacing))};
}

// Rounds down the page to a grid line, and a point above the text area goes to the area's top.
// With the top at 100 and a spacing of 40, 101 gives 140 and 140 stays 140.
void CAbzatz::SnapToNextLine(LPoint point, LPoint& out) {
    const std::int64_t spacing = PageMetrics.lineSpacing;
    const std::int64_t base = std::int64_t{GetPageStart(point.y)} + PageMetrics.top;
    const std::int64_t r = std::max<std::int64_t>(std::int64_t{point.y} - base, 0);
    const std::int64_t lines = spacing > 0 ? (r + spacing - 1) / spacing : 0;
    out = {point.x, Clamp32(base + lines * spacing)};
}

void CAbzatz::SnapTextPoint(LPoint point, LPoint& out) {
    SnapToNextLine({SnapIndent(point.x), point.y}, out);
}

// --- Structure ---------------------------------------------------------------------------------

std::int16_t CAbzatz::CanHoldChild(CRectObList* object) {
    if (!object)
        return 0;
    const char* name = object->GetRuntimeClass()->m_lpszClassName;
    return std::strcmp(name, "CLogos") == 0 || std::strcmp(name, "CCluster") == 0 ? 1 : 0;
}

CRectObList* CAbzatz::GetFirstItem() {
    return GetCount() > 0 ? AsList(GetHead()) : nullptr;
}

void CAbzatz::CopyRects(const CRectObList& source) {
    CRectObList::CopyRects(source);
    // The source may be any list object. Only another block has a format and a space before it to
    // take over.
    if (const auto* block = dynamic_cast<const CAbzatz*>(&source)) {
        CopyFormat(*block);
        m_spaceBefore = block->m_spaceBefore;
    }
}

CRectObList* CAbzatz::CreateEmptyCopy() {
    auto* copy = dynamic_cast<CAbzatz*>(CreateObjectLike(this));
    if (!copy)
        return nullptr;
    copy->CopyRects(*this);
    return copy;
}

// Sets the rectangles and the three indents on the new block, without the alignment, line pitch or
// spacing that CreateEmptyCopy passes on through CopyRects. The frame's top is the calculated one,
// which may differ from the stored one.
CRectObList* CAbzatz::Duplicate() {
    auto* copy = dynamic_cast<CAbzatz*>(CreateObjectLike(this));
    if (!copy)
        return nullptr;
    LRect frame;
    CalcFrameRect(frame);
    copy->MutableBounds() = Bounds();
    copy->MutableFrame() = Frame();
    copy->MutableFrame().top = frame.top;
    copy->SetLeftIndentField(m_leftIndent);
    copy->SetRightIndentField(m_rightIndent);
    copy->SetFirstIndentField(m_firstIndent);
    return copy;
}

// An empty block adds neither text nor a line break, so it leaves no blank line. Otherwise one
// line break ends the block's text.
std::int16_t CAbzatz::AppendText(CString& text, std::int16_t separator, std::int16_t placeholder) {
    if (GetCount() == 0)
        return 0;
    const std::int16_t answer = CRectObList::AppendText(text, separator, placeholder);
    text += '\n';
    return answer;
}

CRectObList* CAbzatz::FindNeighbourGapByBounds(CRectObList* list, std::int32_t* gap,
                                               std::int16_t flag) {
    return FindNeighbourGap(list, gap, flag, 0);
}

// --- Frame, bounds and rulers ------------------------------------------------------------------

// The first line may start left of the others.
std::int32_t CAbzatz::FrameLeftWithRight() const {
    const std::int64_t firstStart =
        m_leftIndent == Unset16 ? Bounds().left : std::int64_t{FirstIndentOrZero()} + m_leftIndent;
    // With a left indent of 200, a first-line indent of -40 and bounds starting at 210 the answer
    // is 160, where the hanging first line starts.
    return Clamp32(std::min<std::int64_t>(Bounds().left, firstStart));
}

void CAbzatz::FrameSpan(std::int32_t& left, std::int32_t& right) {
    if (GetCount() == 0) {
        left = Frame().left;
        right = Frame().right;
        return;
    }
    left = FrameLeftWithRight();
    right = Bounds().right;
}

// The sides are used as flags: a value other than 0 asks for that side of the frame to be worked
// out again. An empty block has no lines to measure and keeps its frame.
void CAbzatz::UpdateFrameRect(const LRect& sides) {
    if (GetCount() == 0)
        return;
    const std::int64_t spacing = PageMetrics.lineSpacing;
    if (sides.left)
        MutableFrame().left = Bounds().left;
    // Asking for the right side renews the left one too, this time with the first-line indent
    // counted in. When both are asked for, this value replaces the one set just above.
    if (sides.right) {
        MutableFrame().left = FrameLeftWithRight();
        MutableFrame().right = Bounds().right;
    }
    if (sides.top) {
        std::int32_t start = 0;
        const std::int16_t line = LineOf(*AsList(GetHead()), &start);
        MutableFrame().top =
            Clamp32(std::int64_t{PageMetrics.top} + (std::int64_t{line} - 1) * spacing + start);
    }
    if (sides.bottom) {
        std::int32_t start = 0;
        const std::int16_t line = LineOf(*AsList(GetTail()), &start);
        MutableFrame().bottom =
            Clamp32(std::int64_t{PageMetrics.top} + std::int64_t{line} * spacing + start);
    }
}

void CAbzatz::CalcFrameRect(LRect& out) {
    CRectObList::CalcFrameRect(out);
}

// The frame only grows here. A set right indent follows when the content reaches past it, so a
// word wider than the column widens the column. Reflow calls this after RecalcBounds, so that the
// new positions count.
void CAbzatz::ExtendFrame() {
    LRect rect;
    CalcFrameRect(rect);
    MutableFrame().left = std::min(Frame().left, rect.left);
    MutableFrame().top = std::min(Frame().top, rect.top);
    MutableFrame().right = std::max(Frame().right, rect.right);
    MutableFrame().bottom = std::max(Frame().bottom, rect.bottom);
    if (m_rightIndent != Unset16 && m_rightIndent < rect.right)
        SetRightIndentField(SetValue16(rect.right));
}

void CAbzatz::FitFrameToNeighbours(CRectObList* list) {
    // The fitted frame and indents can be narrower than a reflow leaves them.
    if (GetJournaled())
        JournalChangedLists().Note(*this, nullptr);
    // The base call settles the frame first, and the set indents are then held inside it. They can
    // only move inwards: the left one never decreases and the right one never increases.
    CRectObList::FitFrameToNeighbours(list);
    if (m_leftIndent != Unset16)
        SetLeftIndentField(SetValue16(std::max<std::int64_t>(Frame().left, m_leftIndent)));
    if (m_rightIndent != Unset16)
        SetRightIndentField(SetValue16(std::min<std::int64_t>(Frame().right, m_rightIndent)));
    if (GetCount() == 0)
        return;
    std::int32_t firstStart = 0, lastStart = 0;
    LineOf(*AsList(GetHead()), &firstStart);
    LineOf(*AsList(GetTail()), &lastStart);
    MutableFrame().top = firstStart;
    // The end of the last word's page: the frame never ends above its last word.
    const std::int64_t lastPageEnd =
        std::int64_t{lastStart} + std::max<std::int16_t>(PageMetrics.height, 0);
    MutableFrame().bottom = Clamp32(std::min<std::int64_t>(Frame().bottom, lastPageEnd));
}

// The answer is not the bounds rectangle but the column: the indents at the sides and the frame
// above and below. An indent that is not set falls back to the frame's side.
void CAbzatz::GetBoundsCopy(LRect& out) const {
    out = {m_leftIndent == Unset16 ? Frame().left : m_leftIndent, Frame().top,
           m_rightIndent == Unset16 ? Frame().right : m_rightIndent, Frame().bottom};
}

// The point lies at the frame's bottom, at the left indent, the right indent or halfway between
// them, as the alignment says. The indents are used as stored, and the block should have children.
void CAbzatz::GetRefPoint(LPoint& out) {
    ASSERT(GetCount() > 0);
    std::int32_t x = 0;
    if (m_alignment & AlignLeft)
        x = m_leftIndent;
    else if (m_alignment & AlignRight)
        x = m_rightIndent;
    else if (m_alignment & AlignCentre)
        x = m_rightIndent / 2 + m_leftIndent / 2;
    out = {x, Frame().bottom};
}

// Answers the offset that would bring this block below other: one line spacing and the space
// before the block beneath other's reference point. With no other object, or without children, the
// base class answers.
void CAbzatz::GetRelRefPoint(LPoint& out, CRectObList* other) {
    if (!other || GetCount() == 0) {
        CRectObList::GetRelRefPoint(out, other);
        return;
    }
    LPoint p;
    other->GetRefPoint(p);
    const std::int64_t before = m_spaceBefore == Unset16 ? 0 : m_spaceBefore;
    const std::int64_t py = std::int64_t{p.y} + before + PageMetrics.lineSpacing;

    CRectObList line;
    GetNextLine(GetHeadPosition(), &line);
    const std::int64_t left = GetLineLeft(&line);
    const std::int64_t right = GetLineRight(&line);
    // The list only borrows the block's children, so it is emptied again before it goes out of
    // scope.
    line.RemoveAll();
    std::int64_t aligned = left;
    if (!(m_alignment & AlignLeft) && (m_alignment & AlignRight))
        aligned = right;
    else if (!(m_alignment & (AlignLeft | AlignRight)) && (m_alignment & AlignCentre))
        aligned = left / 2 + right / 2;
    CRectObList& first = *AsList(GetHead());
    const std::int64_t firstStart =
        m_leftIndent == Unset16 ? left : std::int64_t{m_leftIndent} + FirstIndentOrZero();
    // The aligned edge of the first line is corrected by the distance of the first word from its
    // regular start, so that an extra space before that word is kept.
    const std::int64_t qx = aligned + (first.GetBoundsRect().left - firstStart);
    const std::int64_t qy = first.GetFrameRect().bottom;
    out = {Clamp32(p.x - qx), Clamp32(py - qy)};
}

void CAbzatz::GetRulerMarks(RulerDescriptor& out) {
    LRect frame;
    CalcFrameRect(frame);
    // An unset indent counts as 0 in the start of the first line, while the rectangle below
    // carries the stored indents as they are, Unset16 included.
    out.firstLineStart = FirstIndentOrZero() + (m_leftIndent == Unset16 ? 0 : m_leftIndent);
    out.rect = {m_leftIndent, frame.top, m_rightIndent, Frame().bottom};
}

// An all-zero rectangle changes nothing. Only the left and right marks are applied, both snapped
// to the grid; the start of the first line is not read back.
void CAbzatz::SetRulerMarks(const RulerDescriptor& marks) {
    if (marks.rect == LRect{})
        return;
    SetLeftIndent(marks.rect.left);
    SetRightIndent(marks.rect.right);
}

std::int16_t CAbzatz::ScalesWithFrame() {
    return 0;
}

// --- Drawing and hit testing -------------------------------------------------------------------

void CAbzatz::DrawSelection(CDC* dc, CCoordMapper* mapper) {
    // The handles go around the frame.
    const LRect bounds = Bounds();
    // The base class works with the bounds, so the frame stands in for them during the call. They
    // must be restored, because the layout reads the bounds.
    MutableBounds() = Frame();
    CRectObList::DrawSelection(dc, mapper);
    MutableBounds() = bounds;
}

// Works in two ways that may be combined. With hints it adds one rectangle for each guide line,
// and with a device context, a mapper and a brush it paints the lines. Without hints the walk is
// first cut down to the visible area.
void CAbzatz::DrawGuides(CDC* dc, CCoordMapper* mapper, std::int16_t scheme, CObList* hints,
                         const LRect* rect) {
    const std::int64_t spacing = PageMetrics.lineSpacing;
    if (spacing <= 0)
        return;
    const LRect area = rect ? *rect : Frame();
    const bool draw = dc && mapper;
    const CBrush* brush = draw ? GetSchemeBrush(scheme, 0) : nullptr;
    if (!hints && !brush)
        return;
    const std::int64_t height = PageMetrics.height;
    const std::int64_t top = PageMetrics.top;
    const std::int64_t bottomMargin = PageMetrics.bottom;
    LRect columns;
    GetBoundsCopy(columns);
    std::int64_t left = columns.left, right = columns.right;
    std::int64_t last = area.bottom;
    std::int64_t y = area.top;
    std::int64_t pageStart = GetPageStart(area.top);
    // Jumping ahead to the visible lines needs pages that have room for at least one line.
    const bool paged = height > 0 && LinesPerPage() >= 1 && height - bottomMargin - top >= spacing;
    auto pageBottom = [&] { return pageStart + height - bottomMargin; };
    auto step = [&] {
        y += spacing;
        // A guide that would reach the bottom margin goes to the first line of the next page. With
        // a height of 1000, margins of 100 and a spacing of 40, the step from 860 gives 900, which
        // becomes 1140.
        if (height > 0 && y >= pageBottom()) {
            pageStart += height;
            y = pageStart + top + spacing;
        }
    };
    if (!hints && draw) {
        // Only the visible lines: the first one is computed, not stepped to.
        const LRect& visible = mapper->GetLogicalRect();
        last = std::min<std::int64_t>(last, visible.bottom);
        left = std::max<std::int64_t>(left, visible.left);
        right = std::min<std::int64_t>(right, visible.right);
        if (paged && visible.top > y) {
            const std::int64_t target = visible.top;
            const std::int64_t targetPage = GetPageStart(visible.top);
            if (targetPage > pageStart) {
                pageStart = targetPage;
                y = pageStart + top + spacing;
            }
            if (target > y) {
                // Rounds up to the first guide at or below the visible top. From 100 to a target
                // of 330 with a spacing of 40, k is 6: five spacings are added at once, giving
                // 300, and the last one goes through step, giving 340, so that a page end is still
                // noticed.
                const std::int64_t k = (target - y + spacing - 1) / spacing;
                y += (k - 1) * spacing;
                step();
            }
        }
    }
    while (y <= last) {
        const LRect line{Clamp32(left), Clamp32(y), Clamp32(right), Clamp32(y)};
        if (hints)
            hints->AddTail(
                new RectHint(LRect{columns.left, line.top, columns.right, line.bottom}, 0));
        if (brush && left <= right && mapper->IsVisible(line) != FALSE)
            mapper->FillLogRect(*dc, line, *brush);
        step();
    }
}

// An unselected block is hit on its frame. For a selected one the frame takes the place of the
// bounds during the base call, so the handles are found where DrawSelection puts them.
std::int16_t CAbzatz::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    if (!IsSelected()) {
        SetLastHit(HitTestBody(Frame(), point, distance));
        return GetLastHit();
    }
    const LRect bounds = Bounds();
    MutableBounds() = Frame();
    const std::int16_t hit = CRectObList::HitTest(point, distance, tolerance);
    MutableBounds() = bounds;
    return hit;
}

std::int16_t CAbzatz::FindContainerAt(LPoint point, std::int16_t tolerance,
                                      std::int32_t& bestDistance, CRectObList*& nearestLeaf,
                                      CRectObList*& container) {
    std::int16_t found =
        CRectObList::FindContainerAt(point, tolerance, bestDistance, nearestLeaf, container);
    // When the base search has not chosen this block, its column box, widened by the tolerance,
    // gets a second chance. Empty space between the words or at the end of a line thus still
    // belongs to the block.
    if (container == this)
        return found;
    LRect box;
    GetBoundsCopy(box);
    const std::int64_t t = Abs64(tolerance);
    // The left and top edges are inside and the right and bottom ones outside, so two adjoining
    // boxes do not both claim a point at tolerance 0.
    if (std::int64_t{box.left} - t <= point.x && point.x < std::int64_t{box.right} + t &&
        std::int64_t{box.top} - t <= point.y && point.y < std::int64_t{box.bottom} + t) {
        container = this;
        found = 1;
    }
    return found;
}

// Kind 64 means that the answered child passed the centre test against the object, and the object
// goes before it. Kind 32 means that the answer is the last child coming before the object, or
// null when there is none. InsertWordsOf relies on this difference.
CRectObList* CAbzatz::FindBestChildFor(CRectObList* object, std::int16_t& kind, std::int16_t) {
    kind = 32;
    CRectObList* remembered = nullptr;
    for (CObject* entry : *this) {
        CRectObList* child = AsList(entry);
        if (!child)
            continue;
        std::int32_t distance = 0;
        if (child->CenterDistance(object, distance)) {
            kind = 64;
            return child;
        }
        if (child->ComesBefore(object))
            remembered = child;
    }
    return remembered;
}

// --- Moving and resizing -----------------------------------------------------------------------

void CAbzatz::OffsetBy(LSize offset) {
    // The indents are page coordinates and must travel with the words, or the next reflow would
    // bring the words back into the old column. An indent that is not set stays so.
    if (m_leftIndent != Unset16)
        SetLeftIndentField(SetValue16(std::int64_t{m_leftIndent} + offset.cx));
    if (m_rightIndent != Unset16)
        SetRightIndentField(SetValue16(std::int64_t{m_rightIndent} + offset.cx));
    CRectObList::OffsetBy(offset);
}

void CAbzatz::MoveBy(LSize offset) {
    const LSize allowed = TakeSnappedMove(offset);
    if (allowed == LSize{})
        return;
    OffsetBy(allowed);
}

// Moves the first child, corrects it to a line, and then gives the other children the same total
// displacement, so the lines keep their places relative to each other. A block without children is
// left to the base class.
void CAbzatz::OffsetWithHints(LSize& offset, CObList* hints, std::int16_t* permission,
                              std::int16_t tolerance, CRectObList* reference) {
    CRectObList* w = GetFirstItem();
    if (!w) {
        CRectObList::OffsetWithHints(offset, hints, permission, tolerance, reference);
        return;
    }
    const std::int64_t spacing = PageMetrics.lineSpacing;
    const LRect before = w->GetBoundsRect();
    w->OffsetBy(offset);
    std::int32_t pageStart = 0;
    std::int16_t line = w->GetDefaultLine(&pageStart);
    if (!AsWord(w))
        line = LineOf(*w, &pageStart);
    auto lineTop = [&](std::int64_t l, std::int64_t start) {
        return l * spacing - BaseLineOffset(*w) + PageMetrics.top + start;
    };
    // The vertical distance from where the first child stands to where its line would put it;
    // negative means that it must go up.
    std::int64_t snap = lineTop(line, pageStart) - w->GetBoundsRect().top;
    if (snap != 0 && spacing > 0) {
        // Going up is allowed only within the tolerance; otherwise the child goes to the next line
        // down. With a spacing of 40 and a tolerance of 10, a snap of -8 stays and -15 becomes 25.
        if (snap < 0 && -snap > tolerance)
            snap += spacing;
        w->OffsetBy({0, Clamp32(snap)});
        line = LineOf(*w, &pageStart);
        if (CLogos* word = AsWord(w))
            line = word->GetDefaultLine(&pageStart);
        offset.cy = Clamp32(std::int64_t{offset.cy} + snap);
    }
    const std::int32_t lines = LinesPerPage();
    if (line > lines || line < 1) {
        if (line > lines)
            pageStart = Clamp32(std::int64_t{pageStart} + PageMetrics.height);
        PlaceOnLine(*w, w->GetBoundsRect().left, 1, pageStart);
    } else if (reference) {
        // The first word alone, as a block of its own, looks for an object above it.
        CAbzatz probe;
        probe.CopyRects(*this);
        probe.AddTail(w);
        probe.RecalcBounds();
        probe.MutableFrame() = w->GetFrameRect();
        std::int32_t gap = Largest32;
        CRectObList* above = probe.FindNeighbourGapByBounds(reference, &gap, 0);
        // The word is in two lists for a moment. The probe must give it up before it is destroyed,
        // since a block's destructor deletes its children.
        probe.RemoveAll();
        // With nothing found above it and the caller's permission, a first word within the
        // tolerance of the page's first line is drawn to that line.
        if (!above && permission && *permission && tolerance != 0) {
            const std::int64_t up = lineTop(1, pageStart) - w->GetBoundsRect().top;
            if (Abs64(up) <= tolerance)
                PlaceOnLine(*w, w->GetBoundsRect().left, 1, pageStart);
        }
    }
    AddMoveHints(hints, before, *w);
    const LSize total{Clamp32(std::int64_t{w->GetBoundsRect().left} - before.left),
                      Clamp32(std::int64_t{w->GetBoundsRect().top} - before.top)};
    OffsetChildrenWithHints(NextPosition(*this, GetHeadPosition()), total, hints);
    if (m_leftIndent != Unset16)
        SetLeftIndentField(SetValue16(std::int64_t{m_leftIndent} + total.cx));
    if (m_rightIndent != Unset16)
        SetRightIndentField(SetValue16(std::int64_t{m_rightIndent} + total.cx));
    MutableFrame().OffsetRect(total);
    RecalcBounds();
}

// Puts one child at a point without flowing the block. A point of (0, 0) means behind the last
// child with the ink gap between them, and does nothing in an empty block.
void CAbzatz::PlaceAt(CRectObList* child, CObList* hints, LPoint point, std::int16_t gapFlag) {
    if (!child)
        return;
    std::int64_t x = 0, baseLine = 0;
    if (point != LPoint{}) {
        x = std::int64_t{point.x} + (gapFlag ? m_inkWordGap : 0);
        baseLine = point.y;
    } else {
        CRectObList* last = GetCount() > 0 ? AsList(GetTail()) : nullptr;
        if (!last)
            return;
        x = std::int64_t{last->GetBoundsRect().right} + m_inkWordGap;
        baseLine = last->GetBoundsRect().top + BaseLineOffset(*last);
    }
    // Only the child's start is compared with the right indent and not its width. A child that
    // starts inside the column may therefore reach past it, while one that starts outside goes one
    // line down to the left indent.
    if (m_rightIndent != Unset16 && x > m_rightIndent) {
        x = m_leftIndent == Unset16 ? x : m_leftIndent;
        baseLine += PageMetrics.lineSpacing;
    }
    const LRect before = child->GetBoundsRect();
    const LSize offset{Clamp32(x - before.left),
                       Clamp32(baseLine - (before.top + BaseLineOffset(*child)))};
    if (offset != LSize{})
        child->OffsetBy(offset);
    // Only the place the child has left is hinted here; its new bounds are not added.
    if (child->GetBoundsRect() != before)
        AddHint(hints, before, child->GetRedrawMargin());
}

void CAbzatz::RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) {
    LRect rect = Frame();
    ApplyHandleDrag(rect, offset);
    if (rect == Frame())
        return;
    // Drawing a focus rectangle inverts the pixels, so drawing it twice in the same place removes
    // it. The first call works on the old frame and the second on the new one, which is why the
    // frame is changed between them.
    auto drawFocus = [&] {
        if (!dc || !mappers)
            return;
        for (CObject* object : *mappers) {
            const auto* mapper = static_cast<const CCoordMapper*>(object);
            dc->DrawFocusRect(mapper->LogToDevRect(Frame(), FALSE));
        }
    };
    drawFocus();
    MutableFrame() = rect;
    drawFocus();
}

// Handles only a drag with the LeadingEdge flag and without Horizontal. The frame's bottom then
// moves by whole lines, and the distance is given back in correction. A correction that already
// has a value means there is nothing more to do.
std::int16_t CAbzatz::ScaleTo(const ResizeDescription& resize, CRectObList*, LSize& correction) {
    if (correction != LSize{})
        return 1;
    const WORD flags = resize.flags;
    if ((flags & ResizeDescription::LeadingEdge) && !(flags & ResizeDescription::Horizontal)) {
        const LSize snapped =
            SnapOffsetToLines({0, Clamp32(std::int64_t{resize.to.bottom} - Frame().bottom)});
        MutableFrame().bottom = Clamp32(std::int64_t{Frame().bottom} + snapped.cy);
        correction = snapped;
    }
    return 1;
}

// Takes the new column from the dragged rectangle and moves the first line with it. The answer is
// 0 only when the first line did not move, the words fit in the column and the column lies inside
// the old rectangle; otherwise it is 1.
std::int16_t CAbzatz::ApplyResize(const ResizeDescription& resize) {
    const LRect& from = resize.from;
    const std::int32_t newLeft = SnapIndent(resize.to.left);
    // The right edge rests on the right page margin when the snapped value is within half a step
    // of it, even if that margin is off the grid.
    const std::int32_t newRight =
        SnapCoord(resize.to.right, std::int32_t{PageMetrics.width} - PageMetrics.right);
    std::int64_t d = 0;
    if ((resize.flags & ResizeDescription::Horizontal) && !(resize.flags & ResizeKeepsFirstLine)) {
        if (m_leftIndent != Unset16 && m_rightIndent != Unset16) {
            // The first line follows the side it is aligned to, and a centred one moves by the
            // mean of both sides. From 100 to 500 widened to 100 to 600 the shift is (700 - 600) /
            // 2 = 50. It must be computed before the indents are overwritten below.
            if (m_alignment & AlignLeft)
                d = std::int64_t{newLeft} - m_leftIndent;
            else if (m_alignment & AlignRight)
                d = std::int64_t{newRight} - m_rightIndent;
            else if (m_alignment & AlignCentre)
                d = (std::int64_t{newLeft} + newRight - m_leftIndent - m_rightIndent) / 2;
        }
        SetLeftIndentField(SetValue16(newLeft));
        SetRightIndentField(SetValue16(newRight));
        if (d != 0 && GetCount() > 0) {
            CRectObList line;
            GetNextLine(GetHeadPosition(), &line);
            for (CObject* object : line)
                AsList(object)->OffsetBy({Clamp32(d), 0});
            line.RemoveAll();
        }
    }
    if (d != 0)
        return 1;
    const bool inside = Bounds().left > m_leftIndent && Bounds().right <= m_rightIndent &&
                        m_leftIndent > from.left && m_rightIndent <= from.right;
    return inside ? 0 : 1;
}

// --- Run marks ---------------------------------------------------------------------------------

std::int16_t CAbzatz::WalkRuns(bool set) {
    auto mark = [set](CRectObList& object, WORD bit) {
        set ? object.SetFlags(bit) : object.ClearFlags(bit);
    };
    std::int16_t answer = 1;
    bool inRun = false;
    CRectObList* previous = nullptr;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        const bool selected = child->IsSelected() != FALSE;
        if (!inRun && selected) {
            inRun = true;
            if (previous)
                mark(*previous, FlagRunStart);
            mark(*this, FlagRunStart);
        } else if (inRun && !selected) {
            inRun = false;
            mark(*child, FlagRunEnd);
            mark(*this, FlagRunEnd);
        }
        previous = child;
        if (!selected)
            answer = 0;
    }
    return answer;
}

std::int16_t CAbzatz::MarkSelectedRuns() {
    return WalkRuns(true);
}

// Clears by the same walk that sets the marks, so it finds the marked children only while the
// selection is as it was at marking time. TakeRunStart clears without looking at the selection.
void CAbzatz::ClearRunMarks() {
    if (TestFlags(FlagRunStart | FlagRunEnd))
        WalkRuns(false);
}

void CAbzatz::CollectRunMarks(CRectObList* starts, CRectObList* ends) {
    if (!TestFlags(FlagRunStart | FlagRunEnd))
        return;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        if (child->TestFlags(FlagRunStart) && starts) {
            // A marked child is followed in the list by its block, so the entries come in pairs
            // and must be read two at a time.
            JournalAddTail(child, *starts);
            JournalAddTail(this, *starts);
        }
        if (child->TestFlags(FlagRunEnd) && ends) {
            JournalAddTail(child, *ends);
            JournalAddTail(this, *ends);
        }
    }
}

// Finds the neighbouring children that may be two pieces of one word. A pair must touch a run
// mark, stand on one line, be less than 20 apart and have no blank between them. The lists that
// are given grow together, so entries with the same index belong together when they start with
// equal lengths.
void CAbzatz::CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents) {
    if (!TestFlags(FlagRunStart | FlagRunEnd))
        return;
    CRectObList* previous = nullptr;
    for (CObject* object : *this) {
        CRectObList* next = AsList(object);
        if (!next)
            continue;
        CRectObList* p = previous;
        previous = next;
        if (!p || !(p->TestFlags(FlagRunStart) || next->TestFlags(FlagRunEnd)))
            continue;
        if (LineOf(*p) != LineOf(*next))
            continue;
        if (Abs64(std::int64_t{next->GetBoundsRect().left} - p->GetBoundsRect().right) >= PieceGap)
            continue;
        // A split piece starts without a blank: a word that has one was written (or typed)
        // apart, however near it stands, and is never joined to its neighbour.
        if (const std::int16_t space = next->GetLeadingSpace(); space != 0 && space != Unset16)
            continue;
        if (words)
            JournalAddTail(p, *words);
        if (pieces)
            JournalAddTail(next, *pieces);
        if (parents)
            JournalAddTail(this, *parents);
    }
}

// Answers where the flow must begin and uses up the run marks. The child with FlagRunEnd stood
// behind a run, so its predecessor is the last child in front of the gap. If A B C D lost B and C,
// D carries the mark and A is answered. A mark at or behind the given child does not change the
// start, since the flow from that child reaches it.
POSITION CAbzatz::TakeRunStart(POSITION child, std::int16_t& flag) {
    POSITION result = nullptr;
    CRectObList* first = GetFirstItem();
    flag = first && first->TestFlags(FlagRunStart) ? 1 : 0;
    // The block carries a bit whenever a child does: without one there is nothing to walk.
    if (!TestFlags(FlagRunStart | FlagRunEnd)) {
        if (first)
            first->ClearFlags(FlagRunStart | FlagRunEnd);
        return child;
    }
    for (POSITION at = GetHeadPosition(); at && at != child;) {
        const POSITION current = at;
        CRectObList* c = AsList(GetNext(at));
        if (c && c->TestFlags(FlagRunEnd)) {
            // When the head itself carries the mark, the run began the block and there is no
            // predecessor, so the flow starts at the head.
            result = current == GetHeadPosition() ? current : PrevPosition(*this, current);
            break;
        }
    }
    ClearFlags(FlagRunStart | FlagRunEnd);
    // The marks go from every child, not just those passed above, so that an old mark cannot
    // direct a later reflow.
    for (CObject* object : *this)
        if (CRectObList* c = AsList(object))
            c->ClearFlags(FlagRunStart | FlagRunEnd);
    return result ? result : child;
}

// --- Line helpers ------------------------------------------------------------------------------

POSITION CAbzatz::GetNextLine(POSITION position, CRectObList* line) {
    if (!position || !line || GetCount() == 0)
        return nullptr;
    // The list is emptied first, so one list can serve for a walk over many lines.
    JournalRemoveAll(*line);
    CRectObList* child = ChildAt(*this, position);
    if (!child)
        return nullptr;
    const std::int16_t number = LineOf(*child);
    POSITION start = position;
    for (POSITION at = PrevPosition(*this, position); at; at = PrevPosition(*this, at)) {
        CRectObList* previous = ChildAt(*this, at);
        if (!previous || LineOf(*previous) != number)
            break;
        start = at;
    }
    for (POSITION at = start; at;) {
        const POSITION current = at;
        CRectObList* c = AsList(GetNext(at));
        if (!c)
            continue;
        if (LineOf(*c) != number)
            return current;
        JournalAddTail(c, *line);
    }
    return nullptr;
}

// Answers where the line starts for alignment. On the block's first line the first-line indent and
// any space beyond one blank are taken off. A first word at 260 with a space of 15, a blank of 5
// and an indent of 40 gives 260 - 10 - 40 = 210.
std::int32_t CAbzatz::GetLineLeft(CRectObList* line) {
    if (!line || line->GetCount() == 0 || GetCount() == 0)
        return Unset16;
    CRectObList& first = *AsList(line->GetHead());
    std::int64_t x = first.GetBoundsRect().left;
    if (&first == GetHead()) {
        const std::int16_t space = first.GetLeadingSpace();
        if (space != Unset16 && space != 0)
            x -= std::int64_t{space} - BlankWidth(first);
        x -= GetFirstIndent(0);
    }
    return Clamp32(x);
}

std::int32_t CAbzatz::GetLineRight(CRectObList* line) {
    if (!line || line->GetCount() == 0)
        return Unset16;
    return AsList(line->GetTail())->GetBoundsRect().right;
}

// Answers how far a line must move: with sign -1 back to the left indent, otherwise to its place
// by the alignment. Left-aligned blocks and those without both indents have no shift. A line from
// 100 to 300 centred in a column of 100 to 500 moves by (200 + 0) / 2 = 100.
std::int32_t CAbzatz::GetLineShift(CRectObList* line, std::int16_t sign) {
    ASSERT(line && line->GetCount() > 0 && GetCount() > 0);
    if (!line || line->GetCount() == 0 || GetCount() == 0)
        return 0;
    if (m_alignment & AlignLeft)
        return 0;
    if (m_leftIndent == Unset16 || m_rightIndent == Unset16)
        return 0;
    if (sign == -1)
        return Clamp32(std::int64_t{m_leftIndent} - GetLineLeft(line));
    if (m_alignment & AlignRight)
        return Clamp32(std::int64_t{m_rightIndent} - GetLineRight(line));
    if (m_alignment & AlignCentre)
        return Clamp32(((std::int64_t{m_rightIndent} - GetLineRight(line)) +
                        (std::int64_t{m_leftIndent} - GetLineLeft(line))) /
                       2);
    return 0;
}

// An empty block answers NoLine for both lines and 0 for both page starts. FlowFrom compares the
// range from before and after the flow.
void CAbzatz::GetLineRange(std::int16_t& firstLine, std::int16_t& lastLine,
                           std::int32_t& firstPageStart, std::int32_t& lastPageStart) {
    firstLine = lastLine = NoLine;
    firstPageStart = lastPageStart = 0;
    if (GetCount() == 0)
        return;
    firstLine = LineOf(*AsList(GetHead()), &firstPageStart);
    lastLine = LineOf(*AsList(GetTail()), &lastPageStart);
}

// --- Flowing -----------------------------------------------------------------------------------

bool CAbzatz::SqueezeSpaces(std::int16_t* spaces, int count, std::int32_t overflow) {
    std::int64_t sum = 0;
    for (int i = 0; i < count; ++i)
        if (spaces[i] > 0)
            sum += spaces[i];
    if (sum < overflow)
        return false;
    if (overflow <= 0)
        return true;
    std::int64_t taken = 0;
    const std::int32_t divisor = Clamp32(sum);
    for (int i = 0; i < count; ++i) {
        if (spaces[i] <= 0)
            continue;
        const std::int32_t share =
            std::min<std::int32_t>(spaces[i], MulDiv32(overflow, spaces[i], divisor));
        spaces[i] = static_cast<std::int16_t>(spaces[i] - share);
        taken += share;
    }
    // Rounding can leave the shares short of the overflow, and the rest is taken one unit at a
    // time from left to right. A pass that finds no positive space ends the loop, so it cannot run
    // forever.
    while (taken < overflow) {
        bool any = false;
        for (int i = 0; i < count && taken < overflow; ++i) {
            if (spaces[i] <= 0)
                continue;
            --spaces[i];
            ++taken;
            any = true;
        }
        if (!any)
            return false;
    }
    return true;
}

// Tries to keep w on its line by squeezing the spaces before it. The answer is w's new left edge,
// and m_leftIndent stands for no room, on which the caller wraps. The words in between are moved
// here, but w itself is left for the caller to place.
std::int32_t CAbzatz::WrapLine(POSITION wPosition, std::int16_t line, CRectObList* stop,
                               CObList* hints, std::int32_t overflow) {
    CRectObList* w = ChildAt(*this, wPosition);
    if (!w)
        return m_leftIndent;
    // Backwards from w: the words of its line, down to the stop word at most.
    struct Cell {
        POSITION position;
        CRectObList* child;
    };
    std::vector<Cell> cells{{wPosition, w}};
    bool atStop = false;
    for (POSITION at = PrevPosition(*this, wPosition); at; at = PrevPosition(*this, at)) {
        CRectObList* child = ChildAt(*this, at);
        if (!child || LineOf(*child) != line)
            break;
        // The stop word and what stands before it were not flowed now: they stay.
        if (child == stop) {
            atStop = true;
            break;
        }
        cells.push_back({at, child});
    }
    std::reverse(cells.begin(), cells.end());
    // The first word of a line keeps its blank space.
    if (!atStop)
        cells.erase(cells.begin());
    if (cells.empty())
        return m_leftIndent;
    std::vector<std::int16_t> spaces;
    spaces.reserve(cells.size());
    for (const Cell& cell : cells)
        spaces.push_back(Clamp16(LeadingSpaceOf(*cell.child)));
    if (!SqueezeSpaces(spaces.data(), static_cast<int>(spaces.size()), overflow))
        return m_leftIndent;

    const CRectObList* before = ChildAt(*this, PrevPosition(*this, cells.front().position));
    CRectObList& front = *cells.front().child;
    // The squeezed words are laid out again from the right edge of what stands before them. The
    // front cell's own start without its space serves only when nothing precedes it.
    std::int64_t x0 =
        before ? before->GetBoundsRect().right : front.GetBoundsRect().left - LeadingSpaceOf(front);
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
        CRectObList& child = *cells[i].child;
        if (CLogos* word = AsWord(&child))
            word->StoreLeadingSpace(spaces[i]);
        const LRect old = child.GetBoundsRect();
        const std::int64_t dx = x0 + spaces[i] - old.left;
        if (dx != 0)
            child.OffsetBy({Clamp32(dx), 0});
        AddMoveHints(hints, old, child);
        x0 = child.GetBoundsRect().right;
    }
    const std::int64_t width = std::int64_t{w->GetBoundsRect().right} - w->GetBoundsRect().left;
    // w ends exactly at the right indent: at 500 a word 60 wide is put at 440. The gap that
    // remains in front of it is stored as its leading space, so that the stored space agrees with
    // the position.
    const std::int64_t x = std::int64_t{m_rightIndent} - width;
    if (CLogos* word = AsWord(w))
        word->StoreLeadingSpace(Clamp16(x - x0));
    return Clamp32(x);
}

// Places the children from position on, one after another. The cursor is the right edge of the
// child just placed, and the line and page start travel with it. Lines are laid out from the left
// here; the caller shifts them to their alignment afterwards. Wrapping needs both indents, so
// without them the words go on along one line.
void CAbzatz::FlowWords(POSITION position, std::int32_t x, std::int16_t line,
                        std::int32_t pageStart, CRectObList* stop, CObList* hints) {
    const POSITION head = GetHeadPosition();
    const std::int64_t lines = LinesPerPage();
    const std::int64_t pitch = std::max<std::int16_t>(m_linePitch, 1);
    const bool column = m_leftIndent != Unset16 && m_rightIndent != Unset16;
    std::int64_t cursor = x;
    std::int64_t lineNumber = line;
    std::int64_t start = pageStart;
    for (POSITION at = position; at;) {
        const POSITION current = at;
        CRectObList* w = AsList(GetNext(at));
        if (!w)
            continue;
        CLogos* word = AsWord(w);
        const bool first = current == head;
        const bool text = IsTextWord(*w);
        const std::int64_t blank = BlankWidth(*w);
        const LRect& bounds = w->GetBoundsRect();
        std::int64_t s = w->GetLeadingSpace();
        // A child without a stored space keeps the distance it now has from the cursor, but not
        // less than 0 and, for text, not less than one blank.
        if (s == Unset16) {
            s = std::max<std::int64_t>(bounds.left - cursor, 0);
            if (text)
                s = std::max(s, blank);
        }
        // Text and the block's first child get one blank in place of a missing space, and other
        // children get the ink gap.
        if (s <= 0)
            s = text || first ? blank : std::max<std::int64_t>(m_inkWordGap, 0);
        if (word) {
            word->SetLeadingSpace(Clamp16(std::min<std::int64_t>(s, CLogos::MaxLeadingSpace)));
            // The word may keep another value than it was given, and the space it really holds is
            // used, so position and stored space agree.
            if (const std::int16_t stored = word->GetLeadingSpace(); stored != Unset16)
                s = stored;
        }
        std::int64_t left = cursor + s;
        const std::int64_t width = std::int64_t{bounds.right} - bounds.left;
        const std::int64_t room = std::int64_t{m_rightIndent} - left - width;
        // The block's first child is never wrapped. Even if it is wider than the column, a further
        // line would give it no more room.
        if (column && room < 0 && !first) {
            const std::int32_t answer =
                WrapLine(current, Clamp16(lineNumber), stop, hints, Clamp32(-room));
            if (answer == m_leftIndent) {
                // A wrapped word goes down by the block's line pitch, so a block written on
                // alternate lines stays that way. Its leading space becomes 0 because it starts at
                // the left indent.
                lineNumber += pitch;
                if (word)
                    word->SetLeadingSpace(0);
                left = m_leftIndent;
                if (lineNumber > lines) {
                    const std::int64_t pages = (lineNumber - 1) / lines;
                    start += pages * PageMetrics.height;
                    lineNumber -= pages * lines;
                }
            } else {
                left = answer;
            }
        }
        PlaceOnLine(*w, Clamp32(left), Clamp16(lineNumber), Clamp32(start));
        // Cursor, line and page start are read back from the placed child and not carried on from
        // the request, so the next child follows what is really there.
        cursor = w->GetBoundsRect().right;
        lineNumber = LineOf(*w);
        start = w->GetBottomPageStart();
    }
}

// Used as a pair around a flow. Sign -1 records the children's bounds and moves the lines to the
// left indent; sign 1 moves them to their alignment and hints the children whose bounds differ
// from the recorded ones. With allLines 0 the line of position stays where it is.
void CAbzatz::AlignLinesWithHints(std::int16_t sign, CObList* hints, POSITION position,
                                  std::int16_t allLines) {
    ASSERT(GetCount() > 0);
    if (GetCount() == 0 || !position)
        return;
    // From the first child of position's line, so that every child that may move is seen.
    CRectObList line;
    const std::int16_t number = LineOf(*ChildAt(*this, position));
    for (POSITION at = PrevPosition(*this, position); at; at = PrevPosition(*this, at)) {
        CRectObList* previous = ChildAt(*this, at);
        if (!previous || LineOf(*previous) != number)
            break;
        position = at;
    }
    if (sign == -1) {
        m_alignRects.clear();
        // Recorded before any line is shifted, so the old bounds are those from before the whole
        // operation and not the temporary left-aligned ones.
        for (POSITION at = position; at;)
            if (CRectObList* child = AsList(GetNext(at)))
                m_alignRects.push_back(child->GetBoundsRect());
    }
    bool firstLine = true;
    for (POSITION at = position; at;) {
        const POSITION next = GetNextLine(at, &line);
        if (allLines || !firstLine) {
            const std::int32_t shift = line.GetCount() > 0 ? GetLineShift(&line, sign) : 0;
            if (shift != 0)
                for (CObject* object : line)
                    AsList(object)->OffsetBy({shift, 0});
        }
        firstLine = false;
        at = next;
    }
    line.RemoveAll();
    if (sign != 1)
        return;
    // Every child that moved since: its old and its new bounds.
    std::size_t index = 0;
    for (POSITION at = position; at && index < m_alignRects.size();) {
        CRectObList* child = AsList(GetNext(at));
        if (!child)
            continue;
        // Old and new bounds are paired by order alone, so both calls must start at the same child
        // and no child may be added or removed in between.
        const LRect& before = m_alignRects[index++];
        if (hints && before != child->GetBoundsRect()) {
            const std::int16_t margin = child->GetRedrawMargin();
            AddHint(hints, before, margin);
            AddHint(hints, child->GetBoundsRect(), margin);
        }
    }
    m_alignRects.clear();
}

// --- Reflow ------------------------------------------------------------------------------------

std::int16_t CAbzatz::Reflow(CRectObList* word, CObList* hints, std::int16_t force,
                             std::int16_t fromWord, std::int16_t hintWord,
                             std::int16_t keepFirstIndent) {
    // Words flow only when forced or when the block carries FlagRunEnd, but bounds, frame and line
    // pitch are renewed in any case. The answer is that of FlowFrom, or 0 when nothing was flowed.
    std::int16_t answer = 0;
    if ((force || TestFlags(FlagRunEnd)) && GetCount() > 0) {
        if (UndoJournal* journal = GetCurrentJournal())
            journal->EndStep();
        // The word's bounds are hinted before the flow, while they still show its old place.
        if (hintWord && word)
            AddHint(hints, word->GetBoundsRect(), word->GetRedrawMargin());
        answer = FlowFrom(word, fromWord);
    }
    RecalcBounds();
    ExtendFrame();
    // The first-line indent is measured only when it is not set and the caller did not ask to keep
    // it so.
    DetectLinePitch(keepFirstIndent == 0 && m_firstIndent == Unset16 ? 1 : 0);
    if (hints)
        hints->AddTail(m_hints);
    else
        DiscardHints(m_hints);
    // When hints was given, it now owns the collected objects. RemoveAll only forgets the pointers
    // and must not delete them.
    m_hints.RemoveAll();
    return answer;
}

// Prepares the flow: finds the start, undoes the alignment, sets the first word right, runs
// FlowWords and aligns again. With fromWord the word itself is placed anew; without it the word
// stays and the flow begins behind it. The answer is 1 when the number of lines covered or a page
// has changed, or when the first child carried FlagRunStart.
std::int16_t CAbzatz::FlowFrom(CRectObList* word, std::int16_t fromWord) {
    const POSITION head = GetHeadPosition();
    // Read before the run start clears the marks: the removed run began the block.
    const CRectObList* firstChild = GetFirstItem();
    const bool firstEndsRun = firstChild && firstChild->TestFlags(FlagRunEnd) != 0;
    const POSITION wordPosition = FindFromTail(word);
    std::int16_t startsRun = 0;
    POSITION start = TakeRunStart(wordPosition, startsRun);
    if (!start)
        return 0;
    if (!fromWord && wordPosition)
        start = wordPosition;

    CRectObList* w0 = ChildAt(*this, start);
    POSITION flowStart = start;
    // The child at pPosition supplies the starting cursor and line: the one before start when
    // start itself is flowed, otherwise start. At the head there is none before it, so start
    // serves for itself.
    POSITION pPosition = start;
    if (fromWord) {
        if (start != head)
            pPosition = PrevPosition(*this, start);
    } else {
        flowStart = NextPosition(*this, start);
    }
    CRectObList* p = ChildAt(*this, pPosition);
    if (!w0 || !p)
        return 0;

    // The lines go back to the left indent before any position is read, because the flow measures
    // distances from left-aligned words.
    AlignLinesWithHints(-1, &m_hints, pPosition, 1);

    const std::int64_t spacing = PageMetrics.lineSpacing;
    const bool indents = m_leftIndent != Unset16;
    // The removed run began the block, so the new first word takes its place: at the start of the
    // first line, with its baseline one spacing below the frame's top. Its old space belonged to
    // the middle of a line and is dropped.
    if (firstEndsRun && start == head && indents) {
        const LRect& bounds = w0->GetBoundsRect();
        const std::int64_t baseLine = std::int64_t{Frame().top} + spacing;
        const LSize move{Clamp32(std::int64_t{m_leftIndent} + FirstIndentOrZero() - bounds.left),
                         Clamp32(baseLine - (bounds.top + BaseLineOffset(*w0)))};
        if (move != LSize{}) {
            w0->OffsetBy(move);
            w0->SetLeadingSpace(0);
        }
    }
    if (!fromWord && start == head && indents) {
        // A first word that stays in place keeps its distance from the line's start as leading
        // space. If it stands left of that start, it is moved there and the distance is 0.
        std::int64_t d =
            std::int64_t{w0->GetBoundsRect().left} - FirstIndentOrZero() - m_leftIndent;
        if (d < 0) {
            w0->OffsetBy({Clamp32(-d), 0});
            d = 0;
        }
        if (CLogos* first = AsWord(w0)) {
            first->SetLeadingSpace(Clamp16(std::min<std::int64_t>(d, CLogos::MaxLeadingSpace)));
            const std::int16_t space = first->GetLeadingSpace();
            // One blank is added because GetLineLeft and the flow count a first word's space from
            // one blank on. A distance of 30 with a blank of 5 is stored as 35, and GetLineLeft
            // takes off 30 again.
            if (space != Unset16)
                first->SetLeadingSpace(Clamp16(std::int64_t{space} + first->GetSpaceWidth()));
        }
    }

    std::int16_t firstLine = 0, lastLine = 0;
    std::int32_t firstPage = 0, lastPage = 0;
    // Taken before the words move, to be compared with the range after the flow.
    GetLineRange(firstLine, lastLine, firstPage, lastPage);

    std::int64_t x = p->GetBoundsRect().right;
    if (fromWord && start == head) {
        const std::int64_t lineStart = m_firstIndent != Unset16 && indents
                                           ? std::int64_t{m_leftIndent} + m_firstIndent
                                           : p->GetBoundsRect().left;
        // The cursor starts one blank to the left because FlowWords gives the first word at least
        // a blank. With a line start of 200 and a blank of 5 it starts at 195: a space of 5 puts
        // the word at 200 and one of 35 at 230.
        x = lineStart - BlankWidth(*w0);
    }
    // The child at pPosition is also the stop word: when a line is squeezed, it and what stands
    // before it are not moved.
    FlowWords(flowStart, Clamp32(x), LineOf(*p), p->GetBottomPageStart(), p, &m_hints);
    AlignLinesWithHints(1, &m_hints, pPosition, 1);

    std::int16_t newFirst = 0, newLast = 0;
    std::int32_t newFirstPage = 0, newLastPage = 0;
    GetLineRange(newFirst, newLast, newFirstPage, newLastPage);
    const bool extentChanged =
        std::int32_t{lastLine} - firstLine != std::int32_t{newLast} - newFirst;
    return extentChanged || startsRun || firstPage != newFirstPage || lastPage != newLastPage ? 1
                                                                                              : 0;
}

void CAbzatz::DetectLinePitch(std::int16_t flag) {
    const std::int32_t lines = LinesPerPage();
    std::vector<std::int32_t> counts(static_cast<std::size_t>(lines), 0);
    bool first = true;
    std::int32_t previous = 0;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        const std::int32_t line = LineOf(*child);
        if (first) {
            first = false;
        } else if (line > previous) {
            const std::int32_t d = std::min(line - previous, lines - 1);
            ++counts[static_cast<std::size_t>(d)];
        }
        previous = line;
    }
    std::size_t best = 0;
    // The comparison is strict, so of equally frequent steps the smallest wins. When no step was
    // counted, the former pitch stays.
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    if (counts[best] > 0)
        m_linePitch = static_cast<std::int16_t>(best);
    // On a page with a single line the steps are counted at index 0, so the pitch is raised to 1.
    // FlowWords would otherwise not move on to another line.
    m_linePitch = std::max<std::int16_t>(m_linePitch, 1);

    if (!flag || GetCount() == 0 || m_leftIndent == Unset16)
        return;
    // GetLineLeft takes the first-line indent off its answer, so the field must be unset while the
    // indent is being measured.
    SetFirstIndentField(Unset16);
    CRectObList line;
    GetNextLine(GetHeadPosition(), &line);
    // The line as it stands before its alignment shift: a right or centred first line would
    // otherwise take its shift for an indent and narrow its own column.
    std::int64_t left = GetLineLeft(&line);
    if (!(m_alignment & AlignLeft))
        left += GetLineShift(&line, -1);
    line.RemoveAll();
    SetFirstIndentField(SetValue16(SnapIndent(Clamp32(left - m_leftIndent))));
}

// --- Inserting ---------------------------------------------------------------------------------

void CAbzatz::InsertObjects(CRectObList* list, CObList* hints, std::int16_t force,
                            std::int16_t fromWord, std::int16_t keepIndents) {
    if (!list || list->GetCount() == 0)
        return;
    auto* q = dynamic_cast<CAbzatz*>(AsList(list->GetHead()));
    if (!q) {
        // Only text blocks are placed into a block; anything else is left to the caller.
        JournalRemoveHead(*list);
        return;
    }
    CRectObList* r = q->GetFirstItem();
    // A block without children brings nothing to insert. It is taken off the list and deleted,
    // unless it is this block itself.
    if (!r) {
        JournalRemoveHead(*list);
        if (q != this)
            DeleteWithUndo(q);
        return;
    }
    r->GetDefaultLine();

    if (q == this) {
        for (CObject* object : *this)
            if (CRectObList* child = AsList(object))
                child->SetEndMark(FALSE);
        // Without a column yet, the frame supplies one, held inside the page margins.
        if (m_leftIndent == Unset16 || m_rightIndent == Unset16) {
            SetLeftIndentField(SetValue16(std::max<std::int64_t>(Frame().left, PageMetrics.left)));
            SetRightIndentField(SetValue16(std::min<std::int64_t>(
                Frame().right, std::int64_t{PageMetrics.width} - PageMetrics.right)));
        } else if (!keepIndents) {
            if (force && fromWord) {
                CRectObList line;
                GetNextLine(GetHeadPosition(), &line);
                // The distance by which the first word stands to the right of the line's regular
                // start. A word at 260 in a line whose left is 210, with an indent of 40, gives
                // 10, and the whole first line moves on by that much before the indents are fitted
                // to it.
                const std::int64_t d = std::int64_t{r->GetBoundsRect().left} -
                                       (std::int64_t{GetLineLeft(&line)} + FirstIndentOrZero());
                if (d != 0)
                    for (CObject* object : line) {
                        CRectObList& child = *AsList(object);
                        const LRect before = child.GetBoundsRect();
                        child.OffsetBy({Clamp32(d), 0});
                        AddMoveHints(hints, before, child);
                    }
                line.RemoveAll();
            }
            FitIndentsToFirstLine(nullptr, nullptr, nullptr);
        }
        JournalRemoveHead(*list);
    } else {
        JournalRemoveHead(*list);
        InsertWordsOf(*q, *r, *list, hints, force, fromWord);
    }
    // When the indents are to be kept, the reflow is no longer forced, so words move only if the
    // block carries FlagRunEnd.
    if (keepIndents)
        force = 0;
    Reflow(r, hints, force, fromWord, 1, keepIndents);
}

// Moves the words of q in at the place of its first word r and, if needed, sends the words behind
// them on in q as a block of their own. q may be deleted at the end, so the caller must not use it
// afterwards, while r lives on as a child here.
void CAbzatz::InsertWordsOf(CAbzatz& q, CRectObList& r, CRectObList& list, CObList* hints,
                            std::int16_t force, std::int16_t fromWord) {
    std::int16_t kind = 32;
    POSITION after = nullptr;
    if (CRectObList* anchor = FindBestChildFor(&r, kind, 0)) {
        const POSITION anchorPosition = FindFromTail(anchor);
        if (kind == 64) {
            // An object centred on the anchor goes in front of it. If the anchor is the head,
            // there is no position before it, and null means inserting at the head.
            after = PrevPosition(*this, anchorPosition);
            if (after && force && !fromWord)
                r.SetLeadingSpace(0);
        } else {
            after = anchorPosition;
        }
    }
    const bool atHead = after == nullptr;
    // The old first word will stand inside a line, so the extra blank that FlowFrom adds to a
    // first word's space is taken off again: 35 with a blank of 5 becomes 30.
    if (atHead && GetCount() > 0) {
        CRectObList& first = *AsList(GetHead());
        const std::int16_t space = first.GetLeadingSpace();
        if (space != Unset16 && space != 0)
            first.SetLeadingSpace(
                static_cast<std::int16_t>(std::max(0, space - BlankWidth(first))));
    }
    // q's objects move in order behind the insertion point.
    POSITION last = nullptr;
    while (q.GetCount() > 0) {
        CObject* object = JournalRemoveHead(q);
        last = last ? JournalInsertAfter(last, object, *this)
                    : (atHead ? JournalAddHead(object, *this)
                              : JournalInsertAfter(after, object, *this));
        if (CRectObList* moved = AsList(object))
            AddHint(hints, moved->GetBoundsRect(), moved->GetRedrawMargin());
    }
    CRectObList* lastMoved = ChildAt(*this, last);
    // An end mark on the last inserted word, or more blocks waiting in list, means that the text
    // breaks off here. What follows the inserted words leaves this block.
    if (lastMoved && (lastMoved->TestFlags(FlagEndMark) || list.GetCount() > 0)) {
        CAbzatz saved;
        // q is about to receive this block's format, so its own is saved first. After an insertion
        // at the head this block takes on the format of the inserted words, and the words that go
        // on in q keep the former one.
        if (atHead)
            saved.CopyRects(q);
        lastMoved->SetEndMark(FALSE);
        // The rest of this block goes on after the inserted block, in q.
        for (POSITION at = NextPosition(*this, last); at;) {
            const POSITION current = at;
            CObject* object = GetNext(at);
            JournalRemoveAt(current, *this);
            JournalAddTail(object, q);
            if (CRectObList* moved = AsList(object))
                AddHint(hints, moved->GetBoundsRect(), moved->GetRedrawMargin());
        }
        q.CopyRects(*this);
        if (q.GetCount() > 0)
            JournalAddTail(&q, list);
        if (atHead) {
            CopyRects(saved);
            // The column starts where r stands, less the first-line indent, but not left of the
            // frame. It keeps the saved width when both saved indents are set.
            const std::int64_t left = std::max<std::int64_t>(
                Frame().left, std::int64_t{r.GetBoundsRect().left} - FirstIndentOrZero());
            const std::int64_t width =
                saved.m_leftIndent != Unset16 && saved.m_rightIndent != Unset16
                    ? std::int64_t{saved.m_rightIndent} - saved.m_leftIndent
                    : std::int64_t{Frame().right} - left;
            SetLeftIndentField(SetValue16(left));
            SetRightIndentField(SetValue16(std::min<std::int64_t>(left + width, Frame().right)));
        }
    }
    // q is deleted only when it was not filled again; otherwise it is in list and still needed.
    if (q.GetCount() == 0)
        DeleteWithUndo(&q);
}

// Moves the column so that it matches the first line as it stands, keeping the column's width
// unless the frame cuts it off. Arguments that are given replace the fields both as input and as
// output, so a caller can try a column without changing the block.
void CAbzatz::FitIndentsToFirstLine(std::int32_t* left, std::int32_t* right, std::int32_t* width) {
    if (GetCount() == 0)
        return;
    std::int64_t l0 = left ? *left : m_leftIndent;
    std::int64_t r0 = right ? *right : m_rightIndent;
    const std::int64_t w = width ? *width : r0 - l0;
    CRectObList line;
    GetNextLine(GetHeadPosition(), &line);
    const std::int64_t l = GetLineLeft(&line);
    const std::int64_t g = GetLineRight(&line);
    line.RemoveAll();
    const LRect& frame = Frame();
    if (m_alignment & AlignLeft) {
        l0 = std::max<std::int64_t>(frame.left, l);
        r0 = std::min<std::int64_t>(l0 + w, frame.right);
    } else if (m_alignment & AlignRight) {
        r0 = std::min<std::int64_t>(frame.right, g);
        l0 = std::max<std::int64_t>(r0 - w, frame.left);
    } else if (m_alignment & AlignCentre) {
        // Puts the column's centre on the line's centre. A column of 100 to 500 with a line from
        // 150 to 350 gives 50 + 175 + 75 - 250 = 50, so the column becomes 50 to 450 if the frame
        // allows it.
        l0 = std::max<std::int64_t>(l0 / 2 + g / 2 + l / 2 - r0 / 2, frame.left);
        r0 = std::min<std::int64_t>(l0 + w, frame.right);
    }
    const std::int32_t snappedLeft = SnapIndent(Clamp32(l0));
    const std::int32_t snappedRight = SnapIndent(Clamp32(r0));
    if (left)
        *left = snappedLeft;
    else
        SetLeftIndentField(SetValue16(snappedLeft));
    if (right)
        *right = snappedRight;
    else
        SetRightIndentField(SetValue16(snappedRight));
}

// --- Gestures ----------------------------------------------------------------------------------

POSITION CAbzatz::MostCoveredChild(const LRect& rect) const {
    POSITION chosen = nullptr;
    std::int64_t best = 0;
    for (POSITION at = GetHeadPosition(); at;) {
        const POSITION current = at;
        const CRectObList* child = AsList(GetNext(at));
        if (!child)
            continue;
        LRect overlap;
        if (!overlap.IntersectRect(child->GetFrameRect(), rect))
            continue;
        if (const std::int64_t area = Area(overlap); area > best) {
            best = area;
            chosen = current;
        }
    }
    return chosen;
}

// Selects from the first child the rectangle touches to the end of the block, whatever lies under
// the rest of the stroke. The stroke's width is given back as a horizontal extent.
std::int16_t CAbzatz::GestureSelectToEnd(LPoint, const LRect& rect, CRectObList* list,
                                         LSize& extent) {
    if (!list)
        return 0;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child || !Overlaps(child->GetFrameRect(), rect))
            continue;
        extent = {rect.Width(), 0};
        SelectRange(child, AsList(GetTail()), list, 1, 1);
        return 1;
    }
    return 0;
}

std::int16_t CAbzatz::GestureSelectCovered(LPoint, const LRect& rect, CRectObList* list) {
    if (!list)
        return 0;
    bool covered = false, selected = false;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        LRect visible, overlap;
        if (!visible.IntersectRect(child->GetFrameRect(), child->GetBoundsRect()) ||
            !overlap.IntersectRect(visible, rect))
            continue;
        // More than three quarters of the child's visible part must be covered. Of an area of
        // 1000, 751 is enough and 750 is not.
        if (Area(overlap) <= 3 * Area(visible) / 4)
            continue;
        covered = true;
        if (!child->IsSelected()) {
            JournalAddTail(child, *list);
            child->SetSelected(TRUE);
            selected = true;
        }
    }
    // The runs are marked once, on the final selection.
    if (selected)
        MarkSelectedRuns();
    // Children that were already selected count as covered too, so the answer can be -1 although
    // the list did not grow.
    return covered ? -1 : 0;
}

// Selects everything between the first and the last child touched, including children in between
// that the rectangle misses.
std::int16_t CAbzatz::GestureSelectRect(LPoint, const LRect& rect, CRectObList* list) {
    if (!list)
        return 0;
    CRectObList *first = nullptr, *last = nullptr;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child || !Overlaps(child->GetFrameRect(), rect))
            continue;
        if (!first)
            first = child;
        last = child;
    }
    if (!first)
        return 0;
    SelectRange(first, last, list, 1, 1);
    return -1;
}

// Cuts the child under the rectangle at its left edge and puts the cut-off piece right behind it.
// The selection then runs from that piece to the end of the block. A child that gives no piece
// ends the gesture with 0.
std::int16_t CAbzatz::GestureSplitWord(LPoint, const LRect& rect, CRectObList* list) {
    const POSITION chosen = MostCoveredChild(rect);
    if (!chosen || !list)
        return 0;
    CRectObList* piece = ChildAt(*this, chosen)->CutAt(rect.left);
    if (!piece)
        return 0;
    JournalInsertAfter(chosen, piece, *this);
    SelectRange(piece, AsList(GetTail()), list, 1, 1);
    return 1;
}

std::int16_t CAbzatz::GestureJoinWords(LPoint, const LRect& rect, CRectObList* list) {
    // Nothing met: a stray stroke beside the block does nothing.
    const POSITION chosen = MostCoveredChild(rect);
    if (!chosen || !list)
        return 0;
    // The selection starts behind the child that was met. If that child is the last one, nothing
    // follows it and the gesture does nothing.
    CRectObList* start = ChildAt(*this, NextPosition(*this, chosen));
    if (!start)
        return 0;
    CRectObList* last = AsList(GetTail());
    SelectRange(start, last, list, 1, 1);
    // InsertWordsOf looks for this mark on the last word it moved in, and breaks the receiving
    // block there.
    last->SetEndMark(TRUE);
    return 1;
}

// Changes an existing selection at the hot spot or joins its words. A hot spot on a child or in a
// gap first gives an anchor, and that gives the new range. A selection is answered with 0. A join
// is answered with -1, and list then holds the words the first one absorbed.
std::int16_t CAbzatz::GestureRegroup(LPoint hotSpot, const LRect&, CRectObList* list, CDC* dc,
                                     std::int32_t reserved) {
    if (!list || list->GetCount() == 0 || GetCount() == 0)
        return 0;
    std::int32_t best = Largest32;
    CRectObList* nearest = nullptr;
    CRectObList* container = nullptr;
    FindContainerAt(hotSpot, 0, best, nearest, container);
    POSITION f = FindFromTail(nearest);
    POSITION anchor = nullptr;
    bool join = false;
    bool direct = false;
    if (f) {
        direct = true;
        anchor = f;
        CRectObList* after = ChildAt(*this, NextPosition(*this, f));
        CRectObList* before = ChildAt(*this, PrevPosition(*this, f));
        // On a child that has a predecessor, joining needs the child itself and one of its
        // neighbours to be selected. On the first child a selected successor is enough.
        join = after && after->IsSelected();
        if (before) {
            if (before->IsSelected())
                join = true;
            if (!ChildAt(*this, f)->IsSelected())
                join = false;
        }
    } else {
        bool anySelected = false;
        best = Largest32;
        nearest = nullptr;
        for (POSITION at = GetHeadPosition(); at;) {
            CRectObList* c = AsList(GetNext(at));
            if (!c)
                continue;
            anySelected = anySelected || c->IsSelected();
            const LRect saved = c->GetFrameRect();
            LRect widened = saved;
            // For this search a frame is widened to the left over its leading space, and the last
            // one on a line to the right indent, so the gaps between words belong to a child. The
            // frame is put back right after the test, since it is the child's real one.
            widened.left = Clamp32(std::int64_t{widened.left} - LeadingSpaceOf(*c));
            CRectObList* next = ChildAt(*this, at);
            if ((!next || saved.right > next->GetFrameRect().left) && m_rightIndent != Unset16)
                widened.right = m_rightIndent;
            c->GetFrameRect() = widened;
            CRectObList* unused = nullptr;
            c->FindContainerAt(hotSpot, 0, best, nearest, unused);
            c->GetFrameRect() = saved;
        }
        f = FindFromTail(nearest);
        if (!f || !anySelected)
            return 0;
        CRectObList* fw = ChildAt(*this, f);
        join = fw->IsSelected() != FALSE;
        const POSITION bPosition = f == GetHeadPosition() ? f : PrevPosition(*this, f);
        const POSITION aPosition = NextPosition(*this, f) ? NextPosition(*this, f) : f;
        const CRectObList* a = ChildAt(*this, aPosition);
        const bool followsOnLine = fw->GetFrameRect().right < a->GetFrameRect().left;
        // In a gap the anchor is the child before the one found when another follows on the same
        // line or the hot spot lies left of the found child. Otherwise it is the found child.
        anchor = followsOnLine || fw->GetFrameRect().left > hotSpot.x ? bPosition : f;
    }

    CRectObList* head = AsList(list->GetHead());
    CRectObList* tail = AsList(list->GetTail());
    bool headFollows = false;
    // The search begins with the anchor itself, so a selection that starts exactly there counts as
    // following it. The new range then runs from the anchor to the old end, and in the other case
    // from the old start to the anchor.
    for (POSITION at = anchor; at;)
        if (GetNext(at) == head) {
            headFollows = true;
            break;
        }
    CRectObList* anchorChild = ChildAt(*this, anchor);
    CRectObList *first = nullptr, *last = nullptr;
    if (headFollows) {
        const POSITION next = NextPosition(*this, anchor);
        first = direct ? anchorChild : ChildAt(*this, next ? next : anchor);
        last = tail;
    } else {
        first = head;
        last = anchorChild;
    }
    if (join) {
        first = head;
        last = tail;
    }
    // The list's head and tail were read above. It is emptied now, to be filled with either the
    // new selection or the absorbed words.
    JournalRemoveAll(*list);
    if (!join) {
        SelectRange(first, last, list, 1, 1);
        return 0;
    }
    // The first word receives the others and stays in the block, so it must not remain selected.
    first->SetSelected(FALSE);
    const POSITION firstPosition = FindFromTail(first);
    const POSITION lastPosition = FindFromTail(last);
    bool lastFollows = false;
    // Checks that last really stands behind first, because the join below goes forward until it
    // meets last and would otherwise run to the end of the block.
    for (POSITION at = NextPosition(*this, firstPosition); at && lastPosition;)
        if (GetNext(at) == last) {
            lastFollows = true;
            break;
        }
    bool joined = false;
    if (lastFollows) {
        for (POSITION at = NextPosition(*this, firstPosition); at;) {
            CRectObList* w = AsList(GetNext(at));
            if (!w)
                continue;
            // Only what the first word absorbed goes to the caller for removal; a word it
            // refuses (text with ink, a plain cluster) stays, unselected.
            if (first->JoinWord(w, dc, reserved, 0) == 1) {
                JournalAddTail(w, *list);
                w->SetSelected(TRUE);
                joined = true;
            } else {
                w->SetSelected(FALSE);
            }
            if (w == last)
                break;
        }
    }
    // The absorbed words are still selected, so this marks their neighbours, and a later reflow
    // can find the gap once the words are gone.
    if (joined)
        MarkSelectedRuns();
    return -1;
}

// Collects the children of the first line and selects them too if asked. The walk ends at the
// first child on another line, so a later child with the same line number on another page is not
// taken.
void CAbzatz::SelectFirstLine(CRectObList* list, std::int16_t select) {
    if (!list || GetCount() == 0)
        return;
    const std::int16_t line = LineOf(*AsList(GetHead()));
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child || LineOf(*child) != line)
            break;
        if (select)
            child->SetSelected(TRUE);
        JournalAddTail(child, *list);
    }
}
