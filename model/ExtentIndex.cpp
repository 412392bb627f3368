/*
 * Keeps an array of entries beside a long child list, in list order, with running extremes of the
 * children's rectangles. Slots below m_valid are exact; a reported change lowers m_valid through
 * Touched or an Edit, and the next For rebuilds from there. Frames are a second layer over the
 * same entries with its own limit, m_frameValid, brought up to date by ForFrames. Children carry
 * the id and slot of their index, which SlotOf confirms against the entry.
 */
#include "model/ExtentIndex.h"

#include "model/Abzatz.h"
#include "model/Diagram.h"
#include "model/Logos.h"
#include "model/RectObList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// Below this many children a plain walk costs less than keeping an index.
constexpr int LongList = 32;

ExtentIndex::Mode mode = ExtentIndex::Mode::Long;
std::uint32_t lastId = 0;

// The indexes alive; a child names its index by id, so that a child that outlives its list's
// index never reaches a destroyed one.
std::vector<ExtentIndex*>& Live() {
    static auto* live = new std::vector<ExtentIndex*>; // never destroyed: lists die at exit too
    return *live;
}

// entry takes child and what the entry before it reached.
void Take(ExtentIndex::Entry& entry, const CRectObList& child) {
    const LRect& frame = child.GetFrameRect();
    const LRect& bounds = child.GetBoundsRect();
    // The reach and span are running maxima: bottoms of 100, 80 and 120 give 100, 100 and 120. The
    // left and right sides below are the child's own.
    entry.reachUpTo = std::max({entry.reachUpTo, frame.bottom, bounds.bottom});
    entry.spanUpTo = std::max({entry.spanUpTo, frame.top, frame.bottom, bounds.top, bounds.bottom});
    entry.emptyBoundsUpTo = entry.emptyBoundsUpTo || bounds.IsRectEmpty();
    entry.flatFrameUpTo = entry.flatFrameUpTo || frame.Height() == 0;
    LRect sides;
    child.GetBoundsCopy(sides);
    entry.boundsLeft = sides.left;
    entry.boundsRight = sides.right;
}

} // namespace

const ExtentIndex* ExtentIndex::For(const CRectObList& list) {
    if (mode == Mode::Off || (mode == Mode::Long && list.GetCount() < LongList))
        return nullptr;
    if (!list.m_extents)
        list.m_extents = std::make_unique<ExtentIndex>(list);
    list.m_extents->Refresh();
    return list.m_extents->m_shared ? nullptr : list.m_extents.get();
}

ExtentIndex::ExtentIndex(const CRectObList& list)
    : m_list(list), m_id(++lastId == 0 ? ++lastId : lastId), m_changes(list.GetChangeCount()) {
    Live().push_back(this);
}

ExtentIndex::~ExtentIndex() {
    auto& live = Live();
    live.erase(std::find(live.begin(), live.end(), this));
}

std::size_t ExtentIndex::SlotOf(const CRectObList& child) const {
    const std::size_t slot = child.m_extentSlot;
    // The slot stored in the child may be stale, so the id, the limit and the entry must agree;
    // the limit is tested before the entry is read.
    if (child.m_extentIndex == m_id && slot < m_valid && m_entries[slot].object == &child)
        return slot;
    return NoSlot;
}

ExtentIndex* ExtentIndex::Find(std::uint32_t id) {
    for (ExtentIndex* index : Live())
        if (index->m_id == id)
            return index;
    return nullptr;
}

bool ExtentIndex::ListedElsewhere(const CRectObList& child) const {
    if (child.m_extentIndex == 0 || child.m_extentIndex == m_id)
        return false;
    const ExtentIndex* other = Find(child.m_extentIndex);
    return other && other->SlotOf(child) != NoSlot;
}

POSITION ExtentIndex::PositionOf(const CObject* child) const {
    // Looks up the address without reading the child. m_slots may hold slots past m_valid until
    // the next Refresh, hence the limit.
    const auto found = m_slots.find(child);
    return found != m_slots.end() && found->second < m_valid ? m_entries[found->second].position
                                                             : nullptr;
}

void ExtentIndex::Refresh() {
    m_shared = false;
    if (m_list.GetChangeCount() != m_changes) {
        // A change that no wrapper told of: nothing listed is known.
        m_valid = 0;
        m_changes = m_list.GetChangeCount();
    }
    m_frameValid = std::min(m_frameValid, m_valid);
    if (m_valid == m_entries.size() && m_valid == static_cast<std::size_t>(m_list.GetCount()))
        return;
    if (m_valid == 0)
        m_slots.clear();
    for (std::size_t slot = m_valid; slot < m_entries.size(); ++slot)
        if (m_entries[slot].object) // only the address: the object may be gone
            m_slots.erase(m_entries[slot].object);
    m_entries.resize(m_valid);
    POSITION at = m_list.GetHeadPosition();
    constexpr std::int32_t Highest = std::numeric_limits<std::int32_t>::min();
    Entry next{nullptr, nullptr, Highest, Highest, false, false};
    const std::size_t from = m_valid;
    if (m_valid > 0) {
        // Resumes from the last exact entry: with m_valid at 5, entry 4 lends its running values
        // and its position is stepped past, so slot 5 comes next.
        next = m_entries.back();
        at = next.position;
        m_list.GetNext(at);
    }
    while (at) {
        next.position = at;
        next.object = CRectObList::AsList(m_list.GetNext(at));
        if (next.object) {
            // A child in another indexed list too, whose index hears of its changes, or twice
            // in this one.
            if (ListedElsewhere(*next.object) ||
                !m_slots.emplace(next.object, m_entries.size()).second) {
                // Dropping the slots also voids the ids already written into children, as SlotOf
                // finds no slot below m_valid.
                m_shared = true;
                m_entries.clear();
                m_slots.clear();
                m_valid = 0;
                m_frameValid = 0;
                m_volatile.clear();
                m_boundsSides.Clear();
                return;
            }
            // Written after the check above, since it would overwrite the id by which another
            // index hears of this child.
            next.object->m_extentIndex = m_id;
            next.object->m_extentSlot = static_cast<std::uint32_t>(m_entries.size());
            Take(next, *next.object);
        }
        // A child that is no CRectObList still takes an entry, with a null object and the running
        // values so far, so that slots keep step with the list.
        m_entries.push_back(next);
    }
    m_valid = m_entries.size();
    m_boundsSides.Update(from, m_valid,
                         [&](std::size_t slot, std::int32_t& left, std::int32_t& right) {
                             const Entry& entry = m_entries[slot];
                             left = entry.boundsLeft;
                             right = entry.boundsRight;
                             return entry.object != nullptr;
                         });
}

void ExtentIndex::Touched(const CRectObList& child, bool evenWhileRestoring) {
    if (restoring > 0 && !evenWhileRestoring)
        return;
    if (ExtentIndex* index = Find(child.m_extentIndex)) {
        const std::size_t slot = child.m_extentSlot;
        // Later entries build on this one's running values, so they go with it.
        if (slot < index->m_valid && index->m_entries[slot].object == &child)
            index->m_valid = slot;
    }
}

// Brackets one change of the list, which must happen between construction and destruction, with
// the index alive throughout. slot is the first one the change affects.
ExtentIndex::Edit::Edit(const CRectObList& list, std::size_t slot)
    : m_list(list), m_index(list.m_extents.get()), m_before(list.GetChangeCount()), m_slot(slot) {}

ExtentIndex::Edit::~Edit() {
    if (!m_index)
        return;
    // The index was already out of step before this change, so none of its slots can be kept.
    if (m_index->m_changes != m_before)
        m_index->m_valid = 0;
    else
        m_index->m_valid = std::min(m_index->m_valid, m_slot);
    // Accepts the new count, or Refresh would take this change for an unreported one and start
    // over.
    m_index->m_changes = m_list.GetChangeCount();
}

std::size_t ExtentIndex::EditSlotAt(const CRectObList& list, POSITION position, bool after) {
    const ExtentIndex* index = list.m_extents.get();
    if (!index || !position)
        return 0;
    const CRectObList* child = CRectObList::AsList(list.GetAt(position));
    if (!child)
        return 0;
    const std::size_t slot = index->SlotOf(*child);
    if (slot == NoSlot) // not among the exact slots: the change lies after them
        return index->m_valid;
    // The entry records another place in the list, so its slot does not tell where this change
    // falls.
    if (index->m_entries[slot].position != position)
        return 0;
    return after ? slot + 1 : slot;
}

void ExtentIndex::SetMode(Mode newMode) {
    mode = newMode;
}

ExtentIndex::Mode ExtentIndex::GetMode() {
    return mode;
}

// --- Looking children up by address ----------------------------------------------------------

std::size_t ExtentIndex::SlotAt(const CObject* child) const {
    const auto found = m_slots.find(child);
    return found != m_slots.end() && found->second < m_valid ? found->second : NoSlot;
}

// --- The frame cache ---------------------------------------------------------------------------

const ExtentIndex* ExtentIndex::ForFrames(const CRectObList& list) {
    if (!For(list))
        return nullptr;
    list.m_extents->RefreshFrames();
    return list.m_extents.get();
}

std::size_t ExtentIndex::FirstFrameReaching(std::int32_t y) const {
    // The search needs frameReachUpTo not to fall from slot to slot, which TakeFrame ensures:
    // reaches of 100, 100, 250 and 300 with y = 200 give slot 2. A volatile entry adds nothing to
    // the reach; m_volatile lists it instead. With no match the answer is m_frameValid.
    const auto first =
        std::partition_point(m_entries.begin(), m_entries.begin() + m_frameValid,
                             [y](const Entry& entry) { return entry.frameReachUpTo < y; });
    return static_cast<std::size_t>(first - m_entries.begin());
}

void ExtentIndex::FrameTouched(const CRectObList& child) {
    if (ExtentIndex* index = Find(child.m_extentIndex)) {
        const std::size_t slot = child.m_extentSlot;
        if (slot < index->m_frameValid && index->m_entries[slot].object == &child)
            index->m_frameValid = slot;
    }
}

void ExtentIndex::LinkTouched(const CRectObList& child, bool evenWhileRestoring) {
    if (restoring > 0 && !evenWhileRestoring)
        return;
    // The child here is the first or last child of a listed block, whose frame depends on it, so
    // the block's slot is given up, not the child's own.
    if (ExtentIndex* index = Find(child.m_frameLink)) {
        const std::size_t slot = child.m_frameLinkSlot;
        if (slot < index->m_frameValid &&
            (index->m_entries[slot].head == &child || index->m_entries[slot].tail == &child))
            index->m_frameValid = slot;
    }
}

void ExtentIndex::RefreshFrames() {
    static_assert(std::has_unique_object_representations_v<PageMetricsValues>);
    // A byte comparison is enough because the type has no padding, as asserted above. New metrics
    // void the frames of the whole list.
    if (std::memcmp(&m_metrics, &PageMetrics, sizeof m_metrics) != 0) {
        m_metrics = PageMetrics;
        m_frameValid = 0;
    }
    // Slots were added in rising order, so trimming the end is enough: {3, 9, 20} with a limit of
    // 9 leaves {3}.
    while (!m_volatile.empty() && m_volatile.back() >= m_frameValid)
        m_volatile.pop_back();
    // m_frameValid itself counts, so that LinkedElsewhere sees the entries taken so far in this
    // pass.
    for (; m_frameValid < m_entries.size(); ++m_frameValid)
        TakeFrame(m_frameValid);
}

bool ExtentIndex::LinkedElsewhere(const CRectObList& child, std::size_t slot) const {
    const ExtentIndex* other = child.m_frameLink == m_id ? this : Find(child.m_frameLink);
    if (!other)
        return false;
    const std::size_t at = child.m_frameLinkSlot;
    if (other == this && at == slot)
        return false;
    return at < other->m_frameValid &&
           (other->m_entries[at].head == &child || other->m_entries[at].tail == &child);
}

bool ExtentIndex::FrameIsSteady(const CRectObList& object, std::size_t slot) const {
    // Classes are compared exactly, so a derived class, which might compute its frame otherwise,
    // counts as unsteady.
    const CRuntimeClass* kind = object.GetRuntimeClass();
    if (kind == RUNTIME_CLASS(CRectObList))
        return true; // the frame is the bounds
    if (kind == RUNTIME_CLASS(CDiagram))
        return !static_cast<const CDiagram&>(object).FrameFromChildren();
    if (kind != RUNTIME_CLASS(CAbzatz))
        return false;
    if (object.GetCount() == 0)
        return true; // the frame as it is
    // A block's top and bottom come from its head's and tail's lines; a word without a line
    // would be given one on the way.
    for (const CObject* end : {object.GetHead(), object.GetTail()}) {
        // A child holds one frame link, so an end still claimed by another entry cannot report to
        // this one too, and the block becomes volatile.
        const CRectObList* child = CRectObList::AsList(end);
        if (!child || child->GetRuntimeClass() != RUNTIME_CLASS(CLogos) ||
            static_cast<const CLogos*>(child)->GetStoredLine() == CRectObList::NoLine ||
            LinkedElsewhere(*child, slot))
            return false;
    }
    return true;
}

void ExtentIndex::TakeFrame(std::size_t slot) {
    Entry& entry = m_entries[slot];
    std::int32_t reach =
        slot > 0 ? m_entries[slot - 1].frameReachUpTo : std::numeric_limits<std::int32_t>::min();
    entry.head = entry.tail = nullptr;
    entry.frameVolatile = false;
    if (CRectObList* object = entry.object) {
        if (!FrameIsSteady(*object, slot)) {
            // The frame, span and page values are left unfilled, and the reach passes on
            // unchanged.
            entry.frameVolatile = true;
            m_volatile.push_back(slot);
        } else {
            object->CalcFrameRect(entry.frame);
            object->FrameSpan(entry.spanLeft, entry.spanRight);
            entry.topPage = object->GetPageStart(entry.frame.top);
            entry.bottomPage = object->BottomPageStartOf(entry.frame);
            reach = std::max(reach, entry.frame.bottom);
            if (object->GetRuntimeClass() == RUNTIME_CLASS(CAbzatz) && object->GetCount() > 0) {
                CRectObList* head = CRectObList::AsList(std::as_const(*object).GetHead());
                CRectObList* tail = CRectObList::AsList(std::as_const(*object).GetTail());
                for (CRectObList* end : {head, tail}) {
                    // Lets a change to either end find this entry through LinkTouched; a single
                    // child is both ends and gets the same link twice.
                    end->m_frameLink = m_id;
                    end->m_frameLinkSlot = static_cast<std::uint32_t>(slot);
                }
                entry.head = head;
                entry.tail = tail;
            }
        }
    }
    entry.frameReachUpTo = reach;
}
