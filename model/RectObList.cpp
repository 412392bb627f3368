#include "model/RectObList.h"

#include "platform/Diagnostics.h"

#include <algorithm>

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

CRectObList* CRectObList::AsList(CObject* child) {
    return dynamic_cast<CRectObList*>(child);
}

const CRectObList* CRectObList::AsList(const CObject* child) {
    return dynamic_cast<const CRectObList*>(child);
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
    m_bounds = EmptyLRect;
    ForEachChildList(*this, [this](CRectObList& child) {
        const LRect& b = child.GetBoundsRect();
        m_bounds.left = std::min(m_bounds.left, b.left);
        m_bounds.top = std::min(m_bounds.top, b.top);
        m_bounds.right = std::max(m_bounds.right, b.right);
        m_bounds.bottom = std::max(m_bounds.bottom, b.bottom);
    });
}

std::int16_t CRectObList::RecalcLayout(CDC* dc, std::int32_t reserved, std::int16_t fontSelected) {
    ForEachChildList(*this,
                     [&](CRectObList& child) { child.RecalcLayout(dc, reserved, fontSelected); });
    RecalcBounds();
    return 1;
}

void CRectObList::GetBoundsCopy(LRect& out) const {
    out = m_bounds;
}

void CRectObList::SetFrameRect(const LRect& frame) {
    m_frame = frame;
}

void CRectObList::CopyRects(const CRectObList& source) {
    m_bounds = source.m_bounds;
    m_frame = source.m_frame;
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
    out = {m_bounds.left, m_bounds.bottom};
}

void CRectObList::GetRelRefPoint(LPoint& out, CRectObList* other) {
    if (!other) {
        out = {};
        return;
    }
    LPoint reference;
    other->GetRefPoint(reference);
    const std::int16_t leading = GetLeadingSpace();
    out = {Wrap32Sub(reference.x, m_bounds.left), Wrap32Sub(reference.y, m_bounds.top)};
    out.Offset(0, leading == Unset16 ? 0 : leading);
}

void CRectObList::GetRulerMarks(RulerDescriptor& out) {
    out.firstLineStart = RulerDescriptor::NoRulerMarker;
    out.rect = m_bounds;
}

void CRectObList::SetRulerMarks(const RulerDescriptor& marks) {
    if (!marks.rect.IsRectNull())
        m_bounds = marks.rect;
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

std::int16_t CRectObList::GetDefaultLine() {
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

std::int16_t CRectObList::AppendText(CString& text, std::int16_t separator) {
    std::int16_t answer = 0;
    std::int16_t nextSeparator = 0;
    for (CObject* object : *this) {
        CRectObList* child = AsList(object);
        if (!child)
            continue;
        answer = child->AppendText(text, nextSeparator);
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

// --- Geometry still to come ---------------------------------------------------------------------
//
// The bounds, hit-testing, moving, resizing and structure operations are not built yet. Until
// they are, each fails an assertion so that no caller gets a silent answer, and answers the
// neutral value.

void CRectObList::UpdateFrameRect(const LRect&) {
    ASSERT(FALSE);
}

void CRectObList::CalcFrameRect(LRect& out) {
    ASSERT(FALSE);
    out = m_frame;
}

void CRectObList::FitFrameToNeighbours(CRectObList*) {
    ASSERT(FALSE);
}

std::int16_t CRectObList::IsOutside(const LRect&) {
    ASSERT(FALSE);
    return 0;
}

void CRectObList::InsertWithLayout(CRectObList*, CRectObList*, const LRect&, std::int16_t) {
    ASSERT(FALSE);
}

std::int32_t CRectObList::GetPageStart(std::int32_t) {
    ASSERT(FALSE);
    return 0;
}

std::int32_t CRectObList::GetBottomPageStart() {
    ASSERT(FALSE);
    return 0;
}

std::int32_t CRectObList::GetTopPageStart() {
    ASSERT(FALSE);
    return 0;
}

std::int16_t CRectObList::Draw(CDC*, CCoordMapper*) {
    ASSERT(FALSE);
    return 0;
}

void CRectObList::DrawSelection(CDC*, CCoordMapper*) {
    ASSERT(FALSE);
}

std::int16_t CRectObList::HitTest(LPoint, std::int32_t&, std::int16_t) {
    ASSERT(FALSE);
    return HitMiss;
}

CRectObList* CRectObList::HitSelectedBody(LPoint, std::int16_t) {
    ASSERT(FALSE);
    return nullptr;
}

CRectObList* CRectObList::HitSelectedHandle(LPoint, std::int16_t) {
    ASSERT(FALSE);
    return nullptr;
}

CRectObList* CRectObList::FindNearestChild(LPoint, std::int16_t*, std::int16_t) {
    ASSERT(FALSE);
    return nullptr;
}

std::int16_t CRectObList::FindContainerAt(LPoint, std::int16_t, std::int32_t&, CRectObList*&,
                                          CRectObList*&) {
    ASSERT(FALSE);
    return 0;
}

std::int16_t CRectObList::CenterDistance(const CRectObList*, std::int32_t&) {
    ASSERT(FALSE);
    return 0;
}

std::int16_t CRectObList::ComesBefore(const CRectObList*) {
    ASSERT(FALSE);
    return 0;
}

CRectObList* CRectObList::FindBestChildFor(CRectObList*, std::int16_t&, std::int16_t) {
    ASSERT(FALSE);
    return nullptr;
}

CRectObList* CRectObList::FindNeighbourGap(CRectObList*, std::int32_t*, std::int16_t,
                                           std::int16_t) {
    ASSERT(FALSE);
    return nullptr;
}

std::int32_t CRectObList::SnapCoord(std::int32_t value, std::int32_t) {
    ASSERT(FALSE);
    return value;
}

void CRectObList::ResetMoveOffset() {
    ASSERT(FALSE);
}

void CRectObList::OffsetBy(LSize) {
    ASSERT(FALSE);
}

void CRectObList::MoveBy(LSize) {
    ASSERT(FALSE);
}

void CRectObList::OffsetWithHints(LSize&, CObList*, std::int16_t*, std::int16_t, CRectObList*) {
    ASSERT(FALSE);
}

void CRectObList::RedrawChanged(LSize, CDC*, CCoordMapperList*) {
    ASSERT(FALSE);
}

std::int16_t CRectObList::ScaleTo(const ResizeDescription&, CRectObList*, LSize&) {
    ASSERT(FALSE);
    return 0;
}

std::int16_t CRectObList::CollectRange(const CRectObList*, const CRectObList*, std::int16_t&,
                                       CRectObList*, CRectObList**, std::int16_t*) {
    ASSERT(FALSE);
    return 0;
}

std::int16_t CRectObList::CollectInLasso(CStroke*, CRectObList*, CRectObList**, std::int16_t*) {
    ASSERT(FALSE);
    return 0;
}

CRectObList* CRectObList::Clone() {
    ASSERT(FALSE);
    return nullptr;
}

std::int16_t CRectObList::MergeInto(CRectObList*, CRectObList*, POSITION, std::int16_t) {
    ASSERT(FALSE);
    return 0;
}

void CRectObList::PruneEmpty(LPoint, std::int16_t, CObList*, std::int16_t, std::int16_t) {
    ASSERT(FALSE);
}

CRectObList* CRectObList::FindLastSelected() const {
    ASSERT(FALSE);
    return nullptr;
}

std::int16_t CRectObList::CountChildren(std::int16_t) const {
    ASSERT(FALSE);
    return 0;
}

void CRectObList::CopyChildrenTo(CRectObList&, std::int16_t) const {
    ASSERT(FALSE);
}

void CRectObList::SelectRange(const CRectObList*, const CRectObList*, CRectObList*, std::int16_t,
                              std::int16_t) {
    ASSERT(FALSE);
}

CRectObList* CRectObList::FindRowEnd(CRectObList* child, std::int16_t) {
    ASSERT(FALSE);
    return child;
}

CRectObList* CRectObList::FindTargetFor(CRectObList*, CRectObList*, std::int16_t& flags) {
    ASSERT(FALSE);
    flags = 0;
    return nullptr;
}

void CRectObList::MoveWithFeedback(LSize, CDC*, CCoordMapperList*, std::int16_t) {
    ASSERT(FALSE);
}

std::int16_t CRectObList::ApplyHandleDrag(LRect&, LSize) {
    ASSERT(FALSE);
    return 0;
}

LSize CRectObList::SnapOffsetToLines(LSize offset) const {
    ASSERT(FALSE);
    return offset;
}

std::int16_t CRectObList::HitTestBody(const LRect&, LPoint, std::int32_t& distance) {
    ASSERT(FALSE);
    distance = Largest32;
    return HitMiss;
}
