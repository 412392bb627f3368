/*
 * Generates named test strokes from formulas and a seeded generator, and runs a stroke through the
 * stroke encoder in one go. The shape helpers compute in floating point and round each point to
 * whole document units at the end. One generator is passed by reference through the random shapes,
 * so the order in which strokes are made is part of the result. Encoding keeps no state between
 * calls.
 */
#include "tests/support/InkStrokeCorpus.h"

#include "model/StrokeEncoder.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// A linear congruential generator of its own, so that the sequence depends on nothing but the
// seed.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed) {}
    // Both ends are included, and high must not be below low: Between(-3, 3) takes a remainder by
    // 7 and gives -3 to 3. The state wraps modulo 2^32, and the shift drops its lowest 8 bits,
    // which repeat soonest in such a generator.
    int Between(int low, int high) {
        m_state = m_state * 1664525u + 1013904223u;
        return low + static_cast<int>((m_state >> 8) % static_cast<std::uint32_t>(high - low + 1));
    }

private:
    std::uint32_t m_state;
};

LPoint At(double x, double y) {
    return LPoint(static_cast<std::int32_t>(std::lround(x)),
                  static_cast<std::int32_t>(std::lround(y)));
}

// Each point is computed from the start, not from the point before, so rounding does not build up.
// The start counts as a point: 60 points at a step of 11 end 59 * 11 = 649 units along.
std::vector<LPoint> Line(LPoint from, double dx, double dy, int points) {
    std::vector<LPoint> out;
    for (int i = 0; i < points; ++i)
        out.push_back(At(from.x + dx * i, from.y + dy * i));
    return out;
}

// An arc of a circle, `turn` full turns long, a point every `spacing` units.
std::vector<LPoint> Arc(LPoint centre, double radius, double from, double turn, double spacing) {
    // The start angle is in radians but turn is in whole turns; abs lets a negative turn run the
    // other way.
    const double length = 2 * std::numbers::pi * radius * std::abs(turn);
    const int points = std::max(2, static_cast<int>(length / spacing));
    std::vector<LPoint> out;
    // Both ends are included, so there is one point more than steps. Radius 180 and spacing 8 give
    // a length of about 1131, 141 steps and 142 points, the last back on the first.
    for (int i = 0; i <= points; ++i) {
        const double angle = from + 2 * std::numbers::pi * turn * i / points;
        out.push_back(At(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
    }
    return out;
}

// Cursive: a baseline run with a loop every so often (a trochoid).
std::vector<LPoint> Cursive(LPoint start, int letters, double height, double spacing) {
    std::vector<LPoint> out;
    // Points per letter, rounded down: height 60 and spacing 6 give 62, so 8 letters make 496
    // points. The pen moves backwards wherever cos(t) exceeds 0.8, which closes the loops.
    const int perLetter = static_cast<int>(2 * std::numbers::pi * height / spacing);
    for (int i = 0; i < letters * perLetter; ++i) {
        const double t = 2 * std::numbers::pi * i / perLetter;
        out.push_back(
            At(start.x + height * (0.8 * t - std::sin(t)), start.y - height * (1 - std::cos(t))));
    }
    return out;
}

// Legs go by -height and +height in turn, each leaving out its end point so that corners are not
// doubled; the last corner is added after the loop. Width 40, height 120 and spacing 7 give 18
// points a leg, so 12 legs make 217 points.
std::vector<LPoint> Zigzag(LPoint start, int corners, double width, double height, double spacing) {
    std::vector<LPoint> out;
    LPoint from = start;
    for (int c = 0; c < corners; ++c) {
        const double dy = (c % 2 ? height : -height);
        const int points = std::max(2, static_cast<int>(std::hypot(width, dy) / spacing));
        for (int i = 0; i < points; ++i)
            out.push_back(At(from.x + width * i / points, from.y + dy * i / points));
        from = At(from.x + width, from.y + dy);
    }
    out.push_back(from);
    return out;
}

// A line with the pen resting on the way: repeated points and jitter under 4 units.
std::vector<LPoint> Pauses(LPoint start, Random& random) {
    std::vector<LPoint> out;
    LPoint at = start;
    for (int segment = 0; segment < 5; ++segment) {
        for (int i = 0; i < 12; ++i) {
            at.x += 9;
            at.y += 2;
            out.push_back(at);
        }
        // The pen position itself stays put: of the 30 points, 10 are jittered around it and 20
        // repeat it exactly.
        for (int i = 0; i < 30; ++i)
            out.push_back(
                i % 3 ? at : LPoint(at.x + random.Between(-3, 3), at.y + random.Between(-3, 3)));
    }
    return out;
}

std::vector<LPoint> Scribble(LPoint start, int points, Random& random) {
    std::vector<LPoint> out;
    double x = start.x, y = start.y, heading = 0, turn = 0;
    for (int i = 0; i < points; ++i) {
        // Damping keeps the turn below 0.1 / (1 - 0.9) = 1 radian a step, so the path curves
        // smoothly instead of jumping about.
        turn = 0.9 * turn + random.Between(-100, 100) / 1000.0;
        heading += turn;
        const double step = 4 + random.Between(0, 20);
        x += step * std::cos(heading);
        y += step * std::sin(heading);
        out.push_back(At(x, y));
    }
    return out;
}

} // namespace

std::vector<CorpusStroke> MakeInkStrokeCorpus(bool withScribble) {
    // The fixed seed makes every call give the same corpus. An extra draw anywhere changes all the
    // random strokes after it.
    Random random(4110);
    std::vector<CorpusStroke> corpus;
    const LPoint page(1200, 3400);
    corpus.push_back({"dot", {page}});
    corpus.push_back({"dot twice", {page, page}});
    corpus.push_back({"dash", {page, LPoint(page.x + 100, page.y)}});
    corpus.push_back({"short dash", {page, LPoint(page.x + 30, page.y + 12)}});
    corpus.push_back({"line", Line(page, 11, 3, 60)});
    corpus.push_back({"steep line", Line(page, -2, 25, 40)});
    corpus.push_back({"arc", Arc(page, 300, 0.3, 0.4, 12)});
    corpus.push_back({"circle", Arc(page, 180, 0, 1, 8)});
    corpus.push_back({"small circle", Arc(page, 25, 1, 1.1, 4)});
    corpus.push_back({"big circle", Arc(page, 2500, 0, 1, 40)});
    corpus.push_back({"cursive", Cursive(page, 8, 60, 6)});
    corpus.push_back({"loops", Cursive(page, 5, 150, 15)});
    corpus.push_back({"zigzag", Zigzag(page, 12, 40, 120, 7)});
    corpus.push_back({"tall zigzag", Zigzag(page, 6, 20, 900, 30)});
    corpus.push_back({"pauses", Pauses(page, random)});
    // The origin is (0, 0), so these coordinates are themselves the offsets from the stroke's
    // first point.
    corpus.push_back({"edge",
                      {LPoint(0, 0), LPoint(32511, 0), LPoint(32511, -32766),
                       LPoint(-32766, -32766), LPoint(-32766, 32511), LPoint(0, 0)}});
    // The x offset is 32500 after 13 steps and 35000 after 14, so the stroke crosses the limit
    // midway and goes on to 97500.
    corpus.push_back({"past the edge", Line(LPoint(-1000, 5000), 2500, -1900, 40)});
    corpus.push_back(
        {"long jump",
         {page, LPoint(page.x + 20000, page.y - 15000), LPoint(page.x + 20010, page.y - 15000)}});
    for (int i = 0; i < 12; ++i)
        corpus.push_back(
            {"letter " + std::to_string(i),
             Scribble(LPoint(page.x + 300 * i, page.y), 20 + random.Between(0, 80), random)});
    // Last, so that leaving it out does not change the draws of the other strokes.
    if (withScribble)
        corpus.push_back({"scribble", Scribble(page, 5000, random)});
    return corpus;
}

// The empty check must come before points[0], which every call passes as origin. The first point
// is also sent among the points, and the bytes are taken only after the end-of-data call.
CString EncodeWholeStroke(const std::vector<LPoint>& points) {
    CStrokeEncoder encoder;
    encoder.Open();
    if (!encoder.IsOpen() || points.empty())
        return CString();
    encoder.PutPoints(kInkEndStroke, 0, nullptr, points[0]);
    encoder.PutPoints(kInkAddPoints, static_cast<int>(points.size()), points.data(), points[0]);
    encoder.PutPoints(kInkEndStroke, 0, nullptr, points[0]);
    encoder.PutPoints(kInkEndData, 0, nullptr, points[0]);
    return encoder.GetAllBytes();
}
