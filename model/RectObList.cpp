#include "model/RectObList.h"

#include "model/CoordMapper.h"
#include "model/CoordMapperList.h"
#include "model/CurrentDocument.h"
#include "model/ExtentIndex.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/GdiObjects.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CRectObList, CObList, 1)

namespace {

// Calls visit on every child that is an object list, in list order.
template <class Visit>
void ForEachChildList(const CObList& list, Visit visit) {
    for (CObject* child : list)
        if (CRectObList* childList = CRectObList::AsList(child))
            visit(*childList);
}

// 1 only when every child list answered nonzero; every child is asked.
template <class Ask>
std::int16_t AllChildrenAgree(const CObList& list, Ask ask) {
    std::int16_t answer = 1;
    ForEachChildList(list, [&](CRectObList& child) {
        if (!ask(child))
            answer = 0;
    });
    return answer;
}

CObject* StepNext(const CObList& list, POSITION& position) {
    return list.GetNext(position);
}
CObject* StepPrev(const CObList& list, POSITION& position) {
    return list.GetPrev(position);
}

// The first non-null answer of ask for the child lists from position towards step's end.
template <class Step, class Ask>
CRectObList* FirstAnswerFrom(const CObList& list, POSITION position, Step step, Ask ask) {
    while (position)
        if (CRectObList* child = CRectObList::AsList(step(list, position)))
            if (CRectObList* answer = ask(*child))
                return answer;
    return nullptr;
}

// The first child list from position towards step's end that has content.
template <class Step>
CRectObList* FindContentFrom(const CObList& list, POSITION position, Step step) {
    return FirstAnswerFrom(list, position, step, [](CRectObList& child) {
        return child.HasContent() ? &child : nullptr;
    });
}

} // namespace

CRectObList::CRectObList() : CObList(10) {}

CRectObList::~CRectObList() {
    // A listed child that goes away is not looked at again.
    NoteExtentChange();
    // Nor is a marked object.
    if (m_runEndSlot != Unmarked)
        NoteRunEnd(false);
    if (m_hitSlot != Unmarked)
        NoteHit(false);
}

// By the run-time class records, which every object list names up to this class: the walks
// ask this of every child, and a dynamic_cast compares type names on the way.
CRectObList* CRectObList::AsList(CObject* child) {
    return const_cast<CRectObList*>(AsList(static_cast<const CObject*>(child)));
}

const CRectObList* CRectObList::AsList(const CObject* child) {
    const CRectObList* list = nullptr;
    if (child)
        for (const CRuntimeClass* record = child->GetRuntimeClass(); record;
             record = record->m_pBaseClass)
            if (record == RUNTIME_CLASS(CRectObList)) {
                list = static_cast<const CRectObList*>(child);
                break;
            }
#ifndef NDEBUG
    ASSERT(list == dynamic_cast<const CRectObList*>(child));
#endif
    return list;
}

// --- Children ----------------------------------------------------------------------------------

CObject* CRectObList::GetPrevChild(const CObject* child) const {
    POSITION position = Find(child);
    if (!position)
        return nullptr;
    GetPrev(position);
    return position ? GetAt(position) : nullptr;
}

CObject* CRectObList::GetNextChild(const CObject* child) const {
    POSITION position = Find(child);
    if (!position)
        return nullptr;
    GetNext(position);
    return position ? GetAt(position) : nullptr;
}

CRectObList* CRectObList::GetFirstLeaf() {
    CRectObList* child = FindContentFrom(*this, GetHeadPosition(), StepNext);
    return child ? child->GetFirstLeaf() : nullptr;
}

CRectObList* CRectObList::GetLastLeaf() {
    CRectObList* child = FindContentFrom(*this, GetTailPosition(), StepPrev);
    return child ? child->GetLastLeaf() : nullptr;
}

CRectObList* CRectObList::GetPrevContentChild(const CObject* child) const {
    POSITION position = Find(child);
    if (!position)
        return nullptr;
    GetPrev(position);
    return FindContentFrom(*this, position, StepPrev);
}

CRectObList* CRectObList::GetNextContentChild(const CObject* child) const {
    POSITION position = Find(child);
    if (!position)
        return nullptr;
    GetNext(position);
    return FindContentFrom(*this, position, StepNext);
}

CRectObList* CRectObList::FindParent(const CObject* object) {
    if (Find(object))
        return this;
    for (CObject* child : *this)
        if (CRectObList* childList = AsList(child))
            if (CRectObList* parent = childList->FindParent(object))
                return parent;
    return nullptr;
}

CRectObList* CRectObList::GetFirstLeafOnLine(std::int16_t line) {
    return FirstAnswerFrom(*this, GetHeadPosition(), StepNext,
                           [line](CRectObList& child) { return child.GetFirstLeafOnLine(line); });
}

CRectObList* CRectObList::GetLastLeafOnLine(std::int16_t line) {
    return FirstAnswerFrom(*this, GetTailPosition(), StepPrev,
                           [line](CRectObList& child) { return child.GetLastLeafOnLine(line); });
}

std::int16_t CRectObList::HasMarkedChild(std::int16_t directOnly, std::int16_t which) {
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        if (child->IsMarked(which) || (!directOnly && child->HasMarkedChild(0, 0)))
            return 1;
    }
    return 0;
}

std::int16_t CRectObList::IsEmpty() const {
    return GetCount() == 0;
}

std::int16_t CRectObList::IsVoid() const {
    return GetCount() == 0;
}

std::int16_t CRectObList::HasContent() const {
    for (const CObject* object : *this)
        if (const CRectObList* child = AsList(object); child && child->HasContent())
            return 1;
    return 0;
}

std::int16_t CRectObList::CanHoldChild(CRectObList*) {
    return 0;
}

std::int16_t CRectObList::AddChild(CRectObList*) {
    return 0;
}

CRectObList* CRectObList::GetFirstItem() {
    return this;
}

CRectObList* CRectObList::CreateEmptyCopy() {
    return nullptr;
}

// --- Bounds, frame and layout ------------------------------------------------------------------

void CRectObList::RecalcBounds() {
    MutableBounds() = EmptyLRect;
    ForEachChildList(*this, [this](CRectObList& child) {
        const LRect& b = child.GetBoundsRect();
        MutableBounds().left = std::min(Bounds().left, b.left);
        MutableBounds().top = std::min(Bounds().top, b.top);
        MutableBounds().right = std::max(Bounds().right, b.right);
        MutableBounds().bottom = std::max(Bounds().bottom, b.bottom);
    });
}

std::int16_t CRectObList::RecalcLayout(CDC* dc, std::int32_t reserved, std::int16_t fontSelected) {
    ForEachChildList(*this,
                     [&](CRectObList& child) { child.RecalcLayout(dc, reserved, fontSelected); });
    RecalcBounds();
    return 1;
}

void CRectObList::GetBoundsCopy(LRect& out) const {
    out = Bounds();
}

void CRectObList::SetFrameRect(const LRect& frame) {
    MutableFrame() = frame;
}

void CRectObList::CopyRects(const CRectObList& source) {
    MutableBounds() = source.Bounds();
    MutableFrame() = source.Frame();
}

void CRectObList::PrepareFrame() {}

void CRectObList::ExtendFrame() {}

std::int16_t CRectObList::AdjustProportions(LRect&) {
    return 0;
}

std::int16_t CRectObList::KeepsProportions() {
    return 0;
}

std::int16_t CRectObList::ScalesWithFrame() {
    return 1;
}

void CRectObList::GetRefPoint(LPoint& out) {
    out = {Bounds().left, Bounds().bottom};
}

void CRectObList::GetRelRefPoint(LPoint& out, CRectObList* other) {
    if (!other) {
        out = {};
        return;
    }
    LPoint reference;
    other->GetRefPoint(reference);
    const std::int16_t leading = GetLeadingSpace();
    out = {Wrap32Sub(reference.x, Bounds().left), Wrap32Sub(reference.y, Bounds().top)};
    out.Offset(0, leading == Unset16 ? 0 : leading);
}

void CRectObList::GetRulerMarks(RulerDescriptor& out) {
    out.firstLineStart = RulerDescriptor::NoRulerMarker;
    out.rect = Bounds();
}

void CRectObList::SetRulerMarks(const RulerDescriptor& marks) {
    if (!marks.rect.IsRectNull())
        MutableBounds() = marks.rect;
}

// --- Drawing -----------------------------------------------------------------------------------

void CRectObList::DrawGuides(CDC*, CCoordMapper*, std::int16_t, CObList*, const LRect*) {}

std::int16_t CRectObList::GetRedrawMargin() {
    return 0;
}

std::int16_t CRectObList::GetHandleSize() {
    return IsSelected() ? 6 : 0;
}

WORD CRectObList::GetFlags() const {
    return m_flags;
}

// --- Snapping and moving -----------------------------------------------------------------------

void CRectObList::SnapPointToGrid(LPoint& out, LPoint point) {
    out = point;
}

void CRectObList::SnapMoveOffset(LSize& out, LSize offset) {
    out = offset;
}

void CRectObList::PlaceAt(CRectObList*, CObList*, LPoint, std::int16_t) {}

// --- Resizing ----------------------------------------------------------------------------------

std::int16_t CRectObList::ApplyResize(const ResizeDescription& resize) {
    ForEachChildList(*this, [&](CRectObList& child) { child.ApplyResize(resize); });
    return 1;
}

// --- Collections and selection -----------------------------------------------------------------

void CRectObList::SelectInto(CRectObList* list) {
    ForEachChildList(*this, [&](CRectObList& child) { child.SelectInto(list); });
}

void CRectObList::CollectRunMarks(CRectObList* starts, CRectObList* ends) {
    ForEachChildList(*this, [&](CRectObList& child) {
        if (child.TestFlags(FlagRunStart | FlagRunEnd))
            child.CollectRunMarks(starts, ends);
    });
}

void CRectObList::CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents) {
    ForEachChildList(*this,
                     [&](CRectObList& child) { child.CollectRunEnds(words, pieces, parents); });
}

std::int16_t CRectObList::MarkSelectedRuns() {
    return 0;
}

void CRectObList::ClearRunMarks() {}

POSITION CRectObList::TakeRunStart(POSITION, std::int16_t&) {
    return nullptr;
}

void CRectObList::CollectHints(CObList* hints) {
    ForEachChildList(*this, [&](CRectObList& child) { child.CollectHints(hints); });
}

void CRectObList::CountImages(std::int16_t& count, CRectObList*& lastImage, const LRect* filter,
                              std::int16_t release) {
    ForEachChildList(
        *this, [&](CRectObList& child) { child.CountImages(count, lastImage, filter, release); });
}

// --- Structure ---------------------------------------------------------------------------------

CRectObList* CRectObList::Duplicate() {
    return Clone();
}

void CRectObList::CommitErase() {}

std::int16_t CRectObList::SplitToStrokes(CRectObList*) {
    return 0;
}

void CRectObList::InsertObjects(CRectObList*, CObList*, std::int16_t, std::int16_t, std::int16_t) {}

std::int16_t CRectObList::Reflow(CRectObList*, CObList*, std::int16_t, std::int16_t, std::int16_t,
                                 std::int16_t) {
    return 0;
}

void CRectObList::DetectLinePitch(std::int16_t) {}

void CRectObList::MergeStrokes(CRectObList*) {}

CRectObList* CRectObList::CutAt(std::int32_t) {
    return nullptr;
}

// --- Format ------------------------------------------------------------------------------------

std::int16_t CRectObList::GetFontIndex() {
    return NoFont;
}

std::int16_t CRectObList::GetDefaultLine(std::int32_t*) {
    return NoLine;
}

std::int16_t CRectObList::GetFirstIndent(std::int16_t) {
    return 0;
}

void CRectObList::SetFirstIndent(std::int16_t) {}

void CRectObList::ShiftFirstIndent(std::int16_t) {}

void CRectObList::SetLogFont(const LOGFONT& font) {
    ForEachChildList(*this, [&](CRectObList& child) { child.SetLogFont(font); });
}

void CRectObList::SetFontIndex(std::int16_t index) {
    ForEachChildList(*this, [&](CRectObList& child) { child.SetFontIndex(index); });
}

std::int16_t CRectObList::SetBold(std::int16_t on) {
    return AllChildrenAgree(*this, [&](CRectObList& child) { return child.SetBold(on); });
}

std::int16_t CRectObList::SetItalic(std::int16_t on) {
    return AllChildrenAgree(*this, [&](CRectObList& child) { return child.SetItalic(on); });
}

std::int16_t CRectObList::SetStrikeOut(std::int16_t on) {
    return AllChildrenAgree(*this, [&](CRectObList& child) { return child.SetStrikeOut(on); });
}

std::int16_t CRectObList::SetUnderline(std::int16_t on) {
    return AllChildrenAgree(*this, [&](CRectObList& child) { return child.SetUnderline(on); });
}

std::int16_t CRectObList::IsBold() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsBold(); });
}

std::int16_t CRectObList::IsItalic() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsItalic(); });
}

std::int16_t CRectObList::IsStrikeOut() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsStrikeOut(); });
}

std::int16_t CRectObList::IsUnderline() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsUnderline(); });
}

std::int16_t CRectObList::ChangeFontSize(std::int16_t points) {
    return AllChildrenAgree(*this,
                            [&](CRectObList& child) { return child.ChangeFontSize(points); });
}

std::int16_t CRectObList::IsAlignedLeft() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsAlignedLeft(); });
}

std::int16_t CRectObList::IsAlignedRight() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsAlignedRight(); });
}

std::int16_t CRectObList::IsCentered() {
    return AllChildrenAgree(*this, [](CRectObList& child) { return child.IsCentered(); });
}

void CRectObList::SetAlignment(std::int16_t mode, CObList* hints) {
    ForEachChildList(*this, [&](CRectObList& child) { child.SetAlignment(mode, hints); });
}

std::int16_t CRectObList::ApplyFormat(CRectObList* source, CObList* hints) {
    return AllChildrenAgree(*this,
                            [&](CRectObList& child) { return child.ApplyFormat(source, hints); });
}

void CRectObList::SetStrokeWidth(std::int16_t width) {
    ForEachChildList(*this, [&](CRectObList& child) { child.SetStrokeWidth(width); });
}

void CRectObList::SetStrokeColor(COLORREF color) {
    ForEachChildList(*this, [&](CRectObList& child) { child.SetStrokeColor(color); });
}

std::int16_t CRectObList::GetLeadingSpace() {
    return 0;
}

void CRectObList::SetLeadingSpace(std::int16_t) {}

void CRectObList::SetBaseLine(std::int16_t) {}

void CRectObList::SetXHeight(std::int16_t) {}

// --- Text --------------------------------------------------------------------------------------

std::int16_t CRectObList::CharIndexFromPoint(LPoint) {
    return 0;
}

void CRectObList::GetCharRect(std::int16_t, LRect& out) {
    out.SetRectEmpty();
}

std::int16_t CRectObList::GetFirstCharIndex() {
    return 0;
}

std::int16_t CRectObList::GetLastCharIndex() {
    return 0;
}

std::int16_t CRectObList::InsertChar(std::int16_t, char, CDC*, CCoordMapper*) {
    return 1;
}

std::int16_t CRectObList::DeleteChar(std::int16_t, CDC*, CCoordMapper*) {
    return 1;
}

std::int16_t CRectObList::SplitAtChar(std::int16_t, CRectObList*&) {
    return 0;
}

std::int16_t CRectObList::JoinWord(CRectObList*, CDC*, std::int32_t, std::int16_t) {
    return 0;
}

void CRectObList::SetText(const CString&) {}

void CRectObList::ClearText() {}

std::int16_t CRectObList::IsTextEmpty() {
    return 1;
}

std::int16_t CRectObList::AppendText(CString& text, std::int16_t separator,
                                     std::int16_t placeholder) {
    std::int16_t answer = 0;
    std::int16_t nextSeparator = 0;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        answer = child->AppendText(text, nextSeparator, placeholder);
        if (!answer)
            break;
        nextSeparator = separator;
    }
    return answer;
}

CString CRectObList::GetText() {
    ASSERT(FALSE); // only words have a text
    return {};
}

std::int16_t CRectObList::IsInkCluster() {
    return 0;
}

std::int16_t CRectObList::IsWord() {
    return 0;
}

std::int16_t CRectObList::IsImage() {
    return 0;
}

std::int16_t CRectObList::IsRectangular() {
    return 0;
}

// --- Gestures ----------------------------------------------------------------------------------

std::int16_t CRectObList::GestureSelectToEnd(LPoint, const LRect&, CRectObList*, LSize&) {
    return 0;
}

std::int16_t CRectObList::GestureSelectCovered(LPoint, const LRect&, CRectObList*) {
    return 0;
}

std::int16_t CRectObList::GestureSelectRect(LPoint, const LRect&, CRectObList*) {
    return 0;
}

std::int16_t CRectObList::GestureSplitWord(LPoint, const LRect&, CRectObList*) {
    return 0;
}

std::int16_t CRectObList::GestureJoinWords(LPoint, const LRect&, CRectObList*) {
    return 0;
}

std::int16_t CRectObList::GestureRegroup(LPoint, const LRect&, CRectObList*, CDC*, std::int32_t) {
    return 0;
}

void CRectObList::SelectFirstLine(CRectObList*, std::int16_t) {}

// --- Geometry helpers --------------------------------------------------------------------------
//
// Distances and differences are taken in 64 bits: objects far apart (a few pages) would
// overflow 32-bit squares. A squared distance is stored clamped to one below Largest32, the
// start of every minimum search, so that a far hit still counts.

namespace {

constexpr LRect AllSides{1, 1, 1, 1};
constexpr std::int32_t LargestSquare = Largest32 - 1;

std::int32_t StoredSquare(std::int64_t square) {
    return square > LargestSquare ? LargestSquare : static_cast<std::int32_t>(square);
}

// Differences reach 2^32, whose square does not fit even in 64 bits. Any |v| above 46340
// squares past LargestSquare anyway, so those answer a value that is clamped when stored and
// that a sum of two cannot overflow.
std::int64_t Square(std::int64_t v) {
    constexpr std::int64_t Far = 46341;
    constexpr std::int64_t FarSquare = std::int64_t{1} << 40;
    return v >= Far || v <= -Far ? FarSquare : v * v;
}

std::int64_t Centre(std::int32_t low, std::int32_t high) {
    return (std::int64_t{low} + high) / 2;
}

std::int64_t Abs64(std::int64_t v) {
    return v < 0 ? -v : v;
}

// Handle 1 to 8 of rect, clockwise from the top-left corner.
LPoint HandlePoint(const LRect& rect, int handle) {
    static constexpr int fx[8] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int fy[8] = {0, 0, 0, 1, 2, 2, 2, 1};
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    return {static_cast<std::int32_t>(rect.left + ((fx[handle - 1] * width) >> 1)),
            static_cast<std::int32_t>(rect.top + ((fy[handle - 1] * height) >> 1))};
}

bool Within(std::int64_t value, std::int64_t low, std::int64_t high) {
    return low <= value && value <= high;
}

// rect inflated by tolerance on every side contains point (half-open), without wrapping.
bool InInflated(const LRect& rect, LPoint point, std::int16_t tolerance) {
    return std::int64_t{rect.left} - tolerance <= point.x &&
           point.x < std::int64_t{rect.right} + tolerance &&
           std::int64_t{rect.top} - tolerance <= point.y &&
           point.y < std::int64_t{rect.bottom} + tolerance;
}

bool Overlaps(const LRect& a, const LRect& b) {
    LRect overlap;
    return overlap.IntersectRect(a, b) != FALSE;
}

// Gaps kept without an output are 16-bit; a far one is held just below "unset".
std::int16_t Gap16(std::int64_t g) {
    return static_cast<std::int16_t>(std::min<std::int64_t>(g, Unset16 - 1));
}

// The rectangle of object that the placement helpers compare: the frame it would have, or
// its bounds.
LRect PlacementRect(CRectObList& object, std::int16_t frameFlag) {
    LRect rect;
    if (frameFlag)
        object.CalcFrameRect(rect);
    else
        object.GetBoundsCopy(rect);
    return rect;
}

// The left and right of PlacementRect. A frame's sides are worked out apart from its top and
// bottom (a block's top and bottom take the lines of its first and last words, which costs),
// so the cheap horizontal test comes first.
void PlacementSpan(CRectObList& object, std::int16_t frameFlag, std::int32_t& left,
                   std::int32_t& right) {
    if (!frameFlag) {
        LRect rect;
        object.GetBoundsCopy(rect);
        left = rect.left;
        right = rect.right;
        return;
    }
    object.FrameSpan(left, right);
}

// Records owner bookkeeping for a child of list that answered 1: the first collecting list
// becomes the owner; a second one clears it for good.
void NoteCollected(CRectObList* list, CRectObList** owner, std::int16_t* ownerSet) {
    if (!owner || !ownerSet)
        return;
    if (!*owner && !*ownerSet) {
        *owner = list;
        *ownerSet = 1;
    } else if (*owner != list) {
        *owner = nullptr;
    }
}

// Takes object (a list or a stroke) apart and destroys it through the journal. A plain list
// does not own its children, so a partial copy is emptied first, depth first.
void DisposeTree(CObject* object) {
    if (CRectObList* list = CRectObList::AsList(object))
        while (list->GetCount() > 0)
            DisposeTree(JournalRemoveHead(*list));
    DeleteWithUndo(object);
}

// Whether the element of a frame-cache entry can change anything in FindNeighbourGap measured
// on frames without an output gap (own: the measured object's frame): it overlaps own
// horizontally and ends above own on own's top page or, unflagged, starts below own on own's
// bottom page.
bool FrameCanMatter(const ExtentIndex::Entry& entry, const LRect& own, std::int32_t ownTopPage,
                    std::int32_t ownBottomPage, std::int16_t flag) {
    if (!(entry.spanRight > own.left && entry.spanLeft < own.right))
        return false;
    if (entry.frame.bottom <= own.top)
        return entry.bottomPage == ownTopPage;
    return !flag && entry.frame.top >= own.bottom && entry.topPage == ownBottomPage;
}

// For FindNeighbourGap on frames with an output gap over an indexed list: the first slot from
// which the cached frames decide the answer. The children before it end above own, where their
// gaps are no smaller than the gap to the lowest of them; they are left out once a later child
// has a smaller gap, or when none of them would lower the output. A volatile child counts for
// nothing here: the walk visits it wherever it lies.
std::size_t DecidingFrameSlots(const ExtentIndex& index, const CRectObList* self, const LRect& own,
                               std::int32_t gap, std::int16_t flag) {
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::size_t slot = index.Size(); slot > 0; --slot) {
        const ExtentIndex::Entry& before = index[slot - 1];
        if (before.frameReachUpTo <= own.top) {
            const std::int64_t least = std::int64_t{own.top} - before.frameReachUpTo;
            if (least >= gap || best < least)
                return slot;
        }
        if (!before.object || before.object == self || before.frameVolatile)
            continue;
        if (!(before.spanRight > own.left && before.spanLeft < own.right))
            continue;
        const std::int64_t g = std::int64_t{own.top} - before.frame.bottom;
        if (g >= 0 || before.frame.top < own.bottom || flag)
            best = std::min(best, g);
    }
    return 0;
}

} // namespace

// --- Bounds and frame --------------------------------------------------------------------------

void CRectObList::UpdateFrameRect(const LRect& sides) {
    if (sides.left)
        MutableFrame().left = Bounds().left;
    if (sides.top)
        MutableFrame().top = Bounds().top;
    if (sides.right)
        MutableFrame().right = Bounds().right;
    if (sides.bottom)
        MutableFrame().bottom = Bounds().bottom;
}

void CRectObList::CalcFrameRect(LRect& out) {
    // The frame is put back before anything else looks at it.
    const ExtentIndex::Restoring restoring;
    const LRect saved = Frame();
    UpdateFrameRect(AllSides);
    out = Frame();
    MutableFrame() = saved;
}

std::int16_t CRectObList::IsOutside(const LRect& rect) {
    UpdateFrameRect(AllSides);
    return Overlaps(Frame(), rect) ? 0 : 1;
}

void CRectObList::FitFrameToNeighbours(CRectObList* list) {
    if (!list)
        return;
    constexpr std::int64_t None = std::numeric_limits<std::int64_t>::max();
    std::int64_t above = None, below = None, right = None, left = None;
    const CRectObList *nearestAbove = nullptr, *nearestBelow = nullptr;
    const CRectObList *nearestRight = nullptr, *nearestLeft = nullptr;
    bool keepFirst = false; // set for a walk from the tail
    auto keep = [&keepFirst](std::int64_t distance, std::int64_t& best, const CRectObList*& nearest,
                             const CRectObList* candidate) {
        if (distance < best || (keepFirst && distance == best)) {
            best = distance;
            nearest = candidate;
        }
    };
    const LRect& own = Frame();
    auto visit = [&](const CRectObList& other) {
        if (&other == this)
            return;
        const LRect& s = other.Frame();
        if (std::int64_t d = std::int64_t{own.top} - s.bottom; d >= 0)
            keep(d, above, nearestAbove, &other);
        else if (d = std::int64_t{s.top} - own.bottom; d >= 0)
            keep(d, below, nearestBelow, &other);
        else if (d = std::int64_t{s.left} - own.right; d >= 0)
            keep(d, right, nearestRight, &other);
        else if (d = std::int64_t{own.left} - s.right; d >= 0)
            keep(d, left, nearestLeft, &other);
    };
    if (const ExtentIndex* index = ExtentIndex::For(*list)) {
        // From the tail; the first of equally near children is kept, as in list order. Where
        // no child before reaches below the top, all of them lie above, no nearer than the
        // lowest of them.
        keepFirst = true;
        for (std::size_t slot = index->Size(); slot-- > 0;) {
            const ExtentIndex::Entry& entry = (*index)[slot];
            if (entry.reachUpTo <= own.top && nearestAbove &&
                above <= std::int64_t{own.top} - entry.reachUpTo)
                break;
            if (entry.object)
                visit(*entry.object);
        }
    } else {
        ForEachChildList(*list, visit);
    }
    const LRect& outer = std::as_const(*list).GetFrameRect();
    MutableFrame().top = nearestAbove ? nearestAbove->Frame().bottom : outer.top;
    MutableFrame().bottom = nearestBelow ? nearestBelow->Frame().top : outer.bottom;
    MutableFrame().left = nearestLeft ? nearestLeft->Frame().right : outer.left;
    MutableFrame().right = nearestRight ? nearestRight->Frame().left : outer.right;
}

void CRectObList::InsertWithLayout(CRectObList* parent, CRectObList* object, const LRect& limit,
                                   std::int16_t) {
    JournalAddTail(object, *this);
    RecalcBounds();
    UpdateFrameRect(AllSides);
    FitFrameToNeighbours(parent);
    if (limit != EmptyLRect) {
        MutableFrame().left = std::max(Frame().left, limit.left);
        MutableFrame().top = std::max(Frame().top, limit.top);
        MutableFrame().right = std::min(Frame().right, limit.right);
        MutableFrame().bottom = std::min(Frame().bottom, limit.bottom);
    }
    JournalRemoveTail(*this);
    MutableBounds() = Frame();
}

// --- Page arithmetic ---------------------------------------------------------------------------

std::int32_t CRectObList::GetPageStart(std::int32_t y) {
    // A page height of 0 (or a nonsensical negative one) puts everything on one page at 0.
    const std::int64_t height = PageMetrics.height;
    if (height <= 0)
        return 0;
    std::int64_t pages = y / height;
    if (y < 0 && y % height != 0)
        --pages;
    return Clamp32(pages * height);
}

std::int32_t CRectObList::GetBottomPageStart() {
    LRect frame;
    CalcFrameRect(frame);
    return BottomPageStartOf(frame);
}

std::int32_t CRectObList::BottomPageStartOf(const LRect& frame) {
    const std::int32_t start = GetPageStart(frame.bottom);
    if (start != frame.bottom)
        return start;
    return Clamp32(std::int64_t{start} - std::max<std::int16_t>(PageMetrics.height, 0));
}

std::int32_t CRectObList::GetTopPageStart() {
    LRect frame;
    CalcFrameRect(frame);
    return GetPageStart(frame.top);
}

// --- Drawing -----------------------------------------------------------------------------------

std::int16_t CRectObList::Draw(CDC* dc, CCoordMapper* mapper) {
    if (dc->IsPrinting()) {
        // Flat bounds (one straight stroke) are widened as the display test does, or a
        // plain intersection would never print them.
        LRect target = Bounds();
        if (target.Width() == 0 || target.Height() == 0)
            target.InflateRect(1, 1);
        if (!Overlaps(mapper->GetLogicalRect(), target))
            return 0;
    } else if (!mapper->IsVisible(Bounds())) {
        return 0;
    }
    ForEachChildList(*this, [&](CRectObList& child) {
        child.Draw(dc, mapper);
        if (child.IsSelected() || child.HasMarkedChild(0, 0) == 1)
            child.DrawSelection(dc, mapper);
    });
    return 1;
}

void CRectObList::DrawSelection(CDC* dc, CCoordMapper* mapper) {
    LPoint handles[8];
    for (int handle = 1; handle <= 8; ++handle)
        handles[handle - 1] = HandlePoint(Bounds(), handle);
    DrawHandles(dc, mapper, handles);
}

void CRectObList::DrawHandles(CDC* dc, CCoordMapper* mapper, std::span<const LPoint> points) {
    const std::int16_t half = GetHandleSize();
    // A zero-size rectangle may still set a pixel on our surface: draw no handle at all.
    if (half == 0)
        return;
    CGdiObject* oldBrush = dc->SelectStockObject(BLACK_BRUSH);
    const int oldMode = dc->SetROP2(R2_NOTXORPEN);
    for (const LPoint point : points) {
        const POINT centre = mapper->LogToDevPoint(point);
        dc->Rectangle(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
    }
    dc->SetROP2(oldMode);
    if (oldBrush && oldBrush->GetKind() == CGdiObject::Kind::Brush)
        dc->SelectObject(static_cast<CBrush*>(oldBrush));
}

void CRectObList::FrameSpan(std::int32_t& left, std::int32_t& right) {
    const ExtentIndex::Restoring restoring;
    LRect& frame = GetFrameRect();
    const LRect saved = frame;
    UpdateFrameRect(LRect{1, 0, 1, 0});
    left = frame.left;
    right = frame.right;
    frame = saved;
}

// --- Hit testing and searches ------------------------------------------------------------------

std::int16_t CRectObList::HitTestBody(const LRect& rect, LPoint point, std::int32_t& distance) {
    distance = StoredSquare(Square(point.x - Centre(rect.left, rect.right)) +
                            Square(point.y - Centre(rect.top, rect.bottom)));
    return rect.PtInRect(point) ? HitBody : HitMiss;
}

std::int16_t CRectObList::HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) {
    if (!IsSelected()) {
        WriteLastHit(HitTestBody(Bounds(), point, distance));
        return m_lastHit;
    }
    return HitTestFrame(Bounds(), point, distance, tolerance);
}

std::int16_t CRectObList::HitTestFrame(const LRect& b, LPoint point, std::int32_t& distance,
                                       std::int16_t tolerance) {
    const std::int64_t dy =
        std::min(Abs64(std::int64_t{point.y} - b.top), Abs64(std::int64_t{point.y} - b.bottom));
    const std::int64_t dx =
        std::min(Abs64(std::int64_t{point.x} - b.left), Abs64(std::int64_t{point.x} - b.right));
    // The nearer edge decides; on a tie the vertical one.
    const bool horizontalEdge = dy < dx;
    const std::int64_t edge = horizontalEdge ? dy : dx;
    const bool inSpan =
        horizontalEdge
            ? Within(point.x, std::int64_t{b.left} - tolerance, std::int64_t{b.right} + tolerance)
            : Within(point.y, std::int64_t{b.top} - tolerance, std::int64_t{b.bottom} + tolerance);
    distance = StoredSquare(Square(edge));
    if (tolerance < edge || !inSpan) {
        WriteLastHit(HitMiss);
        return m_lastHit;
    }
    std::int16_t code = HitBody;
    for (int handle = 1; handle <= 8; ++handle) {
        const LPoint h = HandlePoint(b, handle);
        if (Within(point.x, std::int64_t{h.x} - tolerance, std::int64_t{h.x} + tolerance) &&
            Within(point.y, std::int64_t{h.y} - tolerance, std::int64_t{h.y} + tolerance)) {
            code = static_cast<std::int16_t>(handle);
            break;
        }
    }
    WriteLastHit(code);
    return m_lastHit;
}

CRectObList* CRectObList::HitSelectedBody(LPoint point, std::int16_t tolerance) {
    std::int32_t distance = 0;
    if (IsSelected() && HitTest(point, distance, tolerance) == HitBody)
        return this;
    return FirstAnswerFrom(*this, GetHeadPosition(), StepNext, [&](CRectObList& child) {
        return child.HitSelectedBody(point, tolerance);
    });
}

CRectObList* CRectObList::HitSelectedHandle(LPoint point, std::int16_t tolerance) {
    std::int32_t distance = 0;
    if (IsSelected() && HitTest(point, distance, tolerance) > HitBody) {
        m_moveOffset = {};
        return this;
    }
    return FirstAnswerFrom(*this, GetHeadPosition(), StepNext, [&](CRectObList& child) {
        return child.HitSelectedHandle(point, tolerance);
    });
}

CRectObList* CRectObList::FindNearestChild(LPoint point, std::int16_t* index,
                                           std::int16_t tolerance) {
    CRectObList* nearest = nullptr;
    std::int32_t best = Largest32;
    std::int16_t position = 0;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        std::int32_t distance = Largest32;
        if (child && child->HitTest(point, distance, tolerance) >= HitBody &&
            (!nearest || distance < best)) {
            nearest = child;
            best = distance;
            if (index)
                *index = position;
        }
        ++position;
    }
    return nearest;
}

std::int16_t CRectObList::FindContainerAt(LPoint point, std::int16_t tolerance,
                                          std::int32_t& bestDistance, CRectObList*& nearestLeaf,
                                          CRectObList*& container) {
    std::int16_t found = 0;
    ForEachChildList(*this, [&](CRectObList& child) {
        if (!child.GetBoundsRect().PtInRect(point) &&
            !InInflated(child.GetFrameRect(), point, tolerance))
            return;
        if (child.FindContainerAt(point, tolerance, bestDistance, nearestLeaf, container) == 1)
            found = 1;
    });
    // Depth first: the container named is the innermost list of the first leaf reported,
    // which need not hold the nearest leaf.
    if (found && !container)
        container = this;
    return found;
}

std::int16_t CRectObList::CenterDistance(const CRectObList* object, std::int32_t& distance) {
    const LRect& other = object->Frame();
    const LRect& own = Frame();
    distance = StoredSquare(Square(Centre(other.left, other.right) - Centre(own.left, own.right)) +
                            Square(Centre(other.top, other.bottom) - Centre(own.top, own.bottom)));
    const bool overlaps = other.left < own.right && other.right > own.left &&
                          other.top < own.bottom && other.bottom > own.top;
    return other.Height() != 0 && overlaps ? 1 : 0;
}

std::int16_t CRectObList::ComesBefore(const CRectObList* object) {
    const LRect& other = object->Frame();
    if (other.Height() == 0 && other.top == Frame().top)
        return 0;
    if (other.top >= Frame().bottom)
        return 1;
    if (other.bottom <= Frame().top)
        return 0;
    return other.left > Frame().left ? 1 : 0;
}

// --- Snapping and moving -----------------------------------------------------------------------

std::int32_t CRectObList::SnapCoord(std::int32_t value, std::int32_t current) {
    LPoint snapped;
    SnapPointToGrid(snapped, {value, 0});
    const std::int64_t quarter = PageMetrics.lineSpacing / 2 / 2;
    return Abs64(std::int64_t{snapped.x} - current) <= quarter ? current : snapped.x;
}

LSize CRectObList::SnapOffsetToLines(LSize offset) const {
    // A spacing of 0 (or a nonsensical negative one) means no line grid.
    const std::int64_t spacing = PageMetrics.lineSpacing;
    if (spacing <= 0)
        return offset;
    const std::int64_t magnitude = (Abs64(offset.cy) + spacing / 2) / spacing * spacing;
    offset.cy = Clamp32(offset.cy < 0 ? -magnitude : magnitude);
    return offset;
}

void CRectObList::ResetMoveOffset() {
    if (m_journaled) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
    }
    m_moveOffset = {};
    ForEachChildList(*this, [](CRectObList& child) { child.ResetMoveOffset(); });
}

void CRectObList::OffsetBy(LSize offset) {
    if (m_journaled && !IsCurrentDocMoving()) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
    }
    MutableBounds().OffsetRect(offset);
    MutableFrame().OffsetRect(offset);
    ForEachChildList(*this, [offset](CRectObList& child) { child.OffsetBy(offset); });
}

void CRectObList::DrawThrough(CDC* dc, CCoordMapperList* mappers) {
    if (!dc || !mappers)
        return;
    for (CObject* mapper : *mappers)
        Draw(dc, static_cast<CCoordMapper*>(mapper));
}

LSize CRectObList::TakeSnappedMove(LSize offset) {
    m_moveOffset = {Wrap32Add(m_moveOffset.cx, offset.cx), Wrap32Add(m_moveOffset.cy, offset.cy)};
    LSize allowed;
    SnapMoveOffset(allowed, m_moveOffset);
    m_moveOffset = {Wrap32Sub(m_moveOffset.cx, allowed.cx), Wrap32Sub(m_moveOffset.cy, allowed.cy)};
    return allowed;
}

void CRectObList::MoveBy(LSize offset) {
    const LSize allowed = TakeSnappedMove(offset);
    if (allowed == LSize{})
        return;
    MutableBounds().OffsetRect(allowed);
    MutableFrame().OffsetRect(allowed);
    // Each child keeps its own move offset and applies its own snapped part.
    ForEachChildList(*this, [offset](CRectObList& child) { child.MoveBy(offset); });
}

void CRectObList::MoveWithFeedback(LSize offset, CDC* dc, CCoordMapperList* mappers,
                                   std::int16_t exact) {
    const LSize step = exact ? offset : TakeSnappedMove(offset);
    if (step == LSize{})
        return;
    DrawThrough(dc, mappers);
    OffsetBy(step);
    DrawThrough(dc, mappers);
}

void CRectObList::OffsetWithHints(LSize& offset, CObList* hints, std::int16_t*, std::int16_t,
                                  CRectObList*) {
    ForEachChildList(*this, [&](CRectObList& child) {
        const LRect before = child.GetBoundsRect();
        child.OffsetBy(offset);
        if (!hints || child.GetBoundsRect() == before)
            return;
        const std::int16_t margin = child.GetRedrawMargin();
        hints->AddTail(new RectHint(before, margin));
        hints->AddTail(new RectHint(child.GetBoundsRect(), margin));
    });
    MutableBounds().OffsetRect(offset);
    MutableFrame().OffsetRect(offset);
}

// --- Resizing ----------------------------------------------------------------------------------

std::int16_t CRectObList::ApplyHandleDrag(LRect& rect, LSize offset) {
    m_moveOffset = {Wrap32Add(m_moveOffset.cx, offset.cx), Wrap32Add(m_moveOffset.cy, offset.cy)};
    const LSize snapped = SnapHandleStep(m_moveOffset);
    if (snapped == LSize{})
        return 0;
    const LPoint step{snapped.cx, snapped.cy};
    m_moveOffset = {Wrap32Sub(m_moveOffset.cx, step.x), Wrap32Sub(m_moveOffset.cy, step.y)};

    // Which sides each handle moves, clockwise from the top-left corner.
    struct Sides {
        bool left, top, right, bottom;
    };
    static constexpr Sides moved[8] = {
        {true, true, false, false},  {false, true, false, false}, {false, true, true, false},
        {false, false, true, false}, {false, false, true, true},  {false, false, false, true},
        {true, false, false, true},  {true, false, false, false},
    };
    // The handle a drag turns into when it passes the opposite sides: both ways, only top
    // and bottom, only left and right. 0: the handle cannot turn over that way.
    static constexpr std::int16_t mirrored[8][3] = {
        {5, 7, 3}, {0, 6, 0}, {7, 5, 1}, {0, 0, 8}, {1, 3, 7}, {0, 2, 0}, {3, 1, 5}, {0, 0, 4},
    };
    std::int16_t handle = m_lastHit;
    if (handle >= 1 && handle <= 8) {
        const Sides& sides = moved[handle - 1];
        if (sides.left)
            rect.left = Wrap32Add(rect.left, step.x);
        if (sides.right)
            rect.right = Wrap32Add(rect.right, step.x);
        if (sides.top)
            rect.top = Wrap32Add(rect.top, step.y);
        if (sides.bottom)
            rect.bottom = Wrap32Add(rect.bottom, step.y);
        const bool flippedX = rect.left > rect.right;
        const bool flippedY = rect.top > rect.bottom;
        const int column = flippedX && flippedY ? 0 : flippedY ? 1 : flippedX ? 2 : -1;
        if (column >= 0 && mirrored[handle - 1][column])
            handle = mirrored[handle - 1][column];
    }
    rect.NormalizeRect();
    WriteLastHit(handle);
    return handle;
}

LSize CRectObList::SnapHandleStep(LSize offset) {
    LPoint step;
    SnapPointToGrid(step, {offset.cx, offset.cy});
    return {step.x, step.y};
}

void CRectObList::RedrawChanged(LSize offset, CDC* dc, CCoordMapperList* mappers) {
    LRect rect = Bounds();
    ApplyHandleDrag(rect, offset);
    if (rect == Bounds())
        return;
    DrawThrough(dc, mappers);
    MutableBounds() = rect;
    DrawThrough(dc, mappers);
}

std::int16_t CRectObList::ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                                  LSize& correction) {
    const LRect before = Bounds();
    // Every child scales from its own geometry at the start of the drag.
    if (reference) {
        POSITION own = GetHeadPosition();
        POSITION theirs = reference->GetHeadPosition();
        while (own && theirs) {
            CRectObList* child = AsList(GetNext(own));
            CRectObList* referenceChild = AsList(reference->GetNext(theirs));
            if (child && referenceChild)
                child->ScaleTo(resize, referenceChild, correction);
        }
    }
    RecalcBounds();
    if (correction != LSize{})
        return 1;
    const LRect& to = resize.to;
    const bool leading = (resize.flags & ResizeDescription::LeadingEdge) != 0;
    if (resize.flags & ResizeDescription::Horizontal)
        correction = {leading ? Wrap32Sub(to.left, before.left) : Wrap32Sub(to.right, before.right),
                      0};
    else
        correction = {0, leading ? Wrap32Sub(to.bottom, before.bottom)
                                 : Wrap32Sub(to.top, before.top)};
    return 1;
}

// --- Collections and selection -----------------------------------------------------------------

std::int16_t CRectObList::CollectRange(const CRectObList* first, const CRectObList* last,
                                       std::int16_t& walkState, CRectObList* destination,
                                       CRectObList** owner, std::int16_t* ownerSet) {
    ForEachChildList(*this, [&](CRectObList& child) {
        if (child.CollectRange(first, last, walkState, destination, owner, ownerSet) == 1)
            NoteCollected(this, owner, ownerSet);
    });
    MarkSelectedRuns();
    return 0;
}

std::int16_t CRectObList::CollectInLasso(CStroke* lasso, CRectObList* destination,
                                         CRectObList** owner, std::int16_t* ownerSet) {
    ASSERT(owner && ownerSet);
    ForEachChildList(*this, [&](CRectObList& child) {
        if (child.CollectInLasso(lasso, destination, owner, ownerSet) == 1)
            NoteCollected(this, owner, ownerSet);
    });
    return 0;
}

CRectObList* CRectObList::FindLastSelected() const {
    for (POSITION position = GetTailPosition(); position;) {
        CRectObList* child = AsList(GetPrev(position));
        if (child && child->IsSelected())
            return child;
    }
    return nullptr;
}

std::int16_t CRectObList::CountChildren(std::int16_t contentOnly) const {
    if (!contentOnly)
        return static_cast<std::int16_t>(GetCount());
    std::int16_t count = 0;
    for (const CObject* object : *this)
        if (const CRectObList* child = AsList(object); child && child->HasContent())
            ++count;
    return count;
}

void CRectObList::CopyChildrenTo(CRectObList& destination, std::int16_t invert) const {
    JournalRemoveAll(destination);
    for (CObject* object : *this) {
        JournalAddTail(object, destination);
        if (CRectObList* child = AsList(object); child && invert)
            child->SetSelected(!child->IsSelected());
    }
}

void CRectObList::SelectRange(const CRectObList* first, const CRectObList* last,
                              CRectObList* destination, std::int16_t notify, std::int16_t all) {
    bool inRange = false;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        if (child == first)
            inRange = true;
        if (!inRange)
            continue;
        // Without all, only ink-only words and clusters are taken.
        if (all || (child->GetCount() > 0 && child->IsTextEmpty() == 1)) {
            JournalAddTail(child, *destination);
            child->SetSelected(TRUE);
        }
        if (child == last)
            break;
    }
    if (notify)
        MarkSelectedRuns();
}

// --- Structure ---------------------------------------------------------------------------------

CRectObList* CRectObList::Clone() {
    CRectObList* copy = AsList(CreateObjectLike(this));
    if (!copy)
        return nullptr;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        CRectObList* childCopy = child->Clone();
        if (!childCopy) {
            DisposeTree(copy);
            return nullptr;
        }
        JournalAddTail(childCopy, *copy);
    }
    copy->CopyRects(*this);
    return copy;
}

std::int16_t CRectObList::MergeInto(CRectObList* destination, CRectObList* source,
                                    POSITION position, std::int16_t flag) {
    CRectObList* merged = CreateEmptyCopy();
    if (!merged)
        return 0;
    merged->SetSelected(FALSE);
    for (POSITION at = GetHeadPosition(); at;) {
        const POSITION current = at;
        CRectObList* child = AsList(GetNext(at));
        if (!child)
            continue;
        child->MergeInto(merged, this, current, flag);
        // A child that moved away as a whole is no longer at current.
        if (child->IsEmpty() == 1) {
            if (POSITION still = Find(child)) {
                JournalRemoveAt(still, *this);
                DeleteWithUndo(child);
            }
        }
    }
    const std::int16_t allWords =
        AllChildrenAgree(*merged, [](CRectObList& child) { return child.IsWord(); });
    if (merged->IsEmpty() == 1) {
        DeleteWithUndo(merged);
        return 0;
    }
    if (IsEmpty() == 1) {
        // Every child was taken: this object moves as a whole.
        while (merged->GetCount() > 0)
            JournalAddTail(JournalRemoveHead(*merged), *this);
        DeleteWithUndo(merged);
        merged = this;
        if (source && position)
            JournalRemoveAt(position, *source);
    } else {
        RecalcBounds();
    }
    if (allWords)
        merged->SetSelected(TRUE);
    merged->RecalcBounds();
    JournalAddTail(merged, *destination);
    merged->UpdateFrameRect(AllSides);
    return 1;
}

void CRectObList::PruneEmpty(LPoint centre, std::int16_t halfSize, CObList* hints,
                             std::int16_t extra1, std::int16_t extra2) {
    for (POSITION at = GetHeadPosition(); at;) {
        const POSITION current = at;
        CRectObList* child = AsList(GetNext(at));
        if (!child)
            continue;
        child->PruneEmpty(centre, halfSize, hints, extra1, extra2);
        if (child->IsVoid() == 1) {
            JournalRemoveAt(current, *this);
            DeleteWithUndo(child);
        }
    }
}

// --- Placement ---------------------------------------------------------------------------------

namespace {

// A plain list's search for the child that object goes into or after, one child at a time.
// Asks the children only: it changes nothing.
class BestChildSearch {
public:
    BestChildSearch(CRectObList* object, std::int16_t strict)
        : m_object(object), m_strict(strict) {}

    void Visit(CRectObList& child) {
        std::int32_t distance = Largest32;
        // The overlap test first: it rules out most children, and cheaper than the class test.
        if (child.CenterDistance(m_object, distance) == 1 && distance < m_best &&
            (!m_strict || child.CanHoldChild(m_object) == 1)) {
            answer = &child;
            m_best = distance;
            kind = 64;
            m_byDistance = true;
        } else if (!m_byDistance && child.ComesBefore(m_object) == 1) {
            // The last child that the object follows in reading order.
            answer = &child;
        }
    }

    CRectObList* answer = nullptr;
    std::int16_t kind = 32;

private:
    CRectObList* m_object;
    std::int16_t m_strict;
    bool m_byDistance = false;
    std::int32_t m_best = Largest32;
};

// The same search over an indexed list, from the tail: the nearest overlapping child is the
// first of those nearest in list order, and without one the answer is the last child that the
// object follows. A child overlaps only when it reaches below the object's top, so the walk
// ends where no child before reaches there and an answer is known.
CRectObList* BestChildFromTail(const ExtentIndex& index, CRectObList* object, std::int16_t strict,
                               std::int16_t& kind) {
    const std::int32_t top = std::min(object->GetFrameRect().top, object->GetBoundsRect().top);
    CRectObList* nearest = nullptr;
    CRectObList* follows = nullptr;
    std::int32_t best = Largest32;
    for (std::size_t slot = index.Size(); slot-- > 0;) {
        const ExtentIndex::Entry& entry = index[slot];
        if (entry.reachUpTo <= top && (nearest || follows))
            break;
        CRectObList* child = entry.object;
        if (!child)
            continue;
        std::int32_t distance = Largest32;
        if (child->CenterDistance(object, distance) == 1 && distance < Largest32 &&
            distance <= best && (!strict || child->CanHoldChild(object) == 1)) {
            nearest = child;
            best = distance;
        } else if (!nearest && !follows && child->ComesBefore(object) == 1) {
            follows = child;
        }
    }
    kind = nearest ? 64 : 32;
    return nearest ? nearest : follows;
}

} // namespace

CRectObList* CRectObList::FindBestChildFor(CRectObList* object, std::int16_t& kind,
                                           std::int16_t strict) {
    if (const ExtentIndex* index = ExtentIndex::For(*this))
        return BestChildFromTail(*index, object, strict, kind);
    BestChildSearch search(object, strict);
    ForEachChildList(*this, [&](CRectObList& child) { search.Visit(child); });
    kind = search.kind;
    return search.answer;
}

CRectObList* CRectObList::FindTargetFor(CRectObList* object, CRectObList* reference,
                                        std::int16_t& flags) {
    flags = 0;
    if (GetCount() == 0) {
        flags |= 2;
        return nullptr;
    }
    object->PrepareFrame();
    std::int16_t kind = 32;
    CRectObList* best = nullptr;
    bool searched = false;
    if (reference) {
        const LRect referenceFrame = reference->GetFrameRect();
        // Only a child over the reference that cannot hold the object changes frames here.
        auto reframes = [&](CRectObList& child) {
            return Overlaps(referenceFrame, child.GetFrameRect()) && !child.CanHoldChild(object);
        };
        // Until such a child turns up, a plain list's best child is looked for in the same
        // walk; at one, the walk starts again as two.
        if (GetRuntimeClass() != RUNTIME_CLASS(CRectObList)) {
        } else if (const ExtentIndex* index = ExtentIndex::For(*this)) {
            // A child over the reference reaches below its top.
            bool reframing = false;
            for (std::size_t slot = index->Size(); slot-- > 0 && !reframing;) {
                const ExtentIndex::Entry& entry = (*index)[slot];
                if (entry.reachUpTo <= referenceFrame.top)
                    break;
                reframing = entry.object && reframes(*entry.object);
            }
            if (!reframing) {
                best = BestChildFromTail(*index, object, 1, kind);
                searched = true;
            }
        } else {
            BestChildSearch search(object, 1);
            searched = true;
            for (CObject* entry : *this)
                if (CRectObList* child = AsList(entry)) {
                    if (reframes(*child)) {
                        searched = false;
                        break;
                    }
                    search.Visit(*child);
                }
            best = search.answer;
            kind = search.kind;
        }
        if (!searched)
            ForEachChildList(*this, [&](CRectObList& child) {
                if (!reframes(child))
                    return;
                // Called for its effect on the object's frame.
                if (child.IsOutside(referenceFrame) == 0)
                    object->IsOutside(LRect(child.GetFrameRect()));
            });
    }
    if (!searched)
        best = FindBestChildFor(object, kind, 1);
    if (!best) {
        if (kind == 32)
            flags |= 2;
        return nullptr;
    }
    if (kind == 64) {
        flags |= best->CanHoldChild(object) == 1 ? 1 : 4;
        if (best->IsSelected())
            best->SetSelected(FALSE);
    } else {
        flags |= 2;
    }
    return best;
}

// For FindNeighbourGap on bounds over an indexed list: the first slot from which the elements
// decide the answer. The elements before it lie wholly above own, where their gaps are no
// smaller than the gap to the lowest of them; they are left out once a later element has a
// smaller gap (one the walk keeps), or, with an output gap, when none of them would lower it.
std::size_t CRectObList::DecidingSlots(const ExtentIndex& index, const LRect& own,
                                       const std::int32_t* gap, std::int16_t flag) {
    const std::int32_t ownTopPage = GetTopPageStart();
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    // Whether the walk may start at slot. Going back, the reach only falls and best only falls
    // at an element that meets own: over a run beside own, once true it stays true.
    auto decides = [&](std::size_t slot) {
        const ExtentIndex::Entry& before = index[slot - 1];
        if (before.reachUpTo > own.top)
            return false;
        const std::int64_t least = std::int64_t{own.top} - before.reachUpTo;
        return gap ? (least >= *gap || best < least) : best < Gap16(least);
    };
    const ExtentChunks& sides = index.BoundsSides();
    for (std::size_t slot = index.Size(); slot > 0; --slot) {
        if (const std::size_t from = sides.BesideBefore(slot, own.left, own.right); from < slot) {
            // No element of [from, slot) meets own, so none changes best or the answer: the
            // walk may start at slot if the elements up to from change nothing either.
            if (decides(from + 1))
                return slot;
            slot = from + 1;
            continue;
        }
        if (decides(slot))
            return slot;
        const ExtentIndex::Entry& before = index[slot - 1];
        CRectObList* element = before.object;
        if (!element || element == this)
            continue;
        std::int32_t left = 0, right = 0;
        PlacementSpan(*element, 0, left, right);
        if (!(right > own.left && left < own.right))
            continue;
        const LRect other = PlacementRect(*element, 0);
        const std::int64_t g = std::int64_t{own.top} - other.bottom;
        if (gap) {
            if (g >= 0 || other.top < own.bottom || flag)
                best = std::min(best, g);
        } else if (g >= 0 && Gap16(g) < best && element->GetBottomPageStart() == ownTopPage) {
            best = Gap16(g);
        }
    }
    return 0;
}

CRectObList* CRectObList::FindNeighbourGap(CRectObList* list, std::int32_t* gap, std::int16_t flag,
                                           std::int16_t frameFlag) {
    if (!list)
        return nullptr;
    const auto gap16 = Gap16;
    const LRect own = PlacementRect(*this, frameFlag);
    // Only other elements change in the walk, so this one's pages are worked out once.
    const std::int32_t ownTopPage = frameFlag ? GetPageStart(own.top) : GetTopPageStart();
    const std::int32_t ownBottomPage = frameFlag ? BottomPageStartOf(own) : GetBottomPageStart();
    CRectObList* answer = nullptr;
    std::int16_t gapAbove = Unset16;
    std::int16_t gapBelow = Unset16;
    auto lowerOutput = [&](std::int64_t g, CRectObList& element) {
        if (g < *gap) {
            *gap = Clamp32(g);
            answer = &element;
        }
    };
    auto visit = [&](CRectObList& element) {
        if (&element == this)
            return;
        std::int32_t left = 0, right = 0;
        PlacementSpan(element, frameFlag, left, right);
        if (!(right > own.left && left < own.right))
            return;
        const LRect other = PlacementRect(element, frameFlag);
        // With frameFlag, other is the frame that the page starts are measured on.
        const auto bottomPage = [&] {
            return frameFlag ? element.BottomPageStartOf(other) : element.GetBottomPageStart();
        };
        const auto topPage = [&] {
            return frameFlag ? element.GetPageStart(other.top) : element.GetTopPageStart();
        };
        const std::int64_t g = std::int64_t{own.top} - other.bottom;
        if (g >= 0) {
            if (gap)
                lowerOutput(g, element);
            else if (gap16(g) < gapAbove && bottomPage() == ownTopPage) {
                gapAbove = gap16(g);
                answer = &element;
            }
            return;
        }
        if (other.top < own.bottom || flag) {
            if (gap)
                lowerOutput(g, element);
            return;
        }
        if (topPage() != ownBottomPage)
            return;
        const std::int16_t h = gap16(std::int64_t{other.top} - own.bottom);
        if (h < element.GetLeadingSpace())
            element.SetLeadingSpace(h);
        gapBelow = std::min(gapBelow, h);
    };
    // On bounds, an indexed list is walked from where the elements before can change nothing.
    // On frames, the index's frame cache finds the elements that count: without an output gap
    // only those whose frames end on this object's top page or start on its bottom page change
    // something; with one, those from where the elements before can lower nothing.
    const ExtentIndex* index = frameFlag ? ExtentIndex::ForFrames(*list) : ExtentIndex::For(*list);
    if (!index) {
        ForEachChildList(*list, visit);
    } else if (!frameFlag) {
        // A run of elements beside own changes nothing.
        const ExtentChunks& sides = index->BoundsSides();
        for (std::size_t slot = DecidingSlots(*index, own, gap, flag); slot < index->Size();) {
            if (const std::size_t end = sides.BesideFrom(slot, own.left, own.right); end > slot) {
                slot = end;
                continue;
            }
            if (CRectObList* element = (*index)[slot].object)
                visit(*element);
            ++slot;
        }
    } else {
        // On frames, the volatile children before the first slot that counts, then the
        // children from there that can count.
        auto walkFrames = [&](std::size_t from, auto&& counts) {
            for (const std::size_t slot : index->VolatileFrames()) {
                if (slot >= from)
                    break;
                visit(*(*index)[slot].object);
            }
            for (std::size_t slot = from; slot < index->Size(); ++slot) {
                const ExtentIndex::Entry& entry = (*index)[slot];
                if (entry.object && (entry.frameVolatile || counts(entry)))
                    visit(*entry.object);
            }
        };
        if (gap) {
            // Only an element that overlaps horizontally changes the output or is changed.
            walkFrames(DecidingFrameSlots(*index, this, own, *gap, flag),
                       [&](const ExtentIndex::Entry& entry) {
                           return entry.spanRight > own.left && entry.spanLeft < own.right;
                       });
        } else {
            // An element that changes something ends on this object's top page or below its
            // top, so its frame's bottom lies at that page's start or lower down. With no page
            // height every element is on one page, wherever it ends.
            walkFrames(PageMetrics.height > 0 ? index->FirstFrameReaching(ownTopPage) : 0,
                       [&](const ExtentIndex::Entry& entry) {
                           return FrameCanMatter(entry, own, ownTopPage, ownBottomPage, flag);
                       });
        }
    }
    if (!gap) {
        if (gapAbove != Unset16)
            SetLeadingSpace(gapAbove);
        else if (GetLeadingSpace() == Unset16 && gapBelow != Unset16)
            SetLeadingSpace(gapBelow);
    }
    return answer;
}

CRectObList* CRectObList::FindRowEnd(CRectObList* child, std::int16_t frameFlag) {
    POSITION position = Find(child);
    if (!position)
        return child;
    const LRect start = PlacementRect(*child, frameFlag);
    CRectObList* end = child;
    GetNext(position);
    while (position) {
        CRectObList* next = AsList(GetNext(position));
        if (!next)
            break;
        const LRect rect = PlacementRect(*next, frameFlag);
        const bool beside = rect.left >= start.right || rect.right <= start.left;
        if (!(rect.top < start.bottom && beside))
            break;
        end = next;
    }
    return end;
}

void CRectObList::NoteExtentChangeSlow() {
    if (m_extentIndex)
        ExtentIndex::Touched(*this);
    if (m_frameLink)
        ExtentIndex::LinkTouched(*this, false);
}

void CRectObList::NoteFrameChangeSlow() {
    ExtentIndex::FrameTouched(*this);
}

void CRectObList::NoteFrameSourceSlow() {
    ExtentIndex::LinkTouched(*this, true);
}

void CRectObList::NoteLastingChangeSlow() {
    if (m_extentIndex)
        ExtentIndex::Touched(*this, true);
    if (m_frameLink)
        ExtentIndex::LinkTouched(*this, true);
}

// --- The run-end and last-hit marks --------------------------------------------------------------

// Each set is a vector in which every object keeps its own place, so that it leaves in constant
// time.
struct CRectObList::Marks {
    static std::vector<CRectObList*>& RunEnds() {
        static auto* objects = new std::vector<CRectObList*>; // objects die at exit too
        return *objects;
    }
    static std::vector<CRectObList*>& Hits() {
        static auto* objects = new std::vector<CRectObList*>;
        return *objects;
    }
    static inline unsigned long long runEndsMade = 0;

    static void Enter(std::vector<CRectObList*>& set, CRectObList& object,
                      std::uint32_t CRectObList::*slot) {
        ASSERT(object.*slot == Unmarked);
        object.*slot = static_cast<std::uint32_t>(set.size());
        set.push_back(&object);
    }
    static void Leave(std::vector<CRectObList*>& set, CRectObList& object,
                      std::uint32_t CRectObList::*slot) {
        const std::uint32_t at = object.*slot;
        ASSERT(at < set.size() && set[at] == &object);
        CRectObList* last = set.back();
        set[at] = last;
        last->*slot = at;
        set.pop_back();
        object.*slot = Unmarked;
    }
};

void CRectObList::SetLastHit(std::int16_t code) {
    WriteLastHit(code);
}

void CRectObList::SetFlags(WORD bits) {
    WriteFlags(static_cast<WORD>(m_flags | bits));
}

void CRectObList::ClearFlags(WORD bits) {
    WriteFlags(static_cast<WORD>(m_flags & ~bits));
}

void CRectObList::SetFlagsWord(WORD flags) {
    WriteFlags(flags);
}

void CRectObList::NoteRunEnd(bool marked) {
    if (marked) {
        Marks::Enter(Marks::RunEnds(), *this, &CRectObList::m_runEndSlot);
        ++Marks::runEndsMade;
    } else {
        Marks::Leave(Marks::RunEnds(), *this, &CRectObList::m_runEndSlot);
    }
}

void CRectObList::NoteHit(bool hit) {
    if (hit)
        Marks::Enter(Marks::Hits(), *this, &CRectObList::m_hitSlot);
    else
        Marks::Leave(Marks::Hits(), *this, &CRectObList::m_hitSlot);
}

std::span<CRectObList* const> CRectObList::RunEndObjects() {
    return Marks::RunEnds();
}

std::span<CRectObList* const> CRectObList::HitObjects() {
    return Marks::Hits();
}

unsigned long long CRectObList::RunEndMarksMade() {
    return Marks::runEndsMade;
}
