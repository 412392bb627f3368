// The ruler-marker drags: a text block's first-line indent, its width, or the whole block moved,
// with the objects after it following.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// The marker's movement from before to now.
LSize MarkerOffset(const LRect& before, const LRect& now) {
    const auto clamp = [](std::int64_t value) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    };
    return {clamp(std::int64_t{now.left} - before.left), clamp(std::int64_t{now.top} - before.top)};
}

bool IsNullRect(const LRect& rect) {
    return rect == LRect{} || rect == EmptyLRect;
}

// Feedback in NOT-XOR for the time of the scope; nothing without a context.
class FeedbackMode {
public:
    explicit FeedbackMode(CDC* dc) : m_dc(dc), m_mode(dc ? dc->SetROP2(R2_NOTXORPEN) : 0) {}
    ~FeedbackMode() {
        if (m_dc)
            m_dc->SetROP2(m_mode);
    }
    FeedbackMode(const FeedbackMode&) = delete;
    FeedbackMode& operator=(const FeedbackMode&) = delete;

private:
    CDC* m_dc;
    int m_mode;
};

// Whether object, before or after a move by about offset (what it still holds back
// included), may show in one of the page areas. The margin covers the snapping of the step and
// the outline's width, so that an outline drawn is always erased again.
bool MayShow(CRectObList& object, LSize offset, CCoordMapperList* mappers) {
    if (!mappers)
        return false;
    constexpr std::int64_t margin = 1000;
    const LRect& bounds = object.GetBoundsRect();
    const LSize held = object.GetMoveOffset();
    const std::int64_t dx = std::int64_t{offset.cx} + held.cx;
    const std::int64_t dy = std::int64_t{offset.cy} + held.cy;
    const std::int64_t left = std::int64_t{bounds.left} + std::min<std::int64_t>(dx, 0) - margin;
    const std::int64_t right = std::int64_t{bounds.right} + std::max<std::int64_t>(dx, 0) + margin;
    const std::int64_t top = std::int64_t{bounds.top} + std::min<std::int64_t>(dy, 0) - margin;
    const std::int64_t bottom =
        std::int64_t{bounds.bottom} + std::max<std::int64_t>(dy, 0) + margin;
    for (CObject* item : *mappers) {
        const LRect& area = static_cast<const CCoordMapper*>(item)->GetLogicalRect();
        if (left < area.right && right > area.left && top < area.bottom && bottom > area.top)
            return true;
    }
    return false;
}

// A drag replayed for a peer may reach a document that is not current: it becomes current,
// and the snap step of shapes stays off while objects follow the block.
void MakeCurrentForDrag(CVornDoc& document) {
    if (CVornDoc::GetCurrent() == &document)
        return;
    document.MakeCurrent();
    if (!document.m_rulerList.IsEmpty())
        PageMetrics.halfLineSnap = 0;
}

void ResetMoveOffsets(CRectObList& list) {
    for (CObject* object : list)
        if (CRectObList* child = CRectObList::AsList(object))
            child->ResetMoveOffset();
}

} // namespace

void CVornDoc::BeginRulerDrag(const LRect& marker, const LRect& second, WORD flags) {
    MakeCurrent();
    CRectObList* block = m_currentTextBlock;
    if (!block)
        return;
    m_rulerMarker = marker;
    m_rulerSecond = second;
    ClearSelection(1);
    JournalRemoveAll(m_rulerList);
    // A drag that never ended leaves its copy behind.
    DeleteWithUndo(m_duplicate);
    m_duplicate = nullptr;
    if (flags & RulerFirstLine) {
        block->SelectFirstLine(&m_selection, 1);
        block->SelectFirstLine(&m_rulerList, 0);
        UpdateSelection(HintRememberObject);
        ClearSelection(0);
        m_duplicate = block->Duplicate();
        ResetMoveOffsets(m_rulerList);
        return;
    }
    block->ResetMoveOffset();
    m_duplicate = block->Duplicate();
    if (block->ScalesWithFrame() || (flags & RulerOnlyBlock) || !(flags & RulerFollowRow))
        block->SelectInto(&m_selection);
    if (!(flags & RulerOnlyBlock) && (flags & (RulerFollowRow | RulerMoveBlock))) {
        CRectObList* from = flags & RulerMoveBlock ? block : m_rootList.FindRowEnd(block, 1);
        POSITION position = from ? m_rootList.Find(from) : nullptr;
        if (position)
            m_rootList.GetNext(position);
        while (position) {
            CRectObList* object = CRectObList::AsList(m_rootList.GetNext(position));
            if (!object)
                continue;
            JournalAddTail(object, m_rulerList);
            object->SelectInto(&m_selection);
        }
        ResetMoveOffsets(m_rulerList);
        // Shapes and drawings follow the block line by line, not on the half-line grid.
        PageMetrics.halfLineSnap = 0;
    }
    UpdateSelection(HintRememberObject);
    ClearSelection(0);
}

void CVornDoc::TrackRulerDrag(const LRect& marker, const LRect& second, WORD flags, CDC* dc,
                              CCoordMapperList* mappers) {
    MakeCurrentForDrag(*this);
    CRectObList* block = m_currentTextBlock;
    if (!block || (IsNullRect(marker) && IsNullRect(second)))
        return;
    const FeedbackMode feedback(dc);
    if (flags & RulerFirstLine)
        return;
    LSize offset;
    if (flags & RulerMoveBlock) {
        offset = MarkerOffset(m_rulerMarker, marker);
        block->MoveWithFeedback(offset, dc, mappers, 1);
        m_rulerMarker = marker;
        m_rulerSecond = second;
    } else if (CRectObList* duplicate = CRectObList::AsList(m_duplicate)) {
        const ResizeDescription resize{duplicate->GetBoundsRect(), marker, flags, dc, mappers};
        block->ScaleTo(resize, duplicate, offset);
    }
    if (offset == LSize{} || m_rulerList.IsEmpty())
        return;
    // Each follower keeps what its snapping does not allow yet and moves by the rest, its
    // outline drawn away at the old place and drawn at the new one; one that shows in no page
    // area moves without drawing.
    for (CObject* object : m_rulerList)
        if (CRectObList* follower = CRectObList::AsList(object)) {
            const bool shows = MayShow(*follower, offset, mappers);
            follower->MoveWithFeedback(offset, shows ? dc : nullptr, shows ? mappers : nullptr, 0);
        }
}

void CVornDoc::EndRulerDrag(const LRect& marker, const LRect& second, WORD flags, CDC* dc,
                            CCoordMapperList* mappers) {
    MakeCurrentForDrag(*this);
    CRectObList* block = m_currentTextBlock;
    if (!block)
        return;
    const CRectObList* duplicate = CRectObList::AsList(m_duplicate);
    const LRect before = duplicate ? duplicate->GetBoundsRect() : block->GetBoundsRect();
    const std::int16_t indentBefore =
        duplicate ? CRectObList::AsList(m_duplicate)->GetFirstIndent(2) : block->GetFirstIndent(2);
    // A text block's edges are its indents: a resize changes them before its bounds.
    RulerDescriptor marksBefore;
    (duplicate ? CRectObList::AsList(m_duplicate) : block)->GetRulerMarks(marksBefore);
    DeleteWithUndo(m_duplicate);
    m_duplicate = nullptr;

    bool changed = true;
    if (flags & RulerFirstLine) {
        const std::int64_t indent = std::int64_t{marker.left} - second.left;
        block->SetFirstIndent(static_cast<std::int16_t>(
            std::clamp<std::int64_t>(indent, std::numeric_limits<std::int16_t>::min() + 1,
                                     std::numeric_limits<std::int16_t>::max())));
    } else if (flags & RulerMoveBlock) {
        const FeedbackMode feedback(dc);
        block->MoveWithFeedback(MarkerOffset(m_rulerMarker, marker), dc, mappers, 1);
        m_rulerMarker = marker;
        m_rulerSecond = second;
    } else {
        for (CObject* object : *block)
            if (CRectObList* child = CRectObList::AsList(object);
                child && child->KeepsProportions()) {
                ViewHintArg arg(child);
                UpdateAllViews(nullptr, HintObject, &arg);
            }
        const ResizeDescription resize{before, marker, flags, nullptr, nullptr};
        changed = block->ApplyResize(resize) != 0;
    }

    if (block->GetBoundsRect().bottom != before.bottom) {
        for (CObject* object : m_rulerList)
            if (CRectObList* follower = CRectObList::AsList(object))
                follower->SelectInto(&m_selection);
        JournalRemoveAll(m_rulerList);
    }
    if (changed)
        block->SelectInto(&m_selection);

    if (!m_selection.IsEmpty()) {
        RulerDescriptor marksAfter;
        block->GetRulerMarks(marksAfter);
        if (block->GetBoundsRect() == before && block->GetFirstIndent(2) == indentBefore &&
            marksAfter.rect.left == marksBefore.rect.left &&
            marksAfter.rect.right == marksBefore.rect.right) {
            ClearSelection(0);
            ViewHintArg unchanged(HintValue{0});
            UpdateAllViews(nullptr, HintFlushRemembered, &unchanged);
        } else {
            if (flags & RulerFirstLine) {
                UpdateSelection(HintRememberObject);
                RelayoutSelectionTargets(1, 1, 1, 0);
                UpdateSelection(HintRememberObject);
                ClearSelection(0);
            } else {
                LayOutSelection(
                    flags & RulerMoveBlock ? layout_flags::EndMove : layout_flags::EndResize, 0);
            }
            SetModifiedFlag();
            ViewHintArg done(HintValue{1});
            UpdateAllViews(nullptr, HintFlushRemembered, &done);
        }
    }

    if (POSITION position = m_rootList.Find(block)) {
        const LRect& bounds = block->GetBoundsRect();
        if (bounds.Height() > 0 && bounds.Width() > 0 && block->GetCount() > 0) {
            SetCurrentObject(block, 1);
        } else {
            SetCurrentObject(nullptr, 1);
            JournalRemoveAt(position, m_rootList);
            DeleteWithUndo(block);
        }
    } else {
        SetCurrentObject(nullptr, 1);
    }
    // Until the document is made current again.
    PageMetrics.halfLineSnap = 0;
}
