#include "document/RootReflow.h"

#include "model/ChangedLists.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool fullRootReflow = false;
long shortWalks = 0;

// The root objects that can have changed since the last walk over root, sorted; false when
// that is not known, or a change reached below a root object's children.
bool ChangedRootObjects(CRectObList& root, std::vector<const CObject*>& changed) {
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
    if (!pending.empty())
        for (CObject* object : root)
            if (std::binary_search(pending.begin(), pending.end(), object))
                ++found;
    if (found != pending.size())
        return false;
    changed.insert(changed.end(), pending.begin(), pending.end());
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    return true;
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
    const bool known = ChangedRootObjects(root, changed);
    if (known)
        ++shortWalks;
    RootReflowResult result;
    for (CObject* object : root) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child)
            continue;
        const bool runEnd = child->TestFlags(CRectObList::FlagRunEnd) != 0;
        if (known && !runEnd && !std::binary_search(changed.begin(), changed.end(), object))
            continue;
        const std::int16_t answer = child->Reflow(nullptr, &hints, 0, 0, 0, 0);
        if (result.changed)
            continue;
        if (answer || runEnd) {
            result.changed = child;
            result.ranThrough = runEnd;
            child->ClearFlags(CRectObList::FlagRunEnd);
        }
    }
    // What the reflow itself changed is up to date.
    std::vector<ListChange> none;
    JournalChangedLists().Take(root, none);
    return result;
}
