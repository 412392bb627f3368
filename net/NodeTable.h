// The owner's table of the stations that share its document: the connection id handed to each
// (slot + 2, ids 2 to 21), their names, the route by which each is reached, who waits for the
// pen, who gave it back last and who holds it. Only the owner's network part fills one. Talks
// are not owned; whoever deletes a talk first clears it here (RemoveRoutedThrough).
#pragma once

#include "platform/String.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstddef>

class CTalk;

class NodeTable {
public:
    static constexpr std::size_t kSlots = 20;
    static constexpr BYTE kOwnerId = 1;
    static constexpr BYTE kFirstId = 2;
    static constexpr BYTE kLastId = kFirstId + kSlots - 1;

    // A participant and the talk through which its pen requests come (null for the owner).
    struct Entry {
        BYTE id = 0;
        CTalk* talk = nullptr;
        bool operator==(const Entry&) const = default;
    };

    NodeTable() { Init(); }

    // Every field 0.
    void Init();
    // Every occupied slot removed.
    void FreeAll();
    // The first free slot in slot order gets the id slot + 2 and name as its station name;
    // answers the id, 0 when all slots are taken.
    BYTE Allocate(const CString& name);
    // The id is 2 to 21 and its slot is occupied.
    bool IsValid(BYTE id) const;
    // 0 when the id is not valid, else 1.
    int SetUserName(BYTE id, const CString& name);
    // Clears the slot (id, request flag, requester talk, route, names); 0 for an invalid id.
    int RemoveSlot(BYTE id);
    // RemoveSlot; when the id gave the pen back last, the first waiting participant in slot
    // order takes its place as last releaser (the id stays, without talk, when none waits).
    int Remove(BYTE id);
    // id 1: the owner waits; another valid id: waits, its requests coming by talk. 0 for an
    // invalid id.
    int SetRequest(BYTE id, CTalk* talk);
    // The holder as given (one that asked for the pen).
    void SetHolder(BYTE id, CTalk* talk) {
        m_holder = {id, talk};
        m_holderUnasked = false;
    }
    void CancelOwnerRequest() { m_ownerRequest = 0; }
    Entry GetHolder() const { return m_holder; }
    Entry GetLastReleaser() const { return m_lastReleaser; }
    bool IsWaiting(BYTE id) const;
    bool IsOwnerWaiting() const { return m_ownerRequest != 0; }
    // Copies of the names; empty for an invalid id.
    CString GetStationName(BYTE id) const;
    CString GetUserName(BYTE id) const;
    // The child talk of the owner through which the participant is reached.
    void SetRoute(BYTE id, CTalk* talk);
    CTalk* GetRoute(BYTE id) const;
    // How many ids are handed out.
    int Count() const;

    // Who gets the pen that releasing gives back, recorded as holder: the first waiting
    // participant in slot order, else the waiting owner, else the one that gave it back
    // before (keepPrevious), else none; never releasing itself. releasing becomes the last
    // releaser. A previous releaser that has left (no talk, not the owner) is none.
    Entry NextHolder(BYTE releasing, bool keepPrevious = true);
    // The holder got the pen by the previous-releaser rule, without asking for it.
    bool HolderWasUnasked() const { return m_holderUnasked; }

    // Removes every participant reached through talk and clears every pointer to it
    // (requester, last releaser and holder talks; the ids stay). Answers how many went.
    int RemoveRoutedThrough(const CTalk* talk);

private:
    static std::size_t SlotOf(BYTE id) { return static_cast<std::size_t>(id - kFirstId); }
    // The first waiting participant in slot order, or none.
    Entry FirstWaiting() const;

    // Fields in their order; the route last.
    std::array<BYTE, kSlots> m_ids;
    std::array<BYTE, kSlots> m_requests;
    BYTE m_ownerRequest;
    std::array<CTalk*, kSlots> m_requesters;
    std::array<CString, kSlots> m_stationNames;
    std::array<CString, kSlots> m_userNames;
    Entry m_lastReleaser;
    Entry m_holder;
    std::array<CTalk*, kSlots> m_routes;
    bool m_holderUnasked;
};
