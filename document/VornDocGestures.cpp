// The editing gestures: the target a gesture acts on, its gesture operation and what the
// document does with the answer, and the general actions that need no target.
#include "document/GestureTarget.h"
#include "document/LayoutFlags.h"
#include "document/ScopedCurrentDocument.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/RectHint.h"
#include "model/UndoJournal.h"

#include <memory>
#include <utility>

namespace {
// The layout of what a gesture took out: in place, the page kept.
constexpr LayoutFlags GestureLayout{1, 0, 0, 1, 1, 0, 0, 0, 1};

bool ClearsSelection(std::int16_t code) {
    switch (code) {
    case 1:
    case 2:
    case 4:
    case 7:
    case 11:
    case 12:
        return false;
    default:
        return true;
    }
}

} // namespace

std::int16_t CVornDoc::ApplyGesture(std::int16_t code, const LRect* rectIn, CRectObList** out,
                                    const LPoint* hotSpotIn) {
    ScopedCurrentDocument current(this);
    m_pendingGesture = 0;
    m_breakPending = 0;
    if (out)
        *out = nullptr;
    if (code < 1 || code > 14)
        code = 7; // an unknown gesture only selects at the hot spot
    CViewServices* local = nullptr;
    if (CFrameServices* frame = GetFrame())
        local = ViewServicesOf(frame->GetLocalView());

    const LRect rect = rectIn ? *rectIn : EmptyLRect;
    LPoint hotSpot = hotSpotIn ? *hotSpotIn : NoPoint;
    if (hotSpot == NoPoint)
        hotSpot = {static_cast<std::int32_t>((std::int64_t{rect.left} + rect.right) >> 1),
                   static_cast<std::int32_t>((std::int64_t{rect.top} + rect.bottom) >> 1)};

    CRectObList* const named = std::exchange(m_gestureTarget, nullptr);
    CRectObList* target = code == 14 ? nullptr
                          : named    ? named
                                     : FindGestureTarget(m_rootList, rect, hotSpot);
    if (target) {
        SetCurrentObject(target, 1);
        if (ClearsSelection(code))
            ClearSelection(1);
    }
    const bool general = code == 2 || code == 3 || code == 4 || code == 5 || code == 7 ||
                         code == 11 || (!target && code != 1 && code != 14);
    const auto finish = [this] {
        if (m_currentTextBlock)
            SetCurrentObject(m_currentTextBlock, 1);
        return std::int16_t{1};
    };

    if (general) {
        if (IsSelectionEmpty() && code != 3)
            SelectObjectAt(hotSpot, 0, 1, 1);
        switch (code) {
        case 2:
            if (!IsSelectionEmpty()) {
                OnSelectionChanged();
                CutSelection();
            }
            break;
        case 3:
            OnEditUndo();
            OnEditUndo();
            break;
        case 4:
            if (!IsSelectionEmpty()) {
                CopySelection();
                ClearSelection(0);
            }
            break;
        case 5:
            OnEditPasteHandler(hotSpot);
            break;
        case 11:
            if (IsCorrecting()) {
                EraseCoveredBoxes(rect);
                return 1;
            }
            if (!IsSelectionEmpty()) {
                OnSelectionChanged();
                DeleteSelection(1);
            }
            break;
        default:
            break; // 7, and the target gestures without a target
        }
        return finish();
    }

    // A target action.
    std::int16_t answer = 0;
    bool redrawn = false;
    CRectObList* rangeFirst = nullptr;
    CRectObList* rangeLast = nullptr;
    CRectObList* split = nullptr; // gesture 8's first object taken out
    CRectObList taken;
    CObList hints;
    switch (code) {
    case 1:
        if (IsCorrecting()) {
            EraseCoveredBoxes(rect);
            return 1;
        }
        if (!target)
            return 0;
        answer = target->GestureSelectCovered(hotSpot, rect, &m_selection);
        if (answer == 0)
            return 0;
        break;
    case 6:
        answer = target->GestureSplitWord(hotSpot, rect, &m_selection);
        if (answer) {
            rangeFirst =
                CRectObList::AsList(m_selection.IsEmpty() ? nullptr : m_selection.GetHead());
            rangeLast =
                rangeFirst ? CRectObList::AsList(target->GetNextChild(rangeFirst)) : nullptr;
        } else {
            m_caret.MoveToPoint(hotSpot, 0);
            if (local)
                local->ProcessChar(32, 1, 0);
        }
        break;
    case 8: {
        answer = target->GestureJoinWords(hotSpot, rect, &m_selection);
        if (answer == 0) {
            target->UpdateFrameRect(LRect(1, 1, 1, 1));
            SetCurrentObject(&m_rootList, 0);
        }
        UpdateSelection(HintObject);
        redrawn = true;
        ExtractSelection(taken, 0, 1, 0, 1, 0);
        if (taken.IsEmpty())
            return finish();
        CRectObList* first = CRectObList::AsList(taken.GetHead());
        split = first;
        target->UpdateFrameRect(LRect(0, 0, 0, 1));
        // The words taken out keep their places on the old line until they flow from the
        // new block's own first-line start; only then is its first line where its offset
        // to the target can be measured.
        first->SetLeadingSpace(Unset16); // right below the target: no space before it
        first->Reflow(first->GetFirstItem(), &hints, 1, 1, 0, 0);
        LPoint reference;
        first->GetRelRefPoint(reference, target);
        if (rect.Width() == 0)
            reference.y = PageMetrics.lineSpacing;
        CRectObList tail;
        DetachTail(target, tail, 0);
        while (!tail.IsEmpty())
            JournalAddTail(JournalRemoveHead(tail), m_detachedTail);
        LSize offset{reference.x, reference.y};
        first->OffsetWithHints(offset, &hints, nullptr, 0, &m_rootList);
        break;
    }
    case 9: {
        LSize offset{};
        answer = target->GestureSelectToEnd(hotSpot, rect, &m_selection, offset);
        if (!IsSelectionEmpty()) {
            CRectObList* first = CRectObList::AsList(m_selection.GetHead());
            m_caret.MoveToWord(first);
            UpdateSelection(HintObject);
            redrawn = true;
            first->OffsetBy(offset);
            ExtractSelection(taken, 1, 1, 0, 1, 0);
            if (taken.IsEmpty())
                return finish();
        }
        break;
    }
    case 10:
        if (local)
            local->ProcessChar(8, 1, 0);
        return finish();
    case 12: {
        // The selection kept aside, unmarked; the target's share of it selected again.
        CRectObList copy;
        m_selection.CopyChildrenTo(copy, 1);
        JournalRemoveAll(m_selection);
        for (CObject* object : *target)
            if (CRectObList* child = CRectObList::AsList(object); child && copy.Find(child))
                AddToSelection(child, 1, 0);
        std::unique_ptr<CDC> dc = local ? local->CreateClientDC() : nullptr;
        const std::int16_t regrouped =
            target->GestureRegroup(hotSpot, rect, &m_selection, dc.get(), 0);
        for (CObject* object : m_selection) {
            CRectObList* member = CRectObList::AsList(object);
            if (!member)
                continue;
            if (regrouped == -1) {
                if (POSITION at = copy.Find(member))
                    copy.RemoveAt(at);
            } else {
                member->SetSelected(FALSE);
                if (!copy.Find(member))
                    copy.AddTail(member);
            }
        }
        if (regrouped == -1)
            DeleteSelectedObjects(1);
        else
            JournalRemoveAll(m_selection);
        for (CObject* object : copy)
            if (CRectObList* member = CRectObList::AsList(object))
                AddToSelection(member, 1, 0);
        copy.RemoveAll();
        if (!m_selection.IsEmpty() && target->Find(m_selection.GetTail()))
            if (CRectObList* last = target->FindLastSelected())
                m_caret.MoveToWord(last);
        // The regrouping laid the block out itself; its answer is used up here.
        break;
    }
    case 13:
        answer = target->GestureSelectRect(hotSpot, rect, &m_selection);
        break;
    case 14:
        if (JoinSelectedObjects() == 1) {
            UpdateSelection(HintObject);
            ExtractSelection(taken, 0, 1, 0, 1, 0);
            if (taken.IsEmpty())
                return finish();
            answer = 1;
            redrawn = true;
        } else {
            UpdateSelection(HintObject);
            return finish();
        }
        break;
    default:
        break;
    }

    // The layout after a target action.
    if (!redrawn)
        UpdateSelection(HintObject);
    if (answer == 1) {
        if (!IsSelectionEmpty())
            ExtractSelection(taken, 0, 1, 0, 1, 0);
        LayoutObject(taken, GestureLayout);
        UpdateViewsWithHints(hints);
        if (code == 6 && rangeFirst) {
            target->SelectRange(rangeFirst, rangeLast ? rangeLast : rangeFirst, &m_selection, 1, 1);
            UpdateSelection(HintSelectionMarks);
        }
    } else if (answer == -1) {
        DeleteSelection(1);
    }
    // Nothing is lost: what was taken out but not laid out goes back in place, and what found
    // no place there at the end of the document.
    if (!taken.IsEmpty())
        LayoutObject(taken, GestureLayout);
    while (!taken.IsEmpty())
        JournalAddTail(JournalRemoveHead(taken), m_rootList);
    UpdateViewsWithHints(hints);
    // The object split off, where the layout put it; none when it is not in the document.
    if (out && split)
        for (CObject* object : m_rootList)
            if (CRectObList* root = CRectObList::AsList(object);
                root && (root == split || root->Find(split))) {
                *out = split;
                break;
            }
    return finish();
}
