/*
 * Turns pen points into a black-on-white image for text recognition. The bounds of the ink fix one
 * scale for both axes, so proportions are kept; points are then mapped into the image and joined
 * by thick segments. A point with negative y is never drawn: it lifts the pen, so strokes stay
 * separate.
 */
#include "platform/ostrel/TraceImage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kInkHeight = 48;
constexpr double kMaxInkWidth = 2400;
constexpr int kPenRadius = 3; // about a tenth of the ink's height, as a diameter
// Tesseract reads words best with a narrow margin: wider ones make it see quotes and stops.
constexpr int kMargin = 16;

// The defaults describe an empty box, since right is less than left.
struct Bounds {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
};

Bounds InkBounds(const RecPoint* points, int count) {
    // Starting from the reversed 16-bit extremes, the first ink point replaces all four values;
    // without one, right stays below left and the empty box is returned.
    Bounds b{32767, 32767, -32768, -32768};
    for (int i = 0; i < count; ++i) {
        if (points[i].y < 0)
            continue;
        b.left = std::min<int>(b.left, points[i].x);
        b.right = std::max<int>(b.right, points[i].x);
        b.top = std::min<int>(b.top, points[i].y);
        b.bottom = std::max<int>(b.bottom, points[i].y);
    }
    return b.right < b.left ? Bounds{} : b;
}

// Ink within kPenRadius of the segment from (ax, ay) to (bx, by).
void DrawSegment(TraceImage& image, double ax, double ay, double bx, double by) {
    // The segment's box, widened by the pen radius, is clipped to the image so that the pixel
    // writes below stay inside it.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx))) - kPenRadius);
    const int x1 =
        std::min(image.width - 1, static_cast<int>(std::ceil(std::max(ax, bx))) + kPenRadius);
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by))) - kPenRadius);
    const int y1 =
        std::min(image.height - 1, static_cast<int>(std::ceil(std::max(ay, by))) + kPenRadius);
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    const double radius2 = double{kPenRadius} * kPenRadius;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // t is the place on the segment nearest the pixel, 0 at the start and 1 at the end;
            // clamping rounds the ends. A segment of no length takes t = 0 and draws a disc.
            double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = ax + t * dx - x;
            const double ey = ay + t * dy - y;
            if (ex * ex + ey * ey <= radius2)
                image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)] = 0;
        }
    }
}

} // namespace

TraceImage DrawTraceImage(const RecPoint* points, int count) {
    TraceImage image;
    if (points == nullptr || count <= 0)
        return image;
    const Bounds bounds = InkBounds(points, count);
    if (bounds.Empty())
        return image;
    // At least 1, so that a dot or a straight horizontal or vertical line does not divide by zero.
    const double inkWidth = std::max(1, bounds.right - bounds.left);
    const double inkHeight = std::max(1, bounds.bottom - bounds.top);
    // Ink 200 wide and 96 high gets min(0.5, 12) = 0.5, hence an image of 100 + 32 + 1 = 133 by
    // 81. The extra 1 is there because both the first and last coordinates need a pixel.
    const double scale = std::min(kInkHeight / inkHeight, kMaxInkWidth / inkWidth);
    image.width =
        static_cast<int>(std::lround((bounds.right - bounds.left) * scale)) + 2 * kMargin + 1;
    image.height =
        static_cast<int>(std::lround((bounds.bottom - bounds.top) * scale)) + 2 * kMargin + 1;
    image.pixels.assign(
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height), 255);

    auto mapX = [&](int x) { return (x - bounds.left) * scale + kMargin; };
    auto mapY = [&](int y) { return (y - bounds.top) * scale + kMargin; };
    bool penDown = false;
    double lastX = 0, lastY = 0;
    for (int i = 0; i < count; ++i) {
        if (points[i].y < 0) {
            penDown = false;
            continue;
        }
        const double x = mapX(points[i].x);
        const double y = mapY(points[i].y);
        // The first point of a stroke is joined to itself, so a stroke of one point still leaves a
        // dot.
        DrawSegment(image, penDown ? lastX : x, penDown ? lastY : y, x, y);
        lastX = x;
        lastY = y;
        penDown = true;
    }
    return image;
}
