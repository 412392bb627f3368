// The calls of the word grouper and the baseline estimator.
#include "pen/inkgroup/WordGrouper.h"

#include "pen/inkgroup/GroupingState.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace InkGrouping {

using namespace InkPortLib;

namespace {

// The object is built in memory from MemAllocLock and later given back through MemFreeLock without
// a destructor call, so T must not need one.
template <typename T>
T* AllocLocked() {
    void* address = MemAllocLock(sizeof(T));
    return address != nullptr ? new (address) T{} : nullptr;
}

void CloseSeries(WordGrouperParams* params) {
    GroupingState* state = nullptr;
    ReleaseGroupingState(params, &state);
}

void SetDefaults(WordGrouperParams* params, const std::int16_t* characterSize) {
    *params = {};
    params->holdBackFactor = 5;
    params->expectedCharSize = characterSize != nullptr ? *characterSize : 80;
}

bool InTable(std::int32_t index) {
    return index >= 0 && index < kMaxWords;
}

} // namespace

// With a null engine it allocates one; otherwise it resets the given engine and reuses the blocks
// it already has. The pointers in a passed engine must therefore be null or valid, and the engine
// must come from MemAllocLock, because the failure path frees it.
WordGrouper* CreateWordGrouper(WordGrouper* engine, const std::int16_t* characterSize) {
    if (engine == nullptr)
        engine = AllocLocked<WordGrouper>();
    if (engine == nullptr)
        return nullptr;
    // The old series is closed while params still describes it; SetDefaults below clears the whole
    // structure.
    if (engine->params != nullptr)
        CloseSeries(engine->params);
    engine->strokeCounter = 0;
    std::fill(std::begin(engine->wordStates), std::end(engine->wordStates), kWordNotReported);
    if (engine->params == nullptr)
        engine->params = AllocLocked<WordGrouperParams>();
    if (engine->output == nullptr)
        engine->output = AllocLocked<WordGrouperOutput>();
    if (engine->output != nullptr && engine->output->wordTable == nullptr)
        engine->output->wordTable =
            static_cast<WordTableEntry*>(MemAllocLock(sizeof(WordTableEntry) * kMaxWords));
    if (engine->params == nullptr || engine->output == nullptr ||
        engine->output->wordTable == nullptr) {
        // This frees the engine even when the caller passed it in, so after a null result the old
        // pointer must not be used again.
        DestroyWordGrouper(engine);
        return nullptr;
    }
    SetDefaults(engine->params, characterSize);
    // The table pointer is kept aside because clearing the output would lose it.
    WordTableEntry* table = engine->output->wordTable;
    *engine->output = {};
    engine->output->wordTable = table;
    std::fill(table, table + kMaxWords, WordTableEntry{});
    return engine;
}

// Returns the stroke's number, or 0 on failure. The counter goes up before the stroke is tried, so
// a failed stroke uses up a number too, and it stays at 32767 once it gets there. The step works
// on a copy that is freed as soon as it returns.
std::int16_t WordGrouperAddStroke(WordGrouper* engine, const InkPoint* points, std::int16_t count) {
    if (engine == nullptr || engine->params == nullptr)
        return 0;
    engine->strokeCounter = static_cast<std::int16_t>(std::min(engine->strokeCounter + 1, 32767));
    const int n = points != nullptr ? std::max<int>(count, 0) : 0;
    auto* copy =
        static_cast<InkPoint*>(MemAllocLock(static_cast<std::uint32_t>(n) * sizeof(InkPoint)));
    if (copy == nullptr) {
        // The stroke cannot be grouped. Close the series so that its stroke numbers stay those
        // of the strokes the caller handed in.
        CloseSeries(engine->params);
        return 0;
    }
    if (n > 0)
        std::memcpy(copy, points, static_cast<std::size_t>(n) * sizeof(InkPoint));
    engine->params->pointCount = static_cast<std::int16_t>(n);
    engine->params->callFlags = 0;
    const std::int16_t failed = GroupStroke(copy, engine->params, engine->output);
    MemFreeLock(copy);
    if (!failed)
        return engine->strokeCounter;
    // A stroke with points that the step refused ends the series (the step has released it
    // unless it could not even lock it), so that stroke numbers restart with the next stroke.
    if (n > 0)
        CloseSeries(engine->params);
    return 0;
}

// The low 16 bits count the words ready to be taken. The high half holds 4 for a final call and 2
// if a word became ready during this call. A final call that finishes two words, with no others
// waiting, returns 0x00060002.
std::uint32_t WordGrouperGroup(WordGrouper* engine, int final) {
    if (engine == nullptr || engine->params == nullptr)
        return 0;
    if (final) {
        engine->params->pointCount = 0;
        engine->params->callFlags = kCallFinal;
        GroupStroke(nullptr, engine->params, engine->output);
    }
    std::uint32_t flags = final ? 4 : 0;
    std::uint32_t ready = 0;
    const WordTableEntry* table = engine->output != nullptr ? engine->output->wordTable : nullptr;
    // An entry with word number 0 ends the table, which CreateWordGrouper clears for that reason.
    for (int i = 0; table != nullptr && i < kMaxWords && table[i].wordNumber != 0; ++i) {
        std::uint8_t& state = engine->wordStates[i];
        // A word passes this test once, so flag 2 announces it a single time, while the count
        // below includes it in each call until it is taken.
        if (state == kWordNotReported && table[i].strokeCount != 0 &&
            (table[i].flags & kWordFinished)) {
            state = kWordReady;
            flags |= 2;
        }
        if (state == kWordReady)
            ++ready;
    }
    return flags << 16 | ready;
}

std::uint32_t WordGrouperTakeWord(WordGrouper* engine, std::int32_t index) {
    if (engine == nullptr || engine->output == nullptr || engine->output->wordTable == nullptr ||
        !InTable(index))
        return 0;
    engine->wordStates[index] = kWordTaken;
    const WordTableEntry& entry = engine->output->wordTable[index];
    if ((entry.flags & kWordFinished) == 0)
        return 0;
    // The packed value is the iterator for WordGrouperNextStroke. First stroke 3 and count 2 give
    // 0x00030002.
    return std::uint32_t{entry.firstStroke} << 16 | entry.strokeCount;
}

// Each call returns one entry of the stroke list and moves the iterator on, position in the high
// half and remaining count in the low half. From 0x00030002 it returns strokes[3] and leaves
// 0x00040001, then strokes[4] and 0x00050000, then 0.
std::int16_t WordGrouperNextStroke(WordGrouper* engine, std::uint32_t* iterator) {
    if (engine == nullptr || engine->output == nullptr || iterator == nullptr)
        return 0;
    const std::uint32_t position = *iterator >> 16;
    const std::uint32_t count = *iterator & 0xffff;
    if (count == 0)
        return 0;
    // Clearing the iterator makes the following calls end at the count test as well.
    if (position >= static_cast<std::uint32_t>(kMaxStrokes)) {
        *iterator = 0;
        return 0;
    }
    *iterator = (position + 1) << 16 | (count - 1);
    return engine->output->strokes[position];
}

// A bad index, an unfinished word and an unknown kind all give 0, which the caller cannot tell
// from a stored value of 0.
std::int16_t WordGrouperWordInfo(WordGrouper* engine, std::int32_t index, std::int16_t kind) {
    if (engine == nullptr || engine->output == nullptr || engine->output->wordTable == nullptr ||
        !InTable(index))
        return 0;
    const WordTableEntry& entry = engine->output->wordTable[index];
    if ((entry.flags & kWordFinished) == 0)
        return 0;
    switch (kind) {
    case 0:
        return entry.lineNumber;
    case 1:
        return entry.baseline;
    case 2:
        return entry.charSize;
    default:
        return 0;
    }
}

// Each part may be missing, since CreateWordGrouper also calls this for an engine it could not
// complete. The series is closed before params is freed because closing works through params, and
// the table goes before the output that points to it.
int DestroyWordGrouper(WordGrouper* engine) {
    if (engine == nullptr)
        return 0;
    if (engine->params != nullptr) {
        CloseSeries(engine->params);
        MemFreeLock(engine->params);
    }
    if (engine->output != nullptr) {
        MemFreeLock(engine->output->wordTable);
        MemFreeLock(engine->output);
    }
    MemFreeLock(engine);
    return 0;
}

// Returns the buffer to use from now on, which is a new one if null was passed. A null result
// means that the allocation failed, or that there was neither a buffer nor points.
WordPoints* AppendWordPoints(WordPoints* buffer, const InkPoint* points, std::int16_t count) {
    if (points == nullptr || count <= 0)
        return buffer;
    if (buffer == nullptr) {
        buffer = AllocLocked<WordPoints>();
        if (buffer == nullptr)
            return nullptr;
        // A new list opens with an entry of its own whose y is -1, so adding three points to it
        // gives a count of 4.
        buffer->points[0] = {0, -1};
        buffer->count = 1;
    }
    // Points that do not all fit are left out as a whole, and the caller can notice this only by
    // the unchanged count.
    if (buffer->count < 0 || count > kMaxWordPoints - buffer->count)
        return buffer;
    std::memcpy(buffer->points + buffer->count, points,
                static_cast<std::size_t>(count) * sizeof(InkPoint));
    buffer->count = static_cast<std::int16_t>(buffer->count + count);
    return buffer;
}

std::int16_t WordPointsCount(const WordPoints* buffer) {
    return buffer != nullptr ? buffer->count : 0;
}

const InkPoint* WordPointsData(const WordPoints* buffer) {
    return buffer != nullptr ? buffer->points : nullptr;
}

int FreeWordPoints(WordPoints* buffer) {
    MemFreeLock(buffer);
    return 0;
}

// Returns 0, with the outputs untouched, for bad arguments or failed allocation. Otherwise it
// returns 1, even if the estimate failed, and then both outputs are 0.
std::int16_t EstimateBaseline(const InkPoint* points, std::int16_t count, std::int16_t* baseline,
                              std::int16_t* coreHeight) {
    if (points == nullptr || count < 0 || baseline == nullptr || coreHeight == nullptr)
        return 0;
    const auto bytes = static_cast<std::uint32_t>(count) * sizeof(std::int16_t);
    auto* xs = static_cast<std::int16_t*>(MemAllocLock(bytes));
    auto* ys = static_cast<std::int16_t*>(MemAllocLock(bytes));
    if (xs == nullptr || ys == nullptr) {
        MemFreeLock(xs);
        MemFreeLock(ys);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        xs[i] = points[i].x;
        ys[i] = points[i].y;
    }
    WordLineDetail detail{};
    // The cleared geometry has bottom 0 and no options set, so the estimator in WordExtrema.cpp
    // measures the box and looks for extrema itself. The null work pointer makes it allocate its
    // own node area.
    WordGeometry geometry{};
    geometry.detail = &detail;
    if (EstimateWordGeometry(&geometry, nullptr, xs, ys, count) != 0) {
        geometry.baseline = 0; // a failed estimate reports the cleared values
        geometry.coreHeight = 0;
    }
    *baseline = geometry.baseline;
    *coreHeight = geometry.coreHeight;
    MemFreeLock(xs);
    MemFreeLock(ys);
    return 1;
}

} // namespace InkGrouping
