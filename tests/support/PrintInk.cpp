/*
 * Turns text into pen strokes from a built-in table of letter shapes, for tests that need
 * handwriting without a pen. GlyphOf gives a letter's width and polylines in glyph units, built
 * from straight points and from the arcs of Arc, Bowl and Then. Write scales them to document
 * units, places them letter after letter by Advance, and AddToList wraps the result in CStroke
 * objects. A glyph width of 0 marks a letter the alphabet lacks, and HasGlyph, Advance and Write
 * all rest on that.
 */
#include "tests/support/PrintInk.h"

#include "model/Stroke.h"
#include "platform/ObList.h"

#include <cmath>
#include <numbers>

namespace PrintInk {

namespace {

// Glyphs in units of a tenth of the letter height: the top of tall letters at y 0, the x-height
// at 4, the baseline at 10 and descenders down to 13.
struct P {
    double x;
    double y;
};
using Line = std::vector<P>;
// Each entry of strokes is one pen-down to pen-up line. The blank has a width and no strokes; a
// width of 0 means there is no such glyph.
struct Glyph {
    double width;
    std::vector<Line> strokes;
};

// An arc of centre (cx, cy) and radii (rx, ry) from angle a0 to a1 in degrees (0 to the right, 90
// downward), one point every 22.5 degrees at most.
Line Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
    // A full circle gives 360 / 22.5 = 16 pieces and so 17 points. Short arcs still get two
    // pieces, which keeps a middle point and with it the bend.
    const int pieces = std::max(2, static_cast<int>(std::ceil(std::abs(a1 - a0) / 22.5)));
    Line line;
    for (int i = 0; i <= pieces; ++i) {
        // The angle may run either way: since y grows downward, a rising angle turns clockwise on
        // the page and a falling one counter-clockwise. The direction becomes the order of the
        // stroke's points.
        const double a = (a0 + (a1 - a0) * i / pieces) * std::numbers::pi / 180;
        line.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return line;
}

// Joins two lines into one stroke without lifting the pen, so a gap between the end of a and the
// start of b is drawn as a straight segment.
Line Then(Line a, const Line& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The round body of the small letters: 5 units wide, from the x-height at 4 to the baseline at 10.
// It starts and ends at its right edge, (cx + 2.5, 7).
Line Bowl(double cx) {
    return Arc(cx, 7, 2.5, 3, 0, 360);
}

// Two points, 0.6 units apart, so the dot is a short line at most sizes. At height 10 both round
// to y 2, and Write keeps one point.
Line Dot(double x) {
    return {{x, 1.6}, {x, 2.2}};
}

Glyph GlyphOf(char c) {
    switch (c) {
    case 'a':
        return {5, {Bowl(2.5), {{5, 4}, {5, 10}}}};
    case 'b':
        return {5, {{{0, 0}, {0, 10}}, Bowl(2.5)}};
    case 'c':
        return {5, {Arc(2.5, 7, 2.5, 3, -35, -325)}};
    case 'd':
        return {5, {Bowl(2.5), {{5, 0}, {5, 10}}}};
    case 'e':
        // The bar ends at (5, 7), just where the arc begins at angle 0, so bar and curve are one
        // stroke. Stopping at -320 leaves the letter open at the lower right.
        return {5, {Then({{0, 7}, {5, 7}}, Arc(2.5, 7, 2.5, 3, 0, -320))}};
    case 'f':
        return {4, {Then(Arc(3.5, 1.5, 1.5, 1.5, -20, -180), {{2, 10}}), {{0, 4}, {4, 4}}}};
    case 'g':
        return {5, {Bowl(2.5), Then({{5, 4}, {5, 11.5}}, Arc(2.7, 11.5, 2.3, 1.5, 0, 160))}};
    case 'h':
        return {5, {{{0, 0}, {0, 10}}, Then(Arc(2.5, 6.5, 2.5, 2.5, 180, 360), {{5, 10}})}};
    case 'i':
        return {1, {{{0.5, 4}, {0.5, 10}}, Dot(0.5)}};
    case 'j':
        return {3, {Then({{2.5, 4}, {2.5, 11.5}}, Arc(1.2, 11.5, 1.3, 1.5, 0, 160)), Dot(2.5)}};
    case 'k':
        return {4.5, {{{0, 0}, {0, 10}}, {{4, 4}, {0, 7.5}, {4.5, 10}}}};
    case 'l':
        return {1, {{{0.5, 0}, {0.5, 10}}}};
    case 'm':
        return {7,
                {{{0, 4}, {0, 10}},
                 Then(Arc(1.75, 6, 1.75, 2, 180, 360), {{3.5, 10}}),
                 Then(Arc(5.25, 6, 1.75, 2, 180, 360), {{7, 10}})}};
    case 'n':
        return {5, {{{0, 4}, {0, 10}}, Then(Arc(2.5, 6.5, 2.5, 2.5, 180, 360), {{5, 10}})}};
    case 'o':
        return {5, {Bowl(2.5)}};
    case 'p':
        return {5, {{{0, 4}, {0, 13}}, Bowl(2.5)}};
    case 'q':
        return {5, {Bowl(2.5), {{5, 4}, {5, 13}}}};
    case 'r':
        return {3.5, {{{0, 4}, {0, 10}}, Arc(3, 7, 3, 2.8, 180, 280)}};
    case 's':
        return {4.5,
                {{{4.4, 4.9},
                  {3.4, 4},
                  {1.2, 4},
                  {0.1, 5},
                  {0.4, 6.3},
                  {2.2, 7},
                  {4.2, 7.7},
                  {4.6, 9},
                  {3.6, 10},
                  {1.2, 10},
                  {0, 9.1}}}};
    case 't':
        return {4,
                {Then({{1.5, 1}, {1.5, 8.5}}, Arc(3, 8.5, 1.5, 1.5, 180, 90)), {{0, 4}, {4, 4}}}};
    case 'u':
        return {5, {Then({{0, 4}, {0, 7.5}}, Arc(2.5, 7.5, 2.5, 2.5, 180, 0)), {{5, 4}, {5, 10}}}};
    case 'v':
        return {5, {{{0, 4}, {2.5, 10}, {5, 4}}}};
    case 'w':
        return {7, {{{0, 4}, {1.75, 10}, {3.5, 5}, {5.25, 10}, {7, 4}}}};
    case 'x':
        return {5, {{{0, 4}, {5, 10}}, {{5, 4}, {0, 10}}}};
    case 'y':
        return {5, {{{0, 4}, {2.5, 10}}, {{5, 4}, {2, 12}, {0.5, 13}}}};
    case 'z':
        return {5, {{{0, 4}, {5, 4}, {0, 10}, {5, 10}}}};
    case '0':
        return {5, {Arc(2.5, 5, 2.5, 5, 0, 360)}};
    case '1':
        return {3, {{{0.5, 2}, {2.5, 0}, {2.5, 10}}}};
    case '2':
        return {5, {Then(Arc(2.5, 2.5, 2.5, 2.5, 180, 380), {{0, 10}, {5, 10}})}};
    case '3':
        return {5, {Then(Arc(2.4, 2.5, 2.4, 2.5, 200, 450), Arc(2.5, 7.5, 2.5, 2.5, -90, 160))}};
    case '4':
        return {5, {{{4, 10}, {4, 0}, {0, 7}, {5, 7}}}};
    case '5':
        return {5, {Then({{4.5, 0}, {0.5, 0}, {0.2, 4.5}}, Arc(2.4, 7, 2.6, 3, -120, 150))}};
    case '6':
        // The upper arc ends at (0, 5) and the loop starts at (0, 7.5); the join between them
        // draws the straight left side.
        return {5, {Then(Arc(2.5, 5, 2.5, 5, -60, -180), Arc(2.5, 7.5, 2.5, 2.5, 180, 540))}};
    case '7':
        return {5, {{{0, 0}, {5, 0}, {1.5, 10}}}};
    case '8':
        // The upper loop starts and ends at (2.5, 5), where the lower one begins, so the pen
        // crosses itself there without a jump.
        return {5, {Then(Arc(2.5, 2.5, 2.2, 2.5, 90, -270), Arc(2.5, 7.5, 2.5, 2.5, -90, 270))}};
    case '9':
        return {5, {Then(Arc(2.5, 2.5, 2.5, 2.5, 0, 360), {{5, 10}})}};
    case 'A':
        return {6, {{{0, 10}, {3, 0}, {6, 10}}, {{1.2, 6}, {4.8, 6}}}};
    case 'B':
        return {
            5,
            {{{0, 0}, {0, 10}},
             Then(Then({{0, 0}, {3, 0}}, Arc(3, 2.5, 2, 2.5, -90, 90)),
                  Then({{0, 5}, {3.2, 5}}, Then(Arc(3.2, 7.5, 1.8, 2.5, -90, 90), {{0, 10}})))}};
    case 'D':
        return {5,
                {{{0, 0}, {0, 10}},
                 Then(Then({{0, 0}, {1.5, 0}}, Arc(1.5, 5, 3.5, 5, -90, 90)), {{0, 10}})}};
    case 'E':
        return {4.5, {{{4.5, 0}, {0, 0}, {0, 10}, {4.5, 10}}, {{0, 5}, {3.5, 5}}}};
    case 'H':
        return {5, {{{0, 0}, {0, 10}}, {{5, 0}, {5, 10}}, {{0, 5}, {5, 5}}}};
    case 'T':
        return {5, {{{0, 0}, {5, 0}}, {{2.5, 0}, {2.5, 10}}}};
    case ' ':
        return {4, {}};
    default:
        return {0, {}};
    }
}

constexpr double kGap = 2; // between letters, in glyph units

} // namespace

// Tests the width and not the strokes, because the blank is a glyph without strokes.
bool HasGlyph(char c) {
    return GlyphOf(c).width > 0;
}

// A letter of width 5 at height 100 advances (5 + 2) * 100 / 10 = 70. A missing letter advances 0,
// without even the gap, so it leaves no hole in the word.
int Advance(char c, int height) {
    const Glyph glyph = GlyphOf(c);
    return glyph.width > 0 ? static_cast<int>(std::lround((glyph.width + kGap) * height / 10.0))
                           : 0;
}

std::vector<Stroke> Write(std::string_view text, LPoint topLeft, int height) {
    std::vector<Stroke> strokes;
    std::int32_t x = topLeft.x;
    for (const char c : text) {
        const Glyph glyph = GlyphOf(c);
        for (const Line& line : glyph.strokes) {
            Stroke stroke;
            for (const P& p : line) {
                // Each point is scaled from the glyph itself and rounded once, so rounding errors
                // do not add up along a stroke.
                const LPoint point{x + static_cast<std::int32_t>(std::lround(p.x * height / 10.0)),
                                   topLeft.y +
                                       static_cast<std::int32_t>(std::lround(p.y * height / 10.0))};
                // At small heights neighbouring points round to the same place, and joined lines
                // may repeat their meeting point; repeats are dropped.
                if (stroke.empty() || stroke.back() != point)
                    stroke.push_back(point);
            }
            strokes.push_back(std::move(stroke));
        }
        // Uses the rounded Advance, so letters start exactly where a caller adding up Advance
        // expects them.
        x += Advance(c, height);
    }
    return strokes;
}

// The list gets plain pointers while owner holds the objects, so owner must outlive the list's use
// of them. Growth of owner moves only the smart pointers; the strokes stay where the list points.
void AddToList(const std::vector<Stroke>& strokes, CObList& list,
               std::vector<std::unique_ptr<CStroke>>& owner) {
    for (const Stroke& points : strokes) {
        auto stroke = std::make_unique<CStroke>();
        stroke->AddPoints(points);
        list.AddTail(stroke.get());
        owner.push_back(std::move(stroke));
    }
}

} // namespace PrintInk
