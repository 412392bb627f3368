/*
 * Finds the objects made after a given moment that are still live, using the serial numbers on the
 * global list of live objects. Checkpoint copies serials and classes from that list, Difference
 * filters one such copy by another's mark, and Counts groups a record by class. ReportMemoryLeaks
 * runs these in turn and traces the outcome. The records hold no object pointers, so counting does
 * not touch objects that are gone since; DumpAllObjectsSince goes back to the live list instead.
 */
#include "platform/MemoryState.h"

#include "platform/Diagnostics.h"
#include "platform/Object.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

struct ByClassName {
    bool operator()(const CRuntimeClass* a, const CRuntimeClass* b) const {
        const int order = std::strcmp(a->m_lpszClassName, b->m_lpszClassName);
        // When two classes share a name the address decides, so the map keeps them as separate
        // entries.
        return order != 0 ? order < 0 : a < b;
    }
};

// Trace output takes about a kilobyte per call; a dump can be longer.
void TraceLong(const std::string& text) {
    // A text of 1200 bytes goes out as pieces of 512, 512 and 176. The precision bounds each
    // piece, which has no terminator of its own.
    constexpr std::size_t kPiece = 512;
    for (std::size_t at = 0; at < text.size(); at += kPiece)
        TRACE("%.*s", static_cast<int>(std::min(kPiece, text.size() - at)), text.data() + at);
}

} // namespace

void CMemoryState::Checkpoint() {
    m_objects.clear();
    for (const CObject* object = CObject::s_firstLive; object; object = object->m_nextLive)
        m_objects.push_back({object->m_serial, object->GetRuntimeClass()});
    m_serialMark = CObject::s_lastSerial;
}

bool CMemoryState::Difference(const CMemoryState& oldState, const CMemoryState& newState) {
    // Cleared before newState is read, so newState must not be this record itself.
    m_objects.clear();
    // With an old mark of 10, serials 8, 11 and 12 in newState leave 11 and 12.
    for (const LiveObject& object : newState.m_objects)
        if (object.serial > oldState.m_serialMark)
            m_objects.push_back(object);
    // With the old mark, DumpAllObjectsSince on the difference starts from the same point as on
    // oldState.
    m_serialMark = oldState.m_serialMark;
    return !m_objects.empty();
}

std::vector<CMemoryState::ClassCount> CMemoryState::Counts() const {
    std::map<const CRuntimeClass*, long, ByClassName> counts;
    for (const LiveObject& object : m_objects)
        ++counts[object.runtimeClass];
    std::vector<ClassCount> result;
    for (const auto& [runtimeClass, count] : counts)
        result.push_back({runtimeClass, count});
    return result;
}

void CMemoryState::DumpStatistics() const {
    for (const ClassCount& entry : Counts())
        TRACE("%ld %s\n", entry.count, entry.runtimeClass->m_lpszClassName);
}

void CMemoryState::DumpAllObjectsSince() const {
    for (const CObject* object = CObject::s_firstLive; object; object = object->m_nextLive) {
        if (object->m_serial <= m_serialMark)
            continue;
        std::ostringstream dump;
        dump << '{' << object->m_serial << "} ";
        object->Dump(dump);
        TraceLong(dump.str());
    }
}

bool ReportMemoryLeaks(const CMemoryState& start, CMemoryState& end, CMemoryState& difference) {
    end.Checkpoint();
    if (!difference.Difference(start, end))
        return false;
    TRACE(" WARNING : Memory leaked !\n");
    TRACE("\nStatistics\n");
    difference.DumpStatistics();
    TRACE("\nObjects\n");
    // Uses start's mark as the lower bound and calls Dump on the objects themselves, so it needs
    // them still live.
    start.DumpAllObjectsSince();
    return true;
}
