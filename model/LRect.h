// Points, extents and rectangles of signed 32-bit document units (thousandths of an inch),
// and the sentinel values the whole model shares. Plain values: copied freely, never
// allocating. Coordinate arithmetic wraps around at 32 bits.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WrapArith.h"

#include <cstdint>
#include <utility>

// A 16-bit coordinate, line number or offset that is absent; (NoValue16, NoValue16) is the
// gap between the pieces of a stroke.
inline constexpr std::int16_t NoValue16 = -32767; // 0x8001
// The entry that splits a stroke's points into runs drawn separately.
inline constexpr POINT GapMark{NoValue16, NoValue16};
// A 16-bit distance, indent or space not yet measured or set.
inline constexpr std::int16_t Unset16 = 0x7fff;
// The start of every minimum search over 32-bit distances.
inline constexpr std::int32_t Largest32 = 0x7fffffff;

struct LSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;

    constexpr LSize() = default;
    constexpr LSize(std::int32_t x, std::int32_t y) : cx(x), cy(y) {}
    constexpr explicit LSize(SIZE size) : cx(size.cx), cy(size.cy) {}
    // Low half to cx, high half to cy, both zero-extended.
    constexpr explicit LSize(DWORD packed) : cx(LOWORD(packed)), cy(HIWORD(packed)) {}

    friend constexpr bool operator==(const LSize&, const LSize&) = default;
};

struct LPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr LPoint() = default;
    constexpr LPoint(std::int32_t px, std::int32_t py) : x(px), y(py) {}
    constexpr explicit LPoint(POINT point) : x(point.x), y(point.y) {}

    constexpr void Offset(std::int32_t dx, std::int32_t dy) {
        x = Wrap32Add(x, dx);
        y = Wrap32Add(y, dy);
    }
    constexpr LPoint& operator+=(LSize size) {
        Offset(size.cx, size.cy);
        return *this;
    }
    constexpr LPoint& operator-=(LSize size) {
        x = Wrap32Sub(x, size.cx);
        y = Wrap32Sub(y, size.cy);
        return *this;
    }
    friend constexpr LPoint operator+(LPoint point, LSize size) { return point += size; }
    friend constexpr LPoint operator-(LPoint point, LSize size) { return point -= size; }
    friend constexpr LSize operator-(LPoint a, LPoint b) {
        return {Wrap32Sub(a.x, b.x), Wrap32Sub(a.y, b.y)};
    }
    friend constexpr bool operator==(const LPoint&, const LPoint&) = default;
};

// Two coordinates of a rectangle seen as a point in place: reading gives the point, writing
// changes the rectangle.
class LPointRef {
public:
    constexpr LPointRef(std::int32_t& x, std::int32_t& y) : m_x(x), m_y(y) {}
    constexpr operator LPoint() const { return {m_x, m_y}; }
    constexpr LPointRef& operator=(LPoint point) {
        m_x = point.x;
        m_y = point.y;
        return *this;
    }
    constexpr LPointRef& operator=(const LPointRef& other) { return *this = LPoint(other); }
    constexpr LPointRef& operator+=(LSize size) { return *this = LPoint(*this) + size; }
    constexpr LPointRef& operator-=(LSize size) { return *this = LPoint(*this) - size; }
    constexpr void Offset(std::int32_t dx, std::int32_t dy) { *this += LSize(dx, dy); }

private:
    std::int32_t& m_x;
    std::int32_t& m_y;
};

// Not kept normalised: a reversed rectangle is legal (EmptyLRect is one).
struct LRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr LRect() = default;
    constexpr LRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
        : left(l), top(t), right(r), bottom(b) {}

    // right - left and bottom - top, wrapping: EmptyLRect has width and height 2.
    constexpr std::int32_t Width() const { return Wrap32Sub(right, left); }
    constexpr std::int32_t Height() const { return Wrap32Sub(bottom, top); }

    // const, so that an assignment meant for the corner of a const rectangle does not compile.
    constexpr const LPoint TopLeft() const { return {left, top}; }
    constexpr const LPoint BottomRight() const { return {right, bottom}; }
    constexpr LPointRef TopLeft() { return {left, top}; }
    constexpr LPointRef BottomRight() { return {right, bottom}; }

    constexpr void SetRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // (x, y, x + cx, y + cy).
    constexpr void SetFromPointSize(LPoint topLeft, LSize size) {
        SetRect(topLeft.x, topLeft.y, Wrap32Add(topLeft.x, size.cx), Wrap32Add(topLeft.y, size.cy));
    }
    // The null rectangle (0, 0, 0, 0).
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Zero width or zero height; a reversed rectangle is not empty.
    constexpr bool IsRectEmpty() const { return Width() == 0 || Height() == 0; }
    // Half-open: left <= x < right and top <= y < bottom.
    constexpr bool PtInRect(LPoint point) const {
        return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
    }

    constexpr void OffsetRect(std::int32_t dx, std::int32_t dy) {
        left = Wrap32Add(left, dx);
        right = Wrap32Add(right, dx);
        top = Wrap32Add(top, dy);
        bottom = Wrap32Add(bottom, dy);
    }
    constexpr void OffsetRect(LSize size) { OffsetRect(size.cx, size.cy); }
    constexpr void InflateRect(std::int32_t dx, std::int32_t dy) {
        left = Wrap32Sub(left, dx);
        top = Wrap32Sub(top, dy);
        right = Wrap32Add(right, dx);
        bottom = Wrap32Add(bottom, dy);
    }
    constexpr void NormalizeRect() {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // The overlap of a and b; touching rectangles do not overlap. No overlap leaves the null
    // rectangle and answers 0.
    constexpr BOOL IntersectRect(const LRect& a, const LRect& b);
    // The smallest rectangle holding a and b; an empty one (zero width or height) is ignored.
    // Both empty leave the null rectangle and answer 0.
    constexpr BOOL UnionRect(const LRect& a, const LRect& b);

    friend constexpr bool operator==(const LRect&, const LRect&) = default;
};

// The start of every bounds accumulation and the bounds of an object without contents: a
// union with it (smaller left and top, larger right and bottom) yields the other rectangle.
inline constexpr LRect EmptyLRect{0x7fffffff, 0x7fffffff, -0x7fffffff, -0x7fffffff};

constexpr BOOL LRect::IntersectRect(const LRect& a, const LRect& b) {
    const LRect overlap(a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                        a.right < b.right ? a.right : b.right,
                        a.bottom < b.bottom ? a.bottom : b.bottom);
    if (overlap.right <= overlap.left || overlap.bottom <= overlap.top) {
        SetRectEmpty();
        return FALSE;
    }
    *this = overlap;
    return TRUE;
}

constexpr BOOL LRect::UnionRect(const LRect& a, const LRect& b) {
    const bool aEmpty = a.IsRectEmpty();
    const bool bEmpty = b.IsRectEmpty();
    if (aEmpty && bEmpty) {
        SetRectEmpty();
        return FALSE;
    }
    if (aEmpty || bEmpty) {
        *this = aEmpty ? b : a;
        return TRUE;
    }
    *this = LRect(a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                  a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
    return TRUE;
}
