// Moving and resizing selected objects and dropping floating ones: NOT-XOR feedback while the
// pen drags, and a layout of what moved when it is released. The duplicate taken at the start
// tells whether anything changed.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/CoordMapperList.h"
#include "model/ObjectLifetime.h"

namespace {

// The held duplicate is disposed of and forgotten.
void DisposeOf(CObject*& duplicate) {
    DeleteWithUndo(duplicate);
    duplicate = nullptr;
}

// dc in NOT-XOR mode for the life of the scope.
class NotXorScope {
public:
    explicit NotXorScope(CDC& dc) : m_dc(dc), m_mode(dc.SetROP2(R2_NOTXORPEN)) {}
    ~NotXorScope() { m_dc.SetROP2(m_mode); }
    NotXorScope(const NotXorScope&) = delete;
    NotXorScope& operator=(const NotXorScope&) = delete;

private:
    CDC& m_dc;
    int m_mode;
};

// The end of a move or resize: what changed is taken out and laid out again with flags and
// the document is modified, or else the selection is only cleared. The duplicate goes, and
// the views redraw the areas they remembered (hint 11 with 1) or forget them (0).
void FinishDrag(CVornDoc& document, bool changed, const LayoutFlags& flags) {
    if (changed) {
        document.LayOutSelection(flags, 1);
        document.SetModifiedFlag();
    } else {
        document.ClearSelection(1);
    }
    DisposeOf(document.m_duplicate);
    ViewHintArg value(HintValue{changed ? 1 : 0});
    document.UpdateAllViews(nullptr, HintFlushRemembered, &value);
}

void MoveListWithFeedback(CRectObList& list, LSize offset, CDC& dc, CCoordMapperList& areas) {
    const NotXorScope notXor(dc);
    for (CObject* object : list)
        if (CRectObList* child = CRectObList::AsList(object))
            child->MoveWithFeedback(offset, &dc, &areas, 0);
}

} // namespace

void CVornDoc::DisposeLeftOver(CRectObList& list) {
    while (!list.IsEmpty()) {
        CRectObList* object = CRectObList::AsList(JournalRemoveHead(list));
        if (!object)
            continue;
        // A layout that failed may have put the object in the root list already.
        if (POSITION at = m_rootList.Find(object))
            JournalRemoveAt(at, m_rootList);
        if (object == m_currentTextBlock)
            SetCurrentObject(nullptr, 0);
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintObject, &arg);
        DeleteWithUndo(object);
    }
}

BOOL CVornDoc::StartMove(LPoint point, std::int16_t tolerance) {
    for (CObject* object : m_rootList) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child || !child->HitSelectedBody(point, tolerance))
            continue;
        CRectObList* first =
            m_selection.IsEmpty() ? nullptr : CRectObList::AsList(m_selection.GetHead());
        CRectObList* copy = first ? first->Duplicate() : nullptr;
        if (!copy)
            return FALSE; // nothing to tell a move from a tap by
        // A start without an end leaves its duplicate behind: it goes now.
        DisposeOf(m_duplicate);
        m_duplicate = copy;
        UpdateSelection(HintRememberObject);
        m_rootList.ResetMoveOffset();
        return TRUE;
    }
    return FALSE;
}

void CVornDoc::DrawSelectionFrames(LSize offset, CDC& dc, CCoordMapperList& areas) {
    MoveListWithFeedback(m_selection, offset, dc, areas);
}

void CVornDoc::DrawFloatingFrames(LSize offset, CDC& dc, CCoordMapperList& areas) {
    MoveListWithFeedback(m_floatingList, offset, dc, areas);
}

void CVornDoc::DrawFloatingObjects(LSize offset, CDC& dc, CCoordMapper& mapper) {
    CRectObList* first =
        m_floatingList.IsEmpty() ? nullptr : CRectObList::AsList(m_floatingList.GetHead());
    if (!first)
        return;
    LSize snapped;
    first->SnapMoveOffset(snapped, offset);
    const NotXorScope notXor(dc);
    for (CObject* object : m_floatingList) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        child->SetSelected(FALSE);
        child->OffsetBy(snapped);
        child->Draw(&dc, &mapper);
    }
}

void CVornDoc::EndMove(std::int16_t force) {
    CRectObList* first =
        m_selection.IsEmpty() ? nullptr : CRectObList::AsList(m_selection.GetHead());
    const CRectObList* duplicate = CRectObList::AsList(m_duplicate);
    // A forced or replayed end without a successful start has nothing to lay out.
    const bool moved =
        first && duplicate && (force || first->GetBoundsRect() != duplicate->GetBoundsRect());
    if (moved)
        UpdateSelection(HintObject);
    FinishDrag(*this, moved, layout_flags::EndMove);
}

void CVornDoc::DropFloating() {
    for (CObject* object : m_floatingList) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        child->SetSelected(FALSE);
        ViewHintArg arg(child);
        UpdateAllViews(nullptr, HintObject, &arg);
    }
    if (!m_floatingList.IsEmpty()) {
        if (!LayoutObject(m_floatingList, layout_flags::Drop))
            DisposeLeftOver(m_floatingList);
        SetModifiedFlag();
    }
    m_tool = m_previousTool;
    m_cursor = m_savedCursor;
}

BOOL CVornDoc::StartResize(LPoint point, std::int16_t tolerance) {
    for (CObject* object : m_rootList) {
        CRectObList* child = CRectObList::AsList(object);
        CRectObList* hit = child ? child->HitSelectedHandle(point, tolerance) : nullptr;
        if (!hit)
            continue;
        CRectObList* copy = hit->Duplicate();
        if (!copy)
            return FALSE;
        DisposeOf(m_duplicate);
        m_duplicate = copy;
        m_resizedObject = hit;
        ViewHintArg arg(hit);
        UpdateAllViews(nullptr, HintRememberObject, &arg);
        return TRUE;
    }
    return FALSE;
}

void CVornDoc::DrawResizeFeedback(LSize offset, CDC& dc, CCoordMapperList& areas) {
    if (!m_resizedObject)
        return;
    const NotXorScope notXor(dc);
    m_resizedObject->RedrawChanged(offset, &dc, &areas);
}

void CVornDoc::EndResize() {
    CRectObList* resized = m_resizedObject;
    if (!resized)
        return;
    resized->ExtendFrame();
    LRect adjusted = EmptyLRect;
    if (resized->AdjustProportions(adjusted)) {
        ViewHintArg arg(adjusted);
        UpdateAllViews(nullptr, HintLogRect, &arg);
    }
    const CRectObList* duplicate = CRectObList::AsList(m_duplicate);
    const bool changed = duplicate && resized->GetBoundsRect() != duplicate->GetBoundsRect();
    m_resizedObject = nullptr;
    FinishDrag(*this, changed, layout_flags::EndResize);
}
