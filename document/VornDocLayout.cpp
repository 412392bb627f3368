// Placement of new and moved content: every top-level object reaches the root list wrapped in
// a container and laid out by LayoutObject, which merges it into a block or inserts it, puts
// the content below it back in rows, keeps an empty page at the end and tells the views.
#include "document/NewObjectLike.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Shape.h"
#include "model/UndoJournal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr LRect AllSides{1, 1, 1, 1};

// A bottom of ((bottom + page) / page) x page + page, in 64 bits and clamped to 32.
std::int32_t PageAfter(std::int32_t bottom, std::int64_t page) {
    // Bottom 2500 with page 1000: 3500 / 1000 is 3, so 3000 + 1000 = 4000, which leaves the page
    // from 3000 to 4000 empty. A bottom of exactly 2000 gives 4000 as well. A page of 0 would
    // divide by zero, so the caller must pass a height above 0.
    const std::int64_t value = ((std::int64_t{bottom} + page) / page) * page + page;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -0x7fffffffLL, 0x7fffffffLL));
}

// The position of object in list, looked for from the tail: new content goes in near the end,
// and an object is in a list once.
POSITION FindFromTail(const CObList& list, const CObject* object) {
    for (POSITION at = list.GetTailPosition(); at;) {
        // GetPrev returns the object at the position and moves the position on, so the current one
        // has to be kept before the call.
        const POSITION current = at;
        if (list.GetPrev(at) == object)
            return current;
    }
    return nullptr;
}

} // namespace

// Shapes, clusters and diagrams get a CDiagram; logos and paragraphs get a CAbzatz. CShape is
// tested with a cast, so classes derived from it count too, while the others must match by exact
// runtime class name. Null for any other class makes LayoutObject fail.
CRectObList* CVornDoc::CreateContainerFor(CRectObList* object) {
    if (!object)
        return nullptr;
    const char* name = object->GetRuntimeClass()->m_lpszClassName;
    if (dynamic_cast<CShape*>(object) || std::strcmp(name, "CCluster") == 0 ||
        std::strcmp(name, "CDiagram") == 0)
        return NewObjectLike<CDiagram>();
    if (std::strcmp(name, "CLogos") == 0 || std::strcmp(name, "CAbzatz") == 0)
        return NewObjectLike<CAbzatz>();
    return nullptr;
}

// Moves the objects behind object, and object itself when include is set, from the root list to
// destination in the same order. The destination is emptied first. An object that is not in the
// root list moves nothing, and the answer is then FALSE.
BOOL CVornDoc::DetachTail(CRectObList* object, CRectObList& destination, std::int16_t include) {
    JournalRemoveAll(destination);
    POSITION position = FindFromTail(m_rootList, object);
    if (position && !include)
        m_rootList.GetNext(position);
    while (position) {
        // The walk steps on before the removal, because the position of a removed node can no
        // longer be followed.
        const POSITION current = position;
        CObject* child = m_rootList.GetNext(position);
        JournalRemoveAt(current, m_rootList);
        JournalAddTail(child, destination);
    }
    return destination.IsEmpty() ? FALSE : TRUE;
}

// Takes over the hints: the list ends up empty and its objects deleted. A hint that is not a
// RectHint is deleted without reaching the views.
void CVornDoc::UpdateViewsWithHints(CObList& hints) {
    while (!hints.IsEmpty()) {
        CObject* hint = hints.RemoveHead();
        if (auto* rect = dynamic_cast<RectHint*>(hint)) {
            ViewHintArg arg(static_cast<const RectHint*>(rect));
            UpdateAllViews(nullptr, HintRect, &arg);
        }
        delete hint;
    }
}

// The list is empty afterwards in both cases, so the next round of LayoutObject cannot send the
// same hints twice.
void CVornDoc::SendOrDiscardHints(CObList& hints, std::int16_t send) {
    if (send) {
        UpdateViewsWithHints(hints);
        return;
    }
    while (!hints.IsEmpty())
        delete hints.RemoveHead();
}

void CVornDoc::SendGuideHints(CRectObList& block, const LRect& rect) {
    CObList hints;
    block.DrawGuides(nullptr, nullptr, 0, &hints, &rect);
    UpdateViewsWithHints(hints);
}

// m_currentBlockRect remembers the frame for which the guides were last sent. The old guides are
// therefore refreshed where they were drawn, even if the block has moved since, and then the new
// ones are sent. Null or the root list itself means that no block is current.
void CVornDoc::SetCurrentObject(CRectObList* object, std::int16_t rulers) {
    CRectObList* old = m_currentTextBlock;
    bool fitted = false;
    if (object && object == old) {
        object->FitFrameToNeighbours(&m_rootList);
        fitted = true;
        // Same block and same frame: the guides already stand in the right place, and the rulers
        // are all that may need refreshing.
        if (object->GetFrameRect() == m_currentBlockRect) {
            if (rulers)
                RefreshRulers();
            return;
        }
    }
    if (old) {
        SendGuideHints(*old, m_currentBlockRect);
        // When the same block stays current its frame has just been fitted above, so it is not
        // updated again here.
        if (old != object)
            old->UpdateFrameRect(AllSides);
    }
    if (!object || object == &m_rootList) {
        m_currentTextBlock = nullptr;
        m_currentBlockRect = EmptyLRect;
    } else {
        m_currentTextBlock = object;
        if (!fitted)
            object->FitFrameToNeighbours(&m_rootList);
        m_currentBlockRect = object->GetFrameRect();
        SendGuideHints(*object, m_currentBlockRect);
    }
    if (rulers)
        RefreshRulers();
}

// Puts the detached objects back below what has been laid out. A row is taken from the tail, one
// shift is worked out for the whole of it against the objects already in the root list, and then
// its objects are appended and moved together, so they keep their places relative to one another.
void CVornDoc::ReflowTail(CRectObList& tail, CObList& hints, std::int16_t frameFlag) {
    CRectObList row;
    while (!tail.IsEmpty()) {
        CRectObList* head = CRectObList::AsList(tail.GetHead());
        // With no row end the inner loop stops when the tail runs out, so all that is left becomes
        // one row.
        CRectObList* end = head ? tail.FindRowEnd(head, frameFlag) : nullptr;
        std::int32_t shift = 0;
        bool shifted = false;
        std::int16_t smallest = Unset16;
        // Take the row from the tail.
        for (;;) {
            CObject* taken = tail.RemoveHead();
            CRectObList* object = CRectObList::AsList(taken);
            if (!object) {
                delete taken;
                if (tail.IsEmpty())
                    break;
                continue;
            }
            std::int32_t gap = Largest32;
            const std::int16_t leading = object->GetLeadingSpace();
            if (object->FindNeighbourGap(&m_rootList, &gap, 0, frameFlag)) {
                // With a leading space of 200 and a gap of 150 the object has to go down by 50;
                // with a gap of 260 it goes up by 60. Without a leading space just an overlap is
                // undone: a gap of -30 gives 30, a positive gap gives 0.
                std::int64_t candidate = 0;
                if (leading != Unset16)
                    candidate = std::int64_t{leading} - gap;
                else if (gap < 0)
                    candidate = -std::int64_t{gap};
                const auto value = static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(candidate, -0x7fffffffLL, 0x7fffffffLL));
                // The largest shift in the row wins: with 50 and -20 the row moves by 50. The
                // first value is taken as it is, so a row may also move up.
                shift = shifted ? std::max(shift, value) : value;
                shifted = true;
                if (leading != Unset16)
                    smallest = std::min(smallest, leading);
            } else if (leading != Unset16) {
                // Nothing lies in its way, so the row goes to the top of the page: a top of 700
                // gives a shift of -700. This replaces a shift found earlier in the row.
                shift = -object->GetFrameRect().top;
                shifted = true;
                object->SetLeadingSpace(0);
                smallest = 0;
            }
            row.AddTail(object);
            if (object == end || tail.IsEmpty())
                break;
        }
        // No object of the row had a leading space, and the marker value must not be passed on as
        // a distance.
        if (smallest == Unset16)
            smallest = 0;
        while (!row.IsEmpty()) {
            CRectObList* object = static_cast<CRectObList*>(row.RemoveHead());
            // The object joins the root list first, since the calls below are handed that list to
            // work with.
            JournalAddTail(object, m_rootList);
            if (shift != 0) {
                LSize offset{0, shift};
                object->OffsetWithHints(offset, &hints, nullptr, smallest, &m_rootList);
                object->RecalcBounds();
                object->UpdateFrameRect(AllSides);
                object->FindNeighbourGap(&m_rootList, nullptr, 0, frameFlag);
            }
        }
    }
}

void CVornDoc::KeepEmptyPageAfter(CRectObList& object, std::int32_t pageHeight) {
    // Measured on the content: a current block's frame may reach down to the root's bottom,
    // and measuring that would add a page on every layout.
    const std::int32_t bottom = object.GetBoundsRect().bottom;
    LRect& rootFrame = m_rootList.GetFrameRect();
    // With a root bottom of 3000 and a page of 1000, content ending at 1500 changes nothing, while
    // content ending at 2100 has reached the last page and moves the root's bottom to 4000.
    if (std::int64_t{bottom} < std::int64_t{rootFrame.bottom} - pageHeight)
        return;
    const std::int32_t end = PageAfter(bottom, pageHeight);
    // The larger value is kept, so this step can lengthen the root but not shorten it.
    rootFrame.bottom = std::max(rootFrame.bottom, end);
    LRect& rootBounds = m_rootList.GetBoundsRect();
    rootBounds.bottom = std::max(rootBounds.bottom, end);
}

// Each round finds or makes a target for the head of list and lets it take objects from the list;
// what is left goes into the next round. On failure the answer is FALSE and the objects not taken
// stay in list for the caller to dispose of, but the closing steps on frames, current block and
// caret run all the same.
BOOL CVornDoc::LayoutObject(CRectObList& list, const LayoutFlags& flags) {
    const std::int32_t pageHeight = PageMetrics.height;
    CRectObList* target = nullptr;
    CRectObList* chosen = m_currentTextBlock;
    bool failed = false;
    bool firstMerged = false;
    bool first = true;
    // Working copies, because the rounds after the first run with other values than the caller's
    // flags.
    std::int16_t a = flags.first;
    std::int16_t b = flags.force;
    std::int16_t d = flags.makeCurrent;
    std::int16_t e = flags.detachTail;
    const bool exactlyOne = flags.first == 1 && flags.force == 0 && flags.fromWord == 0 &&
                            flags.makeCurrent == 0 && flags.detachTail == 0 &&
                            flags.keepLater == 0 && flags.keepTarget == 0 && flags.keepAll == 0 &&
                            flags.sendHints == 0;
    CObList hints;
    while (!list.IsEmpty()) {
        CRectObList* object = CRectObList::AsList(list.GetHead());
        if (!object) {
            failed = true;
            break;
        }
        CRectObList* item = object->GetFirstItem();
        if (!item)
            item = object;
        item->UpdateFrameRect(AllSides);
        std::int16_t answer = 0;
        target = m_rootList.FindTargetFor(item, object, answer);
        // Bit 1 of the answer lets the object go into the target as it is, bit 2 makes it a root
        // object behind the target, and bit 4 does the same behind the target's predecessor.
        // Unless a is 1, bit 1 is turned into bit 4: an answer of 1 becomes 5 here and 2 below.
        if (a == 1)
            firstMerged = (answer & 1) != 0;
        else if (answer & 1)
            answer |= 4;
        bool madeContainer = false;
        if (answer & 4) {
            POSITION position = target ? FindFromTail(m_rootList, target) : nullptr;
            if (position) {
                // The object is to stand before the target found, thus behind its predecessor. If
                // the target is the head there is none, and the object becomes the new head.
                m_rootList.GetPrev(position);
                target = position ? CRectObList::AsList(m_rootList.GetAt(position)) : nullptr;
            } else {
                target = nullptr;
            }
            answer = static_cast<std::int16_t>((answer & ~4 & ~1) | 2);
            madeContainer = true;
        }
        if (answer & 2) {
            CRectObList* container = CreateContainerFor(item);
            if (!container) {
                failed = true;
                break;
            }
            // The container serves to work out a frame. The object takes that frame over and
            // enters the root list itself, and the container is disposed of.
            container->InsertWithLayout(&m_rootList, item, EmptyLRect, 0);
            object->SetFrameRect(container->GetFrameRect());
            DeleteWithUndo(container);
            POSITION at = target ? FindFromTail(m_rootList, target) : nullptr;
            if (at)
                JournalInsertAfter(at, object, m_rootList);
            else
                JournalAddHead(object, m_rootList);
            target = object;
        }
        if (!target) {
            failed = true;
            break;
        }
        // Content below the target is taken out once, before anything is inserted, so that it can
        // be put back in rows under the new content. A tail still held from an earlier call is
        // left as it is.
        if (first && (b || madeContainer) && m_detachedTail.IsEmpty() && e)
            DetachTail(target, m_detachedTail, 0);
        if (m_currentTextBlock && m_currentTextBlock != target)
            m_currentTextBlock->UpdateFrameRect(AllSides);
        // The target becomes the choice for the current block when neither a nor d is 0. Both are
        // 0 from the second round on, which then chooses the block that is current already.
        chosen = (m_currentTextBlock == target || a == 0 || d == 0) ? m_currentTextBlock : target;
        if (first && exactlyOne)
            target->FitFrameToNeighbours(&m_rootList);
        const std::int16_t keep = (flags.keepAll || (flags.keepLater && !first)) ? 1 : 0;
        target->InsertObjects(&list, &hints, b, flags.fromWord, keep);
        // The same head again means no progress, and without this exit the loop would not end.
        if (!list.IsEmpty() && list.GetHead() == object) {
            // The target would not take it: it stays with the caller.
            failed = true;
            break;
        }
        target->UpdateFrameRect(AllSides);
        LRect frame;
        target->CalcFrameRect(frame);
        if (pageHeight > 0)
            KeepEmptyPageAfter(*target, pageHeight);
        target->FindNeighbourGap(&m_rootList, nullptr, 0, 1);
        SendOrDiscardHints(hints, flags.sendHints);
        if (list.IsEmpty())
            break;
        CRectObList* next = CRectObList::AsList(list.GetHead());
        // The next object is shifted before its own round. The hints this yields go out with that
        // round's hints.
        if (next) {
            LPoint relative;
            next->GetRelRefPoint(relative, (firstMerged || flags.keepTarget) ? target : nullptr);
            LSize offset{relative.x, relative.y};
            next->OffsetWithHints(offset, &hints, nullptr, 0, &m_rootList);
        }
        // From here on objects are inserted with force, and neither the tail nor the choice of a
        // new current block is touched again.
        first = false;
        a = 0;
        b = 1;
        d = 0;
        e = 0;
    }
    // With keepAll the tail stays in m_detachedTail for a later call.
    if (!m_detachedTail.IsEmpty() && !flags.keepAll) {
        if (target)
            target->UpdateFrameRect(AllSides);
        ReflowTail(m_detachedTail, hints, 1);
        SendOrDiscardHints(hints, flags.sendHints);
    }
    // Drops what a round that broke off has left in the list.
    SendOrDiscardHints(hints, 0);
    ReflowAfterRemoval(0);
    FitEmptyFrames();
    SetCurrentObject(chosen, 0);
    // The word may have moved with the layout, so the caret is set on it anew. The view's caret is
    // hidden meanwhile, and the detached state is put back after the move.
    if (CRectObList* word = m_caret.GetWord()) {
        CViewServices* view = GetActiveViewServices();
        if (view)
            view->HideTextCaret();
        const std::int16_t detached = m_caret.IsDetached();
        m_caret.MoveToWord(word);
        m_caret.SetDetached(detached);
        if (view)
            view->ShowTextCaret();
    }
    UpdateAllViews(nullptr, HintScrollRanges);
    return failed ? FALSE : TRUE;
}

// Lays out a copy of the shape in a diagram of its own and returns that copy, or null if nothing
// was placed. The object passed in is left to the caller.
CRectObList* CVornDoc::PlaceInDiagram(CRectObList* object) {
    if (!object)
        return nullptr;
    const LRect& bounds = object->GetBoundsRect();
    // An object wholly above the top edge is not placed; the views are told about it and that is
    // all.
    if (bounds.top < 0 && bounds.bottom < 0) {
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintObject, &arg);
        return nullptr;
    }
    auto* shape = dynamic_cast<CShape*>(object);
    if (!shape)
        return nullptr;
    auto* copy = static_cast<CShape*>(CreateObjectLike(object));
    CDiagram* drawing = NewObjectLike<CDiagram>();
    if (!copy || !drawing) {
        DeleteWithUndo(copy);
        DeleteWithUndo(drawing);
        return nullptr;
    }
    copy->CopyShape(*shape);
    copy->NormalizePoints();
    copy->UpdateFrameRect(AllSides);
    drawing->AddTail(copy);
    drawing->RecalcBounds();
    drawing->UpdateFrameRect(AllSides);
    CRectObList work;
    work.AddTail(drawing);
    if (!LayoutObject(work, layout_flags::Drawing)) {
        // The hint goes out while the copy still exists. The list is then emptied without
        // deleting, because the drawing is disposed of on its own.
        ViewHintArg arg(static_cast<CRectObList*>(copy));
        UpdateAllViews(nullptr, HintObject, &arg);
        while (!work.IsEmpty())
            work.RemoveHead();
        DeleteWithUndo(drawing);
        return nullptr;
    }
    SetModifiedFlag();
    m_journal.EndStep();
    return copy;
}

// Everything is unlinked before it is deleted, so no list keeps a pointer to a deleted object.
// Where object and container are the same, it is unlinked and deleted once.
void CVornDoc::DisposeUnplaced(CRectObList& work, CRectObList* object, CRectObList* container) {
    while (!work.IsEmpty())
        JournalRemoveAt(work.GetHeadPosition(), work);
    if (object && object != container) {
        // The container is asked first, since it may not be in the root list, where the search for
        // a parent begins.
        CRectObList* parent =
            container && container->Find(object) ? container : m_rootList.FindParent(object);
        if (parent)
            JournalRemoveAt(parent->Find(object), *parent);
    }
    if (container)
        if (POSITION at = m_rootList.Find(container))
            JournalRemoveAt(at, m_rootList);
    if (object != container)
        DeleteWithUndo(object);
    DeleteWithUndo(container);
}
