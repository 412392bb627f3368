// The document's selection: a list of objects that are selected exactly while they are in it
// with their selected bit set, and the current text block that follows it.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <algorithm>
#include <cstring>

// Fills, shows, extends and empties the selection, and takes what is selected out of the document.
// Lassos and ranges gather objects in temporary lists that go through AddToSelection, where the
// list entry and the selected bit are two separate steps; ClearSelectionJoining undoes both and
// joins split words again. ExtractSelection moves marked content from m_rootList to a list of the
// caller, and DeleteSelectedObjects destroys what arrives there. Some calls lean on earlier ones:
// SelectBetweenPoints reads the flag left by FindStrokeEndObjects and sets the anchor that
// ExtendSelection starts from.
BOOL CVornDoc::IsSelectionEmpty() const {
    return m_selection.GetCount() == 0 ? TRUE : FALSE;
}

// Sends the hint once per selected object. The argument lives on the stack, so a view may use it
// only during the call.
void CVornDoc::UpdateSelection(LPARAM hint) {
    for (CObject* object : m_selection) {
        ViewHintArg arg(CRectObList::AsList(object));
        UpdateAllViews(nullptr, hint, &arg);
    }
}

// With mark 0 the object enters the list but its bit stays as it was; ShowSelection can set the
// bit later.
void CVornDoc::AddToSelection(CRectObList* object, std::int16_t mark, std::int16_t redraw) {
    if (!object)
        return;
    // Keeps a second entry for the same object out of the list. An object already there still gets
    // its bit and its redraw below.
    if (!m_selection.Find(object))
        JournalAddTail(object, m_selection);
    if (mark)
        object->SetSelected(TRUE);
    if (redraw) {
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintSelectionMarks, &arg);
    }
}

void CVornDoc::AddListToSelection(CRectObList& list, std::int16_t mark, std::int16_t redraw) {
    for (CObject* object : list)
        AddToSelection(CRectObList::AsList(object), mark, redraw);
}

void CVornDoc::ClearSelection(std::int16_t redraw) {
    ClearSelectionJoining(redraw, nullptr);
}

// Empties the selection, then rejoins the word pieces reported by CollectRunEnds. When joined is
// given, it receives a pair of left word and right piece for each join that succeeded, so that a
// caller can replace pointers to pieces that no longer stand alone.
void CVornDoc::ClearSelectionJoining(std::int16_t redraw,
                                     std::vector<std::pair<CRectObList*, CRectObList*>>* joined) {
    if (CRectObList* word = CRectObList::AsList(m_wordUnderCorrection);
        word && word->IsTextEmpty() == 0)
        EndWordCorrection();
    // Noted now because the list is empty by the time the final redraw is decided.
    const bool wasEmpty = IsSelectionEmpty() != FALSE;
    CRectObList words;
    CRectObList pieces;
    CRectObList parents;
    // The three lists run in parallel: the same place in each gives the left word, the right piece
    // and their holder for one join. They are gathered before the run marks are cleared.
    m_rootList.CollectRunEnds(&words, &pieces, &parents);
    for (CObject* object : m_rootList)
        if (CRectObList* child = CRectObList::AsList(object))
            child->ClearRunMarks();
    // Reads the head anew on each pass, since the entry is removed at once. An entry that is no
    // CRectObList is dropped too, so the loop always ends.
    while (POSITION position = m_selection.GetHeadPosition()) {
        CRectObList* object = CRectObList::AsList(m_selection.GetAt(position));
        JournalRemoveAt(position, m_selection);
        if (!object)
            continue;
        if (redraw) {
            ViewHintArg arg(object);
            UpdateAllViews(nullptr, HintSelectionMarks, &arg);
        }
        object->SetSelected(FALSE);
        object->SetEndMark(FALSE);
    }
    // From the last pair to the first: a piece that joins its left neighbour may itself have
    // taken in the piece after it, and that pair comes later.
    POSITION word = words.GetTailPosition();
    POSITION piece = pieces.GetTailPosition();
    POSITION parent = parents.GetTailPosition();
    while (word && piece && parent) {
        CRectObList* left = CRectObList::AsList(words.GetPrev(word));
        CRectObList* right = CRectObList::AsList(pieces.GetPrev(piece));
        CRectObList* holder = CRectObList::AsList(parents.GetPrev(parent));
        if (JoinWords(left, right, holder, 0) && joined)
            joined->emplace_back(left, right);
    }
    words.RemoveAll();
    pieces.RemoveAll();
    parents.RemoveAll();
    if (redraw && !wasEmpty)
        UpdateAllViews(nullptr, HintNothing);
}

// Makes the common parent of the selected objects current. An empty selection, an object without a
// parent or a second parent gives no current object: with parents A, A, B the third object ends
// the search with null.
void CVornDoc::SetCurrentFromSelection() {
    CRectObList* parent = nullptr;
    for (CObject* object : m_selection) {
        CRectObList* own = m_rootList.FindParent(object);
        if (!own || (parent && own != parent)) {
            parent = nullptr;
            break;
        }
        parent = own;
    }
    SetCurrentObject(parent, 0);
}

// Marks the selected runs in each root object and sets FlagTouched on the one that follows an
// object with marks. If only the first of three blocks has marked runs, only the second is
// touched.
void CVornDoc::OnSelectionChanged() {
    if (IsSelectionEmpty())
        return;
    bool previousMarked = false;
    for (CObject* object : m_rootList) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        if (previousMarked)
            child->SetFlags(CRectObList::FlagTouched);
        previousMarked = child->MarkSelectedRuns() != 0;
    }
}

// Completes a selection whose objects may be in the list without their bit. Marks are redrawn only
// for redraw equal to 1, not for other nonzero values.
void CVornDoc::ShowSelection(std::int16_t redraw) {
    if (IsSelectionEmpty())
        return;
    SetCurrentFromSelection();
    for (CObject* object : m_selection) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        child->SetSelected(TRUE);
        if (redraw == 1) {
            ViewHintArg arg(child);
            UpdateAllViews(nullptr, HintSelectionMarks, &arg);
        }
    }
    if (redraw == 1)
        UpdateAllViews(nullptr, HintNothing);
    OnSelectionChanged();
}

// Selects one object inside its parent, looking the parent up when none is given. A parent that
// does not hold the object is refused with null, before anything is changed.
CRectObList* CVornDoc::SelectObject(CRectObList* object, CRectObList* parent, std::int16_t redraw) {
    if (!object)
        return nullptr;
    if (!parent)
        parent = m_rootList.FindParent(object);
    if (!parent || !parent->Find(object))
        return nullptr;
    // The object is both ends of the range, so the range covers just this one.
    if (!m_selection.Find(object))
        parent->SelectRange(object, object, &m_selection, 0, 1);
    if (IsSelectionEmpty())
        return nullptr;
    if (redraw) {
        UpdateAllViews(nullptr, HintNothing);
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintSelectionMarks, &arg);
    }
    parent->MarkSelectedRuns();
    return object;
}

CRectObList* CVornDoc::SelectCaretObject(std::int16_t redraw) {
    if (m_caret.IsDetached() || !m_caret.GetWord())
        return nullptr;
    return SelectObject(m_caret.GetWord(), m_caret.CurBlock(), redraw);
}

// Selects the leaf hit at the point and returns it even when it was selected already; then neither
// the list nor the views are touched.
CRectObList* CVornDoc::SelectObjectAt(LPoint point, std::int16_t tolerance, std::int16_t run,
                                      std::int16_t redraw) {
    std::int32_t best = Largest32;
    CRectObList* leaf = nullptr;
    CRectObList* container = nullptr;
    m_rootList.FindContainerAt(point, tolerance, best, leaf, container);
    if (!leaf)
        return nullptr;
    // The container names the list of the first leaf reported, not always the nearest's.
    CRectObList* parent =
        container && container->Find(leaf) ? container : m_rootList.FindParent(leaf);
    if (!parent)
        return nullptr;
    if (!m_selection.Find(leaf)) {
        parent->SelectRange(leaf, leaf, &m_selection, run, 1);
        if (redraw) {
            ViewHintArg arg(leaf);
            UpdateAllViews(nullptr, HintSelectionMarks, &arg);
        }
    }
    return leaf;
}

// Adds what the lasso holds to the existing selection. The result is the head of the whole list,
// so with an earlier selection it is that one's first object, not the first one found here.
CRectObList* CVornDoc::SelectArea(CStroke* stroke, std::int16_t skip, std::int16_t lasso,
                                  CRectObList* word) {
    (void)word;
    if (skip || !lasso || !stroke)
        return nullptr;
    CRectObList found;
    CRectObList* owner = nullptr;
    std::int16_t ownerSet = 0;
    m_rootList.CollectInLasso(stroke, &found, &owner, &ownerSet);
    if (found.IsEmpty())
        return nullptr;
    AddListToSelection(found, 1, 1);
    found.RemoveAll();
    return CRectObList::AsList(m_selection.GetHead());
}

// Moves selected content into destination, whose former entries are dropped first. caret moves the
// caret off what is taken, current gives up the current block if it goes whole, empty clears the
// selection afterwards and is passed on to MergeInto, and removeEmpty disposes of root objects
// left empty.
void CVornDoc::ExtractSelection(CRectObList& destination, std::int16_t caret, std::int16_t redraw,
                                std::int16_t current, std::int16_t empty,
                                std::int16_t removeEmpty) {
    const bool wasEmpty = IsSelectionEmpty() != FALSE;
    bool previous = false;
    // The caret leaves for the document start only when it stood on what is taken out: with
    // an empty selection list (erased ink is marked by its bit alone) it stays where it is.
    if (wasEmpty)
        caret = 0;
    // Walks back from the first selected leaf to the nearest unselected word. With words A, B, C
    // and B, C selected, the caret goes to B, then to A, and previous becomes true. With A
    // selected there is no word before it, previous stays false, and the caret goes to the
    // document start at the end.
    if (caret && m_caret.HasPosition()) {
        CRectObList* first = CRectObList::AsList(m_selection.GetHead());
        CRectObList* leaf = first ? first->GetFirstLeaf() : nullptr;
        CRectObList* block = m_caret.CurBlock();
        if (!leaf || !m_caret.MoveToWord(leaf)) {
            caret = 0;
        } else {
            LPoint remembered = m_caret.GetStoredPoint();
            for (;;) {
                m_caret.MoveToWordStart();
                m_caret.RefreshStoredPoint();
                remembered = m_caret.GetStoredPoint();
                if (!m_caret.MoveToPrevWord())
                    break;
                previous = true;
                CRectObList* reached = m_caret.GetWord();
                if (!reached || !reached->IsSelected())
                    break;
                previous = false;
            }
            // The word reached lies in another block than the one the caret came from. The caret
            // is detached and keeps the start of the last selected word it passed, so it shows
            // where the content was taken out.
            if (previous && m_caret.CurBlock() != block) {
                m_caret.SetDetached(1);
                m_caret.SetStoredPoint(remembered);
            }
        }
    }
    JournalRemoveAll(destination);
    for (POSITION position = m_rootList.GetHeadPosition(); position;) {
        // GetNext moves position on, so at keeps the place of this object and the walk survives
        // its removal.
        const POSITION at = position;
        CRectObList* object = CRectObList::AsList(m_rootList.GetNext(position));
        if (!object)
            continue;
        if (object->IsSelected() && object->GetCount() == 0) {
            // Selected whole with nothing inside (an empty block in a lasso or a range): no
            // child carries it over, so it moves itself.
            JournalRemoveAt(at, m_rootList);
            JournalAddTail(object, destination);
        } else {
            object->MergeInto(&destination, &m_rootList, at, empty);
        }
        CRectObList* last =
            destination.IsEmpty() ? nullptr : CRectObList::AsList(destination.GetTail());
        // An object that went over whole is recognised by being the tail of destination itself;
        // otherwise only parts of it moved, or nothing.
        const bool movedWhole = last == object;
        if (movedWhole && object == m_currentTextBlock && current)
            SetCurrentObject(nullptr, removeEmpty);
        // A block taken whole lives on in destination, however empty.
        if (!movedWhole && removeEmpty && object->IsEmpty() == 1) {
            DisposeRootObject(object);
        }
        if (last && last->IsSelected()) {
            last->SetSelected(FALSE);
            // Of the objects taken whole, only one whose exact class name is CAbzatz stays as it
            // is. The others hand their children to a new container. The comparison is by text, so
            // renaming that class would change the branch taken.
            if (last->GetCount() > 0 &&
                std::strcmp(last->GetRuntimeClass()->m_lpszClassName, "CAbzatz") != 0) {
                CRectObList* container = CreateContainerFor(CRectObList::AsList(last->GetHead()));
                if (container) {
                    // The children leave one by one, in order, so that last is empty when it is
                    // deleted below.
                    while (last->GetCount() > 0)
                        JournalAddTail(JournalRemoveHead(*last), *container);
                    // Nothing has been added to destination since last was read, so its tail is
                    // still last and the container takes the same place.
                    JournalRemoveAt(destination.GetTailPosition(), destination);
                    JournalAddTail(container, destination);
                    // The selection and the current block must let go of last before it is
                    // deleted.
                    if (POSITION held = m_selection.Find(last))
                        JournalRemoveAt(held, m_selection);
                    if (last == m_currentTextBlock)
                        SetCurrentObject(nullptr, 0);
                    DeleteWithUndo(last);
                    container->RecalcBounds();
                    container->UpdateFrameRect(LRect{1, 1, 1, 1});
                }
            }
        }
    }
    if (empty) {
        // Clears the bit before the entry goes, so that no object stays marked after leaving the
        // list.
        while (POSITION position = m_selection.GetHeadPosition()) {
            if (CRectObList* object = CRectObList::AsList(m_selection.GetAt(position)))
                object->SetSelected(FALSE);
            JournalRemoveAt(position, m_selection);
        }
    }
    if (caret && !previous)
        m_caret.MoveToDocumentStart();
    // Seats the caret anew on its word now that the lists have changed. Detached state and point
    // are read first and put back afterwards, so that MoveToWord cannot lose the place chosen
    // above.
    if (CRectObList* word = m_caret.GetWord()) {
        const std::int16_t detached = m_caret.IsDetached();
        const LPoint point = m_caret.GetStoredPoint();
        m_caret.MoveToWord(word);
        m_caret.SetDetached(detached);
        if (detached)
            m_caret.SetStoredPoint(point);
    }
    if (redraw && !wasEmpty)
        UpdateAllViews(nullptr, HintNothing);
}

// Takes the object out of every place here that may point to it, the current block, the root list
// and the selection, and deletes it last.
void CVornDoc::DisposeRootObject(CRectObList* object) {
    if (object == m_currentTextBlock)
        SetCurrentObject(nullptr, 0);
    if (POSITION at = m_rootList.Find(object))
        JournalRemoveAt(at, m_rootList);
    if (POSITION held = m_selection.Find(object))
        JournalRemoveAt(held, m_selection);
    DeleteWithUndo(object);
}

void CVornDoc::DeleteSelectedObjects(std::int16_t run) {
    // Must come before the extraction, which empties the selection and would leave no objects to
    // send hints for.
    UpdateSelection(HintObject);
    CRectObList taken;
    ExtractSelection(taken, 1, run, 1, 1, 1);
    while (!taken.IsEmpty()) {
        CObject* object = JournalRemoveHead(taken);
        if (object == m_currentTextBlock)
            SetCurrentObject(nullptr, 0);
        DeleteWithUndo(object);
    }
}

// Tries the tolerance as given and then negated, so 5 is followed by -5, while 0 is tried once. A
// leaf without content does not count as a hit and leads on to the second try.
CRectObList* CVornDoc::FindContentAt(LPoint point, std::int16_t tolerance) {
    for (const std::int16_t tried : {tolerance, static_cast<std::int16_t>(-tolerance)}) {
        std::int32_t best = Largest32;
        CRectObList* leaf = nullptr;
        CRectObList* container = nullptr;
        m_rootList.FindContainerAt(point, tried, best, leaf, container);
        if (leaf && leaf->HasContent())
            return leaf;
        if (tried == 0)
            break;
    }
    return nullptr;
}

// Sets list entries and bits but draws nothing; a caller that wants the marks on screen follows
// with ShowSelection.
void CVornDoc::AddRangeToSelection(CRectObList* first, CRectObList* last) {
    CRectObList range;
    std::int16_t walkState = 0;
    CRectObList* owner = nullptr;
    std::int16_t ownerSet = 0;
    m_rootList.CollectRange(first, last, walkState, &range, &owner, &ownerSet);
    AddListToSelection(range, 1, 0);
    range.RemoveAll();
}

CRectObList* CVornDoc::SelectBetweenPoints(LPoint first, std::int16_t firstTolerance, LPoint last,
                                           std::int16_t lastTolerance) {
    CRectObList* from = FindContentAt(first, firstTolerance);
    CRectObList* to = FindContentAt(last, lastTolerance);
    // Stored before a missing end is replaced below. If only the second point hit something, the
    // anchor is null and ExtendSelection does nothing.
    m_selectionAnchor = from;
    if (to && m_strokeEndsOnSelection)
        to->SetEndMark(TRUE);
    if (!from && !to)
        return nullptr;
    // With one end missing, the range is the end that was found: a range open at one side
    // would run to the end of the document.
    if (!from)
        from = to;
    if (!to)
        to = from;
    AddRangeToSelection(from, to);
    return IsSelectionEmpty() ? nullptr : CRectObList::AsList(m_selection.GetHead());
}

void CVornDoc::CollectObjectsOnStroke(CRectObList& destination, const CStroke& stroke,
                                      std::int16_t takeSelected, std::int16_t takeUnselected) {
    JournalRemoveAll(destination);
    CRectObList* lastTaken = nullptr;
    for (const POINT& offset : stroke.GetOffsets()) {
        if (CStroke::IsGapMark(offset))
            continue;
        std::int32_t best = Largest32;
        CRectObList* leaf = nullptr;
        CRectObList* container = nullptr;
        m_rootList.FindContainerAt(stroke.OffsetToPoint(offset), 0, best, leaf, container);
        // Compares only with the leaf taken last, so points over A, A, B, A give A, B, A when all
        // of them qualify.
        if (!leaf || leaf == lastTaken)
            continue;
        const bool selected = leaf->IsSelected() != FALSE;
        if ((selected && takeSelected) || (!selected && takeUnselected)) {
            JournalAddTail(leaf, destination);
            lastTaken = leaf;
        }
    }
}

// Looks for content from the start of the ink stroke forwards and from its end backwards, skipping
// gap marks. Both results are null when no point hits content.
void CVornDoc::FindStrokeEndObjects(CRectObList*& first, CRectObList*& last,
                                    std::int16_t invalidate) {
    if (invalidate)
        InvalidateStroke(m_inkStroke);
    m_strokeEndsOnSelection = 0;
    first = nullptr;
    last = nullptr;
    const std::span<const POINT> offsets = m_inkStroke.GetOffsets();
    const auto hitAt = [&](std::size_t index) -> CRectObList* {
        if (CStroke::IsGapMark(offsets[index]))
            return nullptr;
        return FindContentAt(m_inkStroke.OffsetToPoint(offsets[index]), 0);
    };
    for (std::size_t index = 0; index < offsets.size() && !first; ++index)
        first = hitAt(index);
    // The decrement inside the test makes the body run from size - 1 down to 0 without the
    // unsigned index passing below zero; an empty stroke skips the loop.
    for (std::size_t index = offsets.size(); index-- > 0;) {
        last = hitAt(index);
        if (!last)
            continue;
        // Set only if the stroke ran on after its last hit and that hit is the selection's tail.
        // With 10 offsets, a hit at index 7 can set it, a hit at 9 cannot.
        if (index + 1 != offsets.size() && !IsSelectionEmpty() && last == m_selection.GetTail())
            m_strokeEndsOnSelection = 1;
        break;
    }
}

// Selects anew from the stored anchor to object. Without an anchor the old selection stays
// untouched.
void CVornDoc::ExtendSelection(CRectObList* object) {
    CRectObList* anchor = CRectObList::AsList(m_selectionAnchor);
    if (!anchor || !object)
        return;
    std::vector<std::pair<CRectObList*, CRectObList*>> joined;
    ClearSelectionJoining(1, &joined);
    // A piece joined back lives on in the word that took it.
    const auto survivor = [&joined](CRectObList* end) {
        for (auto pair = joined.rbegin(); pair != joined.rend(); ++pair)
            if (pair->second == end)
                end = pair->first;
        return end;
    };
    anchor = survivor(anchor);
    object = survivor(object);
    m_selectionAnchor = anchor;
    AddRangeToSelection(anchor, object);
    ShowSelection(1);
}

// Moves the caret first, because its block is the fallback when neither the given object nor the
// hit test yields a block with content. A detached caret then leaves no current object.
void CVornDoc::SetCaretAt(LPoint point, std::int16_t tolerance, CRectObList* object) {
    m_caret.MoveToPoint(point, 1);
    CRectObList* block = object;
    if (!block) {
        for (const std::int16_t tried : {tolerance, static_cast<std::int16_t>(-tolerance)}) {
            std::int32_t best = Largest32;
            CRectObList* leaf = nullptr;
            m_rootList.FindContainerAt(point, tried, best, leaf, block);
            if (block || tried == 0)
                break;
        }
    }
    if (!block || !block->HasContent())
        block = m_caret.IsDetached() ? nullptr : m_caret.CurBlock();
    SetCurrentObject(block, 0);
}

// Returns a pen that belongs to the document, or null if it cannot be created; the caller must not
// delete it.
CPen* CVornDoc::GetInkPen(const CCoordMapper& mapper) {
    // A width of 3 is 30 logical units before mapping. The lower bound of 1 applies when the
    // mapper shrinks a thin pen to 0.
    const std::int16_t width =
        std::max<std::int16_t>(1, mapper.LogToDevLength(std::int32_t{m_penWidth} * 10));
    if (!m_inkPen.CreatePen(PS_SOLID, width, m_penColor))
        return nullptr;
    return &m_inkPen;
}

// Builds small rectangles along the stroke instead of one around it all, so the hints cover little
// more than the ink.
void CVornDoc::InvalidateStroke(const CStroke& stroke) {
    // The margin of the stroke being written, as a cluster of it would answer.
    const std::int16_t margin = static_cast<std::int16_t>(m_inkStroke.GetPenWidth() / 2 + 1);
    const std::span<const POINT> offsets = stroke.GetOffsets();
    CObList hints;
    const auto spanned = [&](std::size_t a, std::size_t b) {
        const LPoint p = stroke.OffsetToPoint(offsets[a]);
        const LPoint q = stroke.OffsetToPoint(offsets[b]);
        hints.AddTail(new RectHint(
            LRect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)},
            margin));
    };
    // Runs of points between gap marks: one hint per segment, one for a point alone.
    std::size_t runStart = 0;
    // Runs one step past the last offset so that the final run is closed like one ended by a gap
    // mark. For three points, a gap and one point, index 3 yields segments 0-1 and 1-2, and index
    // 5 yields the lone point 4. Two gaps in a row yield nothing.
    for (std::size_t index = 0; index <= offsets.size(); ++index) {
        if (index < offsets.size() && !CStroke::IsGapMark(offsets[index]))
            continue;
        if (index == runStart + 1)
            spanned(runStart, runStart);
        for (std::size_t segment = runStart; segment + 1 < index; ++segment)
            spanned(segment, segment + 1);
        runStart = index + 1;
    }
    UpdateViewsWithHints(hints);
}
