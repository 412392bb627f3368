#include "model/ExtentIndex.h"

#include "model/RectObList.h"

#include <algorithm>
#include <limits>
#include <memory>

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
    Entry next{nullptr, nullptr, Highest, Highest, false, false, 0, 0};
    const std::size_t from = m_valid;
    if (m_valid > 0) {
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
                m_shared = true;
                m_entries.clear();
                m_slots.clear();
                m_valid = 0;
                m_boundsSides.Clear();
                return;
            }
            next.object->m_extentIndex = m_id;
            next.object->m_extentSlot = static_cast<std::uint32_t>(m_entries.size());
            Take(next, *next.object);
        }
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

void ExtentIndex::Touched(const CRectObList& child) {
    if (restoring > 0)
        return;
    if (ExtentIndex* index = Find(child.m_extentIndex)) {
        const std::size_t slot = child.m_extentSlot;
        if (slot < index->m_valid && index->m_entries[slot].object == &child)
            index->m_valid = slot;
    }
}

ExtentIndex::Edit::Edit(const CRectObList& list, std::size_t slot)
    : m_list(list), m_index(list.m_extents.get()), m_before(list.GetChangeCount()), m_slot(slot) {}

ExtentIndex::Edit::~Edit() {
    if (!m_index)
        return;
    if (m_index->m_changes != m_before)
        m_index->m_valid = 0;
    else
        m_index->m_valid = std::min(m_index->m_valid, m_slot);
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
