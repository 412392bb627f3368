#include "document/RootReflow.h"

#include "model/ChangedLists.h"
#include "model/ExtentIndex.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool fullRootReflow = false;
long shortWalks = 0;

// The root objects that can have changed since the last walk over root, sorted; false when
// that is not known, or a change reached below a root object's children. index: root's, when
// it has one.
bool ChangedRootObjects(CRectObList& root, const ExtentIndex* index,
                        std::vector<const CObject*>& changed) {
    static auto& changes = *new std::vector<ListChange>; // kept for its capacity
    changed.clear();
    const bool known = JournalChangedLists().Take(root, changes);
    if (!known || fullRootReflow)
        return false;
    // For each object the root list took or gave up, and for each other changed list, the
    // last change: (object, index), sorted by object and then by index.
    using Event = std::pair<const CObject*, std::size_t>;
    std::vector<Event> rootEvents;
    std::vector<Event> lists;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].list == &root)
            rootEvents.emplace_back(changes[i].object, i);
        else
            lists.emplace_back(changes[i].list, i);
    }
    std::sort(rootEvents.begin(), rootEvents.end());
    std::sort(lists.begin(), lists.end());
    for (const Event& event : rootEvents)
        changed.push_back(event.first);
    // A list that went in or out of the root list after its last change counts as one of those
    // objects; any other must be in the root list, else it may be a word in a block.
    std::vector<const CObject*> pending;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (i + 1 < lists.size() && lists[i + 1].first == lists[i].first)
            continue; // the last change of this list comes later
        const auto after = std::lower_bound(rootEvents.begin(), rootEvents.end(),
                                            Event{lists[i].first, lists[i].second});
        if (after != rootEvents.end() && after->first == lists[i].first)
            continue;
        pending.push_back(lists[i].first);
    }
    std::size_t found = 0;
    if (index) {
        for (const CObject* object : pending)
            if (index->SlotAt(object) != ExtentIndex::NoSlot)
                ++found;
    } else if (!pending.empty()) {
        for (CObject* object : root)
            if (std::binary_search(pending.begin(), pending.end(), object))
                ++found;
    }
    if (found != pending.size())
        return false;
    changed.insert(changed.end(), pending.begin(), pending.end());
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return true;
}

// Asks child to reflow as the walk over root does; records the first that changed or ended a
// run in result. changed: the objects asked even without a run-end mark (all when null).
void ReflowOne(CRectObList& child, const std::vector<const CObject*>* changed, CObList& hints,
               RootReflowResult& result) {
    const bool runEnd = child.TestFlags(CRectObList::FlagRunEnd) != 0;
    if (changed && !runEnd && !std::binary_search(changed->begin(), changed->end(), &child))
        return;
    const std::int16_t answer = child.Reflow(nullptr, &hints, 0, 0, 0, 0);
    if (result.changed)
        return;
    if (answer || runEnd) {
        result.changed = &child;
        result.ranThrough = runEnd;
        child.ClearFlags(CRectObList::FlagRunEnd);
    }
}

// The walk over root from position on.
void ReflowFrom(CRectObList& root, POSITION position, const std::vector<const CObject*>* changed,
                CObList& hints, RootReflowResult& result) {
    while (position)
        if (CRectObList* child = CRectObList::AsList(root.GetNext(position)))
            ReflowOne(*child, changed, hints, result);
}

// The same walk over the objects that have changed or carry a run-end mark alone, in root's
// order, found from root's index; none of the others would be asked.
void ReflowListed(CRectObList& root, const ExtentIndex& index,
                  const std::vector<const CObject*>& changed, CObList& hints,
                  RootReflowResult& result) {
    static auto& slots = *new std::vector<std::size_t>;
    static auto& asked = *new std::vector<ExtentIndex::Entry>;
    slots.clear();
    for (const CObject* object : changed)
        if (const std::size_t slot = index.SlotAt(object); slot != ExtentIndex::NoSlot)
            slots.push_back(slot);
    for (CRectObList* object : CRectObList::RunEndObjects())
        if (const std::size_t slot = index.SlotOf(*object); slot != ExtentIndex::NoSlot)
            slots.push_back(slot);
    std::sort(slots.begin(), slots.end());
    slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
    // Taken before any object reflows: a reflow tells the index that the object changed.
    asked.clear();
    for (std::size_t slot : slots)
        asked.push_back(index[slot]);
    const unsigned long long marksMade = CRectObList::RunEndMarksMade();
    for (const ExtentIndex::Entry& entry : asked) {
        ReflowOne(*entry.object, &changed, hints, result);
        // A reflow marks nothing outside its own object; should a root object take a mark
        // all the same, the rest of the walk goes over every object.
        if (CRectObList::RunEndMarksMade() != marksMade) {
            POSITION next = entry.position;
            root.GetNext(next);
            ReflowFrom(root, next, &changed, hints, result);
            return;
        }
    }
}

} // namespace

void SetFullRootReflow(bool full) {
    fullRootReflow = full;
}

long ShortRootReflows() {
    return shortWalks;
}

RootReflowResult ReflowRootObjects(CRectObList& root, CObList& hints) {
    static auto& changed = *new std::vector<const CObject*>;
    const ExtentIndex* index = ExtentIndex::For(root);
    const bool known = ChangedRootObjects(root, index, changed);
    if (known)
        ++shortWalks;
    RootReflowResult result;
    if (!known)
        ReflowFrom(root, root.GetHeadPosition(), nullptr, hints, result);
    else if (!index)
        ReflowFrom(root, root.GetHeadPosition(), &changed, hints, result);
    else
        ReflowListed(root, *index, changed, hints, result);
    // What the reflow itself changed is up to date.
    std::vector<ListChange> none;
    JournalChangedLists().Take(root, none);
    return result;
}
