// The memory-state records of the leak report: a checkpoint of the live objects of the
// program's run-time classes; the difference of two checkpoints holds what was made between
// them and is still live.
#pragma once

#include <cstdint>
#include <vector>

struct CRuntimeClass;

class CMemoryState {
public:
    CMemoryState() = default;

    // Records the live objects now, with their serial numbers and run-time classes, and the
    // serial number that the objects made from here on are numbered after.
    void Checkpoint();

    // Makes this record hold the objects of newState that were made after oldState's
    // checkpoint, and answers true when there are any.
    bool Difference(const CMemoryState& oldState, const CMemoryState& newState);

    // Traces one line per class: the count of this record's objects and the class name.
    void DumpStatistics() const;
    // Traces one line for each object live now and made since this record's checkpoint,
    // oldest first: its serial number in braces and its Dump.
    void DumpAllObjectsSince() const;

    struct ClassCount {
        const CRuntimeClass* runtimeClass;
        long count;
    };
    // This record's objects counted per class, ordered by class name.
    std::vector<ClassCount> Counts() const;

private:
    struct LiveObject {
        std::uint64_t serial;
        const CRuntimeClass* runtimeClass;
    };

    std::uint64_t m_serialMark = 0;
    std::vector<LiveObject> m_objects; // oldest first
};

// The leak report at exit: takes end's checkpoint and compares it with start's. When objects
// made since start are still live, traces " WARNING : Memory leaked !", the difference's
// statistics and every object made since start, and answers true.
bool ReportMemoryLeaks(const CMemoryState& start, CMemoryState& end, CMemoryState& difference);
