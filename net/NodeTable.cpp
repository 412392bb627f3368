/*
 * Keeps the participants in parallel arrays indexed by id minus 2, a nonzero id marking a taken
 * slot. SetRequest raises a flag, and NextHolder turns the flags into the next pen holder and
 * remembers who gave the pen back. Removal clears a slot for reuse, while the holder and last
 * releaser live outside the slots and need their own care.
 */
#include "net/NodeTable.h"

void NodeTable::Init() {
    m_ids.fill(0);
    m_requests.fill(0);
    m_ownerRequest = 0;
    m_requesters.fill(nullptr);
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        m_stationNames[slot].Empty();
        m_userNames[slot].Empty();
    }
    m_lastReleaser = {};
    m_holder = {};
    m_routes.fill(nullptr);
    m_holderUnasked = false;
}

// The owner's request, the last releaser and the holder stay as they are; Init resets those too.
void NodeTable::FreeAll() {
    for (std::size_t slot = 0; slot < kSlots; ++slot)
        if (m_ids[slot])
            RemoveSlot(m_ids[slot]);
}

BYTE NodeTable::Allocate(const CString& name) {
    // Ids are reused: with slot 0 taken and id 3 removed, the next station gets 3 again. The
    // request, requester and route are not set here, as RemoveSlot or Init has cleared them.
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        if (m_ids[slot])
            continue;
        m_ids[slot] = static_cast<BYTE>(kFirstId + slot);
        m_stationNames[slot] = name;
        m_userNames[slot].Empty();
        return m_ids[slot];
    }
    return 0;
}

bool NodeTable::IsValid(BYTE id) const {
    // The range test must come first: for id 0 or 1 SlotOf would wrap to a huge index.
    return id >= kFirstId && id <= kLastId && m_ids[SlotOf(id)] == id;
}

int NodeTable::SetUserName(BYTE id, const CString& name) {
    if (!IsValid(id))
        return 0;
    m_userNames[SlotOf(id)] = name;
    return 1;
}

int NodeTable::RemoveSlot(BYTE id) {
    if (!IsValid(id))
        return 0;
    const std::size_t slot = SlotOf(id);
    m_ids[slot] = 0;
    m_requests[slot] = 0;
    m_requesters[slot] = nullptr;
    m_routes[slot] = nullptr;
    m_stationNames[slot].Empty();
    m_userNames[slot].Empty();
    return 1;
}

int NodeTable::Remove(BYTE id) {
    if (!RemoveSlot(id))
        return 0;
    // The slot is already cleared, so FirstWaiting cannot name the participant that leaves.
    if (m_lastReleaser.id == id) {
        const Entry waiting = FirstWaiting();
        m_lastReleaser = waiting.id ? waiting : Entry{id, nullptr};
    }
    return 1;
}

int NodeTable::SetRequest(BYTE id, CTalk* talk) {
    if (id == kOwnerId) {
        m_ownerRequest = 1;
        return 1;
    }
    if (!IsValid(id))
        return 0;
    m_requesters[SlotOf(id)] = talk;
    m_requests[SlotOf(id)] = 1;
    return 1;
}

bool NodeTable::IsWaiting(BYTE id) const {
    return IsValid(id) && m_requests[SlotOf(id)] != 0;
}

CString NodeTable::GetStationName(BYTE id) const {
    return IsValid(id) ? m_stationNames[SlotOf(id)] : CString();
}

CString NodeTable::GetUserName(BYTE id) const {
    return IsValid(id) ? m_userNames[SlotOf(id)] : CString();
}

void NodeTable::SetRoute(BYTE id, CTalk* talk) {
    if (IsValid(id))
        m_routes[SlotOf(id)] = talk;
}

CTalk* NodeTable::GetRoute(BYTE id) const {
    return IsValid(id) ? m_routes[SlotOf(id)] : nullptr;
}

int NodeTable::Count() const {
    int count = 0;
    for (const BYTE id : m_ids)
        count += id ? 1 : 0;
    return count;
}

NodeTable::Entry NodeTable::FirstWaiting() const {
    for (std::size_t slot = 0; slot < kSlots; ++slot)
        if (m_ids[slot] && m_requests[slot])
            return {m_ids[slot], m_requesters[slot]};
    return {};
}

NodeTable::Entry NodeTable::NextHolder(BYTE releasing, bool keepPrevious) {
    // Copied before m_lastReleaser is overwritten: the fallback is the releaser before this one.
    Entry answer = keepPrevious ? m_lastReleaser : Entry{};
    bool unasked = true;
    if (releasing == kOwnerId) {
        m_lastReleaser = {kOwnerId, nullptr};
    } else if (IsValid(releasing)) {
        m_lastReleaser = {releasing, m_requesters[SlotOf(releasing)]};
        // Without this the releaser would still count as waiting and could be found first again.
        m_requests[SlotOf(releasing)] = 0;
    } else {
        m_lastReleaser = {releasing, nullptr};
    }
    // A participant's flag stays set while it holds the pen and falls when it releases, whereas
    // the owner's falls at the grant. If 3 and 5 wait and 2 releases, 3 gets the pen; when 3
    // releases, 5 does.
    if (const Entry waiting = FirstWaiting(); waiting.id) {
        answer = waiting;
        unasked = false;
    } else if (m_ownerRequest) {
        m_ownerRequest = 0;
        answer = {kOwnerId, nullptr};
        unasked = false;
    }
    // Never back to the station that gives it back; and a previous releaser that has left can
    // no longer be reached.
    if (answer.id == releasing || (answer.id != kOwnerId && !answer.talk))
        answer = {};
    m_holder = answer;
    m_holderUnasked = answer.id != 0 && unasked;
    return answer;
}

int NodeTable::RemoveRoutedThrough(const CTalk* talk) {
    if (!talk)
        return 0;
    int removed = 0;
    for (std::size_t slot = 0; slot < kSlots; ++slot)
        if (m_ids[slot] && m_routes[slot] == talk)
            removed += Remove(m_ids[slot]);
    // A station's requests may come by another talk than its route, so requesters are cleared on
    // their own. The last releaser follows the loop because Remove may have just copied a
    // requester into it.
    for (CTalk*& requester : m_requesters)
        if (requester == talk)
            requester = nullptr;
    if (m_lastReleaser.talk == talk)
        m_lastReleaser.talk = nullptr;
    if (m_holder.talk == talk)
        m_holder.talk = nullptr;
    return removed;
}
