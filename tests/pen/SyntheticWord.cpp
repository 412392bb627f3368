/*
 * Draws letters as points with integer arithmetic and appends them to one flat list in which
 * pen-up marks separate the strokes. Letter builds a path from Line and Arc, and Flush moves that
 * path into points_ and closes it with (0, -1). Printed flushes after each letter, while Cursive
 * keeps the path open so that the next letter continues from the last point. The position x_ is
 * shared by successive calls, so a second Printed or Cursive goes on to the right of the first.
 */
#include "SyntheticWord.h"

#include <algorithm>
#include <cstdlib>

namespace SyntheticInk {

using InkGrouping::InkPoint;

namespace {

// sin and cos of whole degrees, times 1000, from a table of the first quadrant in steps of 15.
int Sin1000(int degrees) {
    // Values between table entries are interpolated: 40 degrees gives 500 + (707 - 500) * 10 / 15
    // = 638.
    static const int kQuarter[7] = {0, 259, 500, 707, 866, 966, 1000};
    // The second remainder brings negative angles into 0 to 359, so -315 becomes 45.
    degrees = ((degrees % 360) + 360) % 360;
    auto quarter = [&](int d) {
        const int i = d / 15, r = d % 15;
        // At 90 degrees i is 6 and there is no next entry to interpolate towards.
        return i >= 6 ? 1000 : kQuarter[i] + (kQuarter[i + 1] - kQuarter[i]) * r / 15;
    };
    if (degrees <= 90)
        return quarter(degrees);
    if (degrees <= 180)
        return quarter(180 - degrees);
    if (degrees <= 270)
        return -quarter(degrees - 180);
    return -quarter(360 - degrees);
}

int Cos1000(int degrees) {
    return Sin1000(degrees + 90);
}

InkPoint P(int x, int y) {
    // Clamping at 0 keeps a drawn point from having y = -1, which would read as a pen-up mark.
    return {static_cast<std::int16_t>(std::clamp(x, 0, 32767)),
            static_cast<std::int16_t>(std::clamp(y, 0, 32767))};
}

} // namespace

void WordShape::Line(Path& path, int x, int y) {
    // The first point only starts the path. Later calls draw from the last point, which is what
    // joins arcs, stems and cursive letters.
    if (path.empty()) {
        path.push_back(P(x, y));
        return;
    }
    const InkPoint from = path.back();
    const int steps = std::max(1, std::max(std::abs(x - from.x), std::abs(y - from.y)) / 6);
    for (int i = 1; i <= steps; ++i)
        path.push_back(P(from.x + (x - from.x) * i / steps, from.y + (y - from.y) * i / steps));
}

// Angles in degrees, y downwards: 0 is right, 90 is down.
void WordShape::Arc(Path& path, int cx, int cy, int rx, int ry, int from, int to) {
    const int step = from < to ? 10 : -10;
    for (int a = from;; a += step) {
        // The last step is cut to end exactly on `to`: from 0 to -315 the angle goes from -310 to
        // -315, not to -320. Without this the equality test below would never end the loop.
        if ((step > 0 && a > to) || (step < 0 && a < to))
            a = to;
        Line(path, cx + rx * Cos1000(a) / 1000, cy + ry * Sin1000(a) / 1000);
        if (a == to)
            break;
    }
}

void WordShape::Flush(Path& path) {
    // An empty path adds nothing, so a letter that has already flushed itself leaves no second
    // pen-up mark.
    if (path.empty())
        return;
    points_.insert(points_.end(), path.begin(), path.end());
    points_.push_back({0, -1});
    path.clear();
}

void WordShape::Letter(char letter, Path& path) {
    // Sizes scale with the x-height: for h = 60, w is 45 and r is 30. The letter starts at x, and
    // x_ moves on by its width plus a blank.
    const int h = h_, b = base_, w = h * 3 / 4, x = x_;
    const int r = h / 2;
    switch (letter) {
    case 'o':
        Arc(path, x + r, b - r, r, r, 180, 540);
        x_ += h + h / 4;
        return;
    case 'c':
        Arc(path, x + r, b - r, r, r, 315, 45 + 360 - 360 + 360);
        x_ += h + h / 4;
        return;
    case 'e':
        Line(path, x, b - r);
        Line(path, x + h, b - r);
        // Falling angles run from the end of the bar over the top and the left side to the lower
        // right, leaving the opening under the bar.
        Arc(path, x + r, b - r, r, r, 0, -315 + 360 - 360);
        x_ += h + h / 4;
        return;
    case 'a':
        Arc(path, x + r, b - r, r, r, 0, 360);
        Line(path, x + h, b - h);
        Line(path, x + h, b);
        x_ += h + h / 3;
        return;
    case 'n':
        Line(path, x, b - h);
        Line(path, x, b);
        // The pen goes back up the stem to half height, where the arch starts at its left end.
        Line(path, x, b - h / 2);
        Arc(path, x + w / 2, b - h / 2, w / 2, h / 2, 180, 360);
        Line(path, x + w, b);
        x_ += w + h / 3;
        return;
    case 'm':
        Line(path, x, b - h);
        Line(path, x, b);
        Line(path, x, b - h / 2);
        Arc(path, x + w / 2, b - h / 2, w / 2, h / 2, 180, 360);
        Line(path, x + w, b);
        Line(path, x + w, b - h / 2);
        Arc(path, x + w + w / 2, b - h / 2, w / 2, h / 2, 180, 360);
        Line(path, x + 2 * w, b);
        x_ += 2 * w + h / 3;
        return;
    case 'u':
        Line(path, x, b - h);
        Line(path, x, b - h / 2);
        // Going from 180 down to 0 passes 90, which is below the centre, so this bow touches the
        // baseline.
        Arc(path, x + w / 2, b - h / 2, w / 2, h / 2, 180, 0);
        Line(path, x + w, b - h);
        Line(path, x + w, b);
        x_ += w + h / 3;
        return;
    case 'l':
        Line(path, x, b - 2 * h);
        Line(path, x, b);
        x_ += h / 2;
        return;
    case 't':
        Line(path, x + h / 3, b - h * 8 / 5);
        Line(path, x + h / 3, b);
        // The stem ends here because the crossbar is a stroke of its own; in Cursive this also
        // ends the stroke begun by the letters before.
        Flush(path);
        Line(path, x, b - h);
        Line(path, x + 2 * h / 3, b - h);
        Flush(path);
        x_ += h;
        return;
    case 'i':
        Line(path, x, b - h);
        Line(path, x, b);
        Flush(path);
        Line(path, x, b - h * 3 / 2);
        Line(path, x + 3, b - h * 3 / 2 + 3);
        Flush(path);
        x_ += h / 2;
        return;
    case 'g':
        Arc(path, x + r, b - r, r, r, 0, 360);
        Line(path, x + h, b - h);
        Line(path, x + h, b + h * 2 / 3);
        // The tail starts where the stem ends. For h = 60 the stem reaches 40 below the baseline
        // and the tail 15 more.
        Arc(path, x + r, b + h * 2 / 3, r, r / 2, 0, 150);
        x_ += h + h / 3;
        return;
    case 'p':
        Line(path, x, b - h);
        Line(path, x, b + h * 4 / 5);
        Flush(path);
        Arc(path, x + r, b - r, r, r, 180, 540);
        x_ += h + h / 4;
        return;
    case '.':
        Line(path, x, b - 3);
        Line(path, x + 3, b);
        x_ += h / 2;
        return;
    case '-':
        Line(path, x, b - h / 2);
        Line(path, x + h, b - h / 2);
        x_ += h + h / 2;
        return;
    default:
        // An unknown character draws nothing and leaves a blank one x-height wide.
        x_ += h;
        return;
    }
}

WordShape& WordShape::Printed(std::string_view letters) {
    Path path;
    for (char letter : letters) {
        Letter(letter, path);
        Flush(path);
    }
    return *this;
}

WordShape& WordShape::Cursive(std::string_view letters) {
    Path path;
    for (char letter : letters)
        Letter(letter, path);
    Flush(path);
    return *this;
}

// The corners are absolute coordinates, and x_ stays where it was.
WordShape& WordShape::Stroke(const std::vector<InkPoint>& corners) {
    Path path;
    for (const InkPoint& p : corners)
        Line(path, p.x, p.y);
    Flush(path);
    return *this;
}

// Pen-up marks are kept, so index i here and in Ys belongs to the same entry of Points().
std::vector<std::int16_t> WordShape::Xs() const {
    std::vector<std::int16_t> xs;
    for (const InkPoint& p : points_)
        xs.push_back(p.x);
    return xs;
}

std::vector<std::int16_t> WordShape::Ys() const {
    std::vector<std::int16_t> ys;
    for (const InkPoint& p : points_)
        ys.push_back(p.y);
    return ys;
}

} // namespace SyntheticInk
