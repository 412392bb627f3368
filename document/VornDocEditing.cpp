// Deleting the selection, the reflow after a removal, and the line break and join of text
// blocks, as the text editor calls them.
#include "document/LayoutFlags.h"
#include "document/RootReflow.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/UndoJournal.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {
constexpr LRect AllSides{1, 1, 1, 1};
constexpr LRect OnlyTop{0, 1, 0, 0};
const LPoint NoHotSpot{static_cast<std::int32_t>(0x80000001u),
                       static_cast<std::int32_t>(0x80000001u)};
} // namespace

void CVornDoc::DeleteSelection(std::int16_t reflow) {
    const bool hadSelection = !IsSelectionEmpty();
    LPoint firstCorner;
    LRect currentBounds = EmptyLRect;
    CRectObList* current = nullptr;
    if (hadSelection) {
        const LRect& frame = CRectObList::AsList(m_selection.GetHead())->GetFrameRect();
        firstCorner = {frame.left, frame.bottom};
        if (m_currentTextBlock && m_currentTextBlock->HasMarkedChild(0, 0)) {
            current = m_currentTextBlock;
            currentBounds = current->GetBoundsRect();
            // A current block's frame reaches up to its neighbour above or the page's start,
            // and the reflow after the removal starts the block's first line at its top.
            current->UpdateFrameRect(OnlyTop);
        }
    }

    // Neighbours whose selected ends meet are marked whole, so that the deletion joins them.
    CRectObList* previous = nullptr;
    for (CObject* object : m_rootList) {
        CRectObList* next = CRectObList::AsList(object);
        if (previous && next) {
            // By the count: a cluster (a leaf) answers IsEmpty 0 even without strokes.
            const auto* last =
                CRectObList::AsList(previous->GetCount() == 0 ? nullptr : previous->GetTail());
            const auto* first =
                CRectObList::AsList(next->GetCount() == 0 ? nullptr : next->GetHead());
            if (last && first && last->IsSelected() && first->IsSelected()) {
                previous->SetSelected(TRUE);
                next->SetSelected(TRUE);
            }
        }
        previous = next;
    }

    DeleteSelectedObjects(1);
    if (m_rootList.HasMarkedChild(1, 0))
        JoinSelectedObjects();

    if (IsSelectionEmpty()) {
        bool caretOnFirstWord = false;
        for (CObject* object : m_rootList) {
            CRectObList* root = CRectObList::AsList(object);
            if (!root)
                continue;
            root->SetSelected(FALSE);
            if (root->GetCount() > 0 && m_caret.GetWord() && root->GetHead() == m_caret.GetWord())
                caretOnFirstWord = true;
        }
        if (reflow) {
            ReflowAfterRemoval(1);
        } else if (caretOnFirstWord && hadSelection) {
            m_caret.SetDetached(1);
            m_caret.SetX(firstCorner.x);
            m_caret.SetY(firstCorner.y);
        }
        if (current && current == m_currentTextBlock && current->GetBoundsRect() != currentBounds)
            SetCurrentObject(current, 0); // its guides redrawn
    } else {
        // What could not be deleted is laid out again where it stands.
        LayOutSelection(layout_flags::AfterErase, 1);
    }
    if (hadSelection)
        m_journal.EndStep();
}

void CVornDoc::ReflowAfterRemoval(std::int16_t fromChanged) {
    CObList hints;
    const auto [changed, ranThrough] = ReflowRootObjects(m_rootList, hints);
    UpdateViewsWithHints(hints);
    if (changed) {
        changed->UpdateFrameRect(AllSides);
        CRectObList tail;
        const std::int16_t include = fromChanged && ranThrough ? 1 : 0;
        if (DetachTail(changed, tail, include)) {
            ReflowTail(tail, hints, 1);
            UpdateViewsWithHints(hints);
        }
    }
    if (m_caret.IsDetached()) {
        CTextCaret probe(m_caret);
        probe.MoveToPoint({m_caret.GetX(), m_caret.GetY()}, 0);
        if (!probe.IsDetached() && probe.GetWord()) {
            m_caret.AssignFrom(probe);
            m_caret.MoveToTextBlockStart();
            m_caret.MoveToWordStart();
        }
    }
}

void CVornDoc::SplitTextBlock() {
    CRectObList* made = nullptr;
    // The rectangle that frame and bounds of word have in common.
    const auto gestureOver = [&](CRectObList* word) {
        LRect rect;
        rect.IntersectRect(word->GetFrameRect(), word->GetBoundsRect());
        // Blocks may overlap: the split is the word's own block's.
        CRectObList* own = m_rootList.FindParent(word);
        m_gestureTarget = own != &m_rootList ? own : nullptr;
        ApplyGesture(8, &rect, &made, &NoHotSpot);
    };
    if (!IsSelectionEmpty()) {
        gestureOver(CRectObList::AsList(m_selection.GetTail()));
    } else if (!m_caret.HasPosition() || m_caret.IsDetached() || !m_caret.GetWord()) {
        SetCurrentObject(&m_rootList, 0);
        return;
    } else {
        CRectObList* block = m_caret.GetValidTextBlock();
        CRectObList* word = m_caret.GetWord();
        if (!block)
            return;
        if (m_caret.GetCharIndex() <= 0 && block->GetFirstItem() == word) {
            gestureOver(word);
        } else if (m_caret.IsAtBlockEnd()) {
            block->UpdateFrameRect(AllSides);
            SetCurrentObject(&m_rootList, 0);
            m_caret.SetWord(nullptr);
            m_caret.SetTextBlock(nullptr);
            LPoint reference;
            block->GetRelRefPoint(reference, block);
            const CRectObList* first = block->GetFirstItem();
            const LPoint corner = first ? first->GetBoundsRect().TopLeft() : LPoint{};
            m_caret.MoveToPoint({corner.x + reference.x, corner.y + reference.y}, 0);
            return;
        } else if (auto* before = CRectObList::AsList(block->GetPrevChild(word))) {
            gestureOver(before);
        }
    }
    // made is the new block (or what the layout put it into): the caret goes to its start.
    CRectObList* madeBlock = nullptr;
    if (made)
        for (CObject* object : m_rootList)
            if (CRectObList* root = CRectObList::AsList(object);
                root && (root == made || root->Find(made))) {
                madeBlock = root;
                break;
            }
    if (madeBlock && m_caret.HasPosition()) {
        CRectObList* first = madeBlock == made ? made->GetFirstItem() : made;
        CTextCaret copy(m_caret);
        copy.SetTextBlock(madeBlock);
        copy.SetWord(first);
        // A block of blanks alone has no text position: the caret still starts it, and does
        // not move on into the next block.
        if (!copy.MoveToTextBlockStart() || copy.GetTextBlock() != madeBlock ||
            !madeBlock->Find(copy.GetWord())) {
            copy.SetTextBlock(madeBlock);
            copy.SetWord(first);
            copy.MoveToWordFirstPosition();
        }
        m_caret.AssignFrom(copy);
    }
}

void CVornDoc::BreakAt(const LPoint*) {
    CViewServices* local = nullptr;
    if (CFrameServices* frame = GetFrame())
        local = ViewServicesOf(frame->GetLocalView());
    const auto typeEnter = [local] {
        if (local)
            local->ProcessChar(13, 1, 0);
    };
    if (IsSelectionEmpty()) {
        if (m_breakPending) {
            // The line-break gesture just drawn: the break goes where its stroke ends.
            const LRect& bounds = m_inkStroke.GetBounds();
            CTextCaret probe(m_caret);
            probe.MoveToPoint({bounds.right, static_cast<std::int32_t>(
                                                 (std::int64_t{bounds.top} + bounds.bottom) / 2)},
                              0);
            if (!probe.IsDetached() && probe.GetWord()) {
                if (probe.GetCharIndex() < 0)
                    probe.SetCharIndex(0);
                m_caret.AssignFrom(probe);
            }
        }
        typeEnter();
        return;
    }
    const auto* last = CRectObList::AsList(m_selection.GetTail());
    if (last && last->HasContent())
        typeEnter();
    else
        BreakSelectedWords();
}

std::int16_t CVornDoc::JoinSelectedObjects() {
    const auto takesPart = [](CRectObList& object) {
        return object.IsSelected() || object.HasMarkedChild(0, 0);
    };
    bool any = !IsSelectionEmpty();
    for (CObject* entry : m_rootList)
        if (CRectObList* object = CRectObList::AsList(entry); object && !any)
            any = takesPart(*object);
    if (!any)
        return 0;

    // The selection is kept aside: a run's head selects its parts again when the run closes.
    CRectObList saved;
    while (!m_selection.IsEmpty())
        JournalAddTail(JournalRemoveHead(m_selection), saved);

    std::vector<CRectObList*> grown;
    CRectObList* head = nullptr;
    bool merged = false;
    const auto closeRun = [&] {
        if (!head)
            return;
        // Selected as a whole, it stays so; else it selects its parts.
        if (head->IsSelected())
            JournalAddTail(head, m_selection);
        else
            head->SelectInto(&m_selection);
        head = nullptr;
    };
    for (POSITION position = m_rootList.GetHeadPosition(); position;) {
        CRectObList* object = CRectObList::AsList(m_rootList.GetNext(position));
        if (!object || !takesPart(*object)) {
            closeRun();
            continue;
        }
        if (!head || std::strcmp(head->GetRuntimeClass()->m_lpszClassName,
                                 object->GetRuntimeClass()->m_lpszClassName) != 0) {
            closeRun();
            head = object;
            continue;
        }
        // The object's children join the end of the run's head.
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintObject, &arg);
        while (!object->IsEmpty())
            JournalAddTail(JournalRemoveHead(*object), *head);
        if (m_caret.CurBlock() == object)
            m_caret.SetTextBlock(head);
        object->SetSelected(FALSE);
        if (POSITION held = saved.Find(object))
            JournalRemoveAt(held, saved);
        DisposeRootObject(object);
        if (grown.empty() || grown.back() != head)
            grown.push_back(head);
        merged = true;
    }
    if (merged)
        closeRun();

    if (!merged) {
        // Clearing rejoins split words: a piece that went into its left part is gone.
        std::vector<std::pair<CRectObList*, CRectObList*>> joined;
        ClearSelectionJoining(0, &joined);
        while (!saved.IsEmpty()) {
            CObject* entry = JournalRemoveHead(saved);
            const bool gone = std::any_of(joined.begin(), joined.end(), [&](const auto& pair) {
                return static_cast<CObject*>(pair.second) == entry;
            });
            if (auto* object = gone ? nullptr : CRectObList::AsList(entry))
                AddToSelection(object, 1, 0);
        }
        return 0;
    }
    // What was selected and did not take part keeps its place in the selection.
    while (!saved.IsEmpty()) {
        auto* object = CRectObList::AsList(JournalRemoveHead(saved));
        if (object && object->IsSelected() && !m_selection.Find(object))
            JournalAddTail(object, m_selection);
    }
    CObList hints;
    for (CRectObList* object : grown) {
        object->Reflow(object->GetFirstItem(), &hints, 1, 1, 0, 0);
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintObject, &arg);
    }
    UpdateViewsWithHints(hints);
    SetModifiedFlag();
    return 1;
}

void CVornDoc::JoinSelection() {
    if (IsSelectionEmpty())
        return;
    const auto* first = CRectObList::AsList(m_selection.GetHead());
    const auto* last = CRectObList::AsList(m_selection.GetTail());
    for (CObject* object : m_rootList) {
        CRectObList* container = CRectObList::AsList(object);
        LRect a;
        LRect b;
        if (!container || !a.IntersectRect(container->GetFrameRect(), first->GetFrameRect()) ||
            !b.IntersectRect(container->GetFrameRect(), last->GetFrameRect()))
            continue;
        const auto* after = CRectObList::AsList(container->GetNextChild(first));
        if (!after)
            break;
        const LRect& frame = first->GetFrameRect();
        const LRect& next = after->GetFrameRect();
        LRect rect(frame.right, frame.top, next.left, next.bottom);
        rect.NormalizeRect();
        ApplyGesture(12, &rect, nullptr, &NoHotSpot);
        return;
    }
    ApplyGesture(14, nullptr, nullptr, &NoHotSpot);
}
