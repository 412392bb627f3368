// The work records of the gesture recogniser and the pass context that its stages share.
#pragma once

#include "pen/gesture/GestureRecognizer.h"
#include "pen/portlib/GesturePortLib.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace Gesture {

// Capacities of one pass.
inline constexpr int kMaxGestureStrokes = 100;
inline constexpr int kMaxGestureVertices = 200;
inline constexpr int kMaxGesturePrimitives = 100;
inline constexpr int kMaxSplitStack = 100;
inline constexpr int kMaxSectionSteps = 200;
inline constexpr int kSegmentRoom = 40; // segment entries beyond the cut
inline constexpr int kIndexRoom = 20;   // index entries beyond the stroke primitives
inline constexpr int kMaxGestureEntries = 32767;

// Flags of a working point. The separator, hook-start and hook-end bits are our own: they keep
// those roles out of the coordinates, so that no real point can be mistaken for one.
inline constexpr std::uint16_t kPointBottomExtreme = 0x01;
inline constexpr std::uint16_t kPointTopExtreme = 0x02;
inline constexpr std::uint16_t kPointStrokeFirst = 0x04;
inline constexpr std::uint16_t kPointStrokeLast = 0x08;
inline constexpr std::uint16_t kPointSeparator = 0x100;
inline constexpr std::uint16_t kPointHookStart = 0x200;
inline constexpr std::uint16_t kPointHookEnd = 0x400;

// A working point. Separators hold (-1, -1) and kPointSeparator.
struct GesturePoint {
    std::int16_t x;
    std::int16_t y;
    std::uint16_t flags;
};

inline bool IsSeparator(const GesturePoint& point) {
    return (point.flags & kPointSeparator) != 0;
}

// Flags of a vertex.
inline constexpr std::uint8_t kVertexStrokeFirst = 0x01;
inline constexpr std::uint8_t kVertexStrokeLast = 0x02;
inline constexpr std::uint8_t kVertexTopType = 0x04;
inline constexpr std::uint8_t kVertexBottomType = 0x08;
inline constexpr std::uint8_t kVertexSectionStart = 0x10;
inline constexpr std::uint8_t kVertexSectionEnd = 0x20;
inline constexpr std::uint8_t kVertexCorner = 0x40;

// Marks of a vertex.
inline constexpr std::uint8_t kMarkSplit = 0x01; // the first split point of its section
inline constexpr std::uint8_t kMarkMerge = 0x02;
inline constexpr std::uint8_t kMarkHookStart = 0x04;
inline constexpr std::uint8_t kMarkHookEnd = 0x08;
inline constexpr std::uint8_t kMarkJointSplit = 0x10;
inline constexpr std::uint8_t kMarkBarBefore = 0x20;
inline constexpr std::uint8_t kMarkBarAfter = 0x40;

// Outgoing code of the last vertex of a list.
inline constexpr std::int16_t kLastVertexDirection = 21;

struct GestureVertex {
    std::int16_t point; // index of the working point
    std::uint8_t flags;
    std::uint8_t marks;
    // At a corner the outgoing code in the high byte and the incoming one in the low byte;
    // otherwise one direction code.
    std::uint16_t directionWord;
    std::int16_t outDirection; // to the next vertex
    std::int16_t x;
    std::int16_t y;
    // k + 1 for a vertex of primitive k; ~k on the last vertex of a primitive k that continues
    // into the next one; 0 for a vertex of no stroke primitive.
    std::int16_t primitiveLink;
};

// Classes of a primitive.
inline constexpr std::int16_t kClassRising = 1;
inline constexpr std::int16_t kClassFalling = 2;
inline constexpr std::int16_t kClassPenUp = 3;
inline constexpr std::int16_t kClassHook = 5; // a hook part; no classifier accepts it

struct GesturePrimitive {
    std::int16_t firstVertex;
    std::int16_t lastVertex;
    std::int16_t primitiveClass;
    std::int16_t direction; // from start point to end point
    std::int16_t minX, minY, maxX, maxY;
    std::int16_t topVertex, rightVertex, leftVertex, bottomVertex;
    std::int16_t width, height;
    std::int16_t startX, startY;
    std::int16_t endX, endY;
    std::int16_t splitX, splitY; // the section's first split vertex, or (-1, -1)
    std::int64_t squaredLength;  // start to end point
    std::int64_t splitDistance;  // squared distance of the split point from the chord, or 0
    std::int16_t previous;       // primitive of the same stroke, or -1
    std::int16_t next;
    std::int16_t kind; // 300, 400, 500, 600, 700, 1400
    std::int16_t subKind;
    std::int16_t section; // stroke sections before it
    std::int16_t firstSegment;
    std::int16_t lastSegment;
    std::int16_t run;
};

struct GestureRun {
    std::int16_t firstPrimitive;
    std::int16_t lastPrimitive;
    std::int16_t topVertex, rightVertex, leftVertex, bottomVertex;
    std::int16_t minX, minY, maxX, maxY;
    std::int16_t width, height;
};

// Types of a segment entry.
inline constexpr std::int16_t kSegmentPoint = 0;
inline constexpr std::int16_t kSegmentLine = 1;
inline constexpr std::int16_t kSegmentArc = 2;

struct GestureSegment {
    std::int16_t primitive;
    std::int16_t firstVertex;
    std::int16_t lastVertex;
    std::int16_t type;
    std::int16_t turn;     // +1 clockwise on the screen, -1 counter-clockwise, 0 straight
    std::int64_t chord;    // squared chord length
    std::int64_t distance; // largest squared distance of the inner vertices from the chord
};

// The stroke record of the extreme marking.
struct GestureStroke {
    std::int16_t firstPoint;
    std::int16_t lastPoint;
    std::int16_t topPoint, bottomPoint, rightPoint, leftPoint;
    std::int16_t width, height;
    std::int16_t minY, maxY, maxX, minX;
    std::int16_t taken;
};

// A zero-filled table of T from the gesture build of the support layer, released with its
// owner. The byte size is computed without wrap-around; a size past the layer's limit fails
// like a failed allocation.
template <typename T>
class GestureTable {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GestureTable() = default;
    GestureTable(const GestureTable&) = delete;
    GestureTable& operator=(const GestureTable&) = delete;
    ~GestureTable() { Release(); }

    // Answers false, holding nothing, when the memory cannot be had.
    bool Allocate(std::int64_t count) {
        Release();
        if (count < 0)
            return false;
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
        if (bytes > GesturePortLib::kMemSizeLimit)
            return false;
        void* block = GesturePortLib::MemAllocLock(static_cast<std::uint32_t>(bytes));
        if (block == nullptr)
            return false;
        data_ = static_cast<T*>(block);
        capacity_ = static_cast<int>(count);
        return true;
    }

    void Release() {
        if (data_ != nullptr)
            GesturePortLib::MemFreeLock(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data() const { return data_; }
    int capacity() const { return capacity_; }
    T& operator[](int i) const { return data_[i]; }

private:
    T* data_ = nullptr;
    int capacity_ = 0;
};

// The structures of one analysis of the working points, freed when the pass ends.
struct GestureAnalysis {
    GestureTable<GestureVertex> vertices;
    GestureTable<GesturePrimitive> primitives;
    GestureTable<GestureRun> runs;
    GestureTable<GestureSegment> segments;
    GestureTable<std::int16_t> primitiveIndex; // the primitives that are not pen-up links
    int vertexCount = 0;
    int primitiveCount = 0;
    // Set when a table of this analysis, or of a part built for it, could not be had: the
    // recognition then ends with no gesture rather than with a different reading of the ink.
    bool allocationFailed = false;

    template <typename T>
    bool Allocate(GestureTable<T>& table, std::int64_t count) {
        if (table.Allocate(count))
            return true;
        allocationFailed = true;
        return false;
    }
    int runCount = 0;
    int segmentCount = 0;
    int indexCount = 0;
};

// What the stages and classifiers of one pass share.
struct GesturePassContext {
    GesturePoint* points = nullptr; // working points
    int pointCount = 0;
    std::int16_t* referenceOf = nullptr; // working point index -> reference point index
    const GesturePoint* reference = nullptr;
    int referenceCount = 0;
    GestureAnalysis* analysis = nullptr;
    int pass = 0;
    int scale = 1;
    GestureRect inputRect{};  // unscaled, of the input
    GestureRect passRect{};   // of the working points at the start of this pass
    std::int16_t flipTop = 0; // t and b of the pass-2 transform
    std::int16_t flipBottom = 0;
    int typicalHeight = 0;   // H of the extreme marking
    int referenceHeight = 0; // R of the refinement

    GestureVertex* vertices() const { return analysis->vertices.data(); }
    GesturePrimitive* primitives() const { return analysis->primitives.data(); }
    GestureRun* runs() const { return analysis->runs.data(); }
    GestureSegment* segments() const { return analysis->segments.data(); }
};

} // namespace Gesture
