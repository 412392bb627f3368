/*
 * Checks the stroke model: an origin, 16-bit offsets from it mixed with gap marks, bounds, a pen
 * and encoded bytes. Tests describe strokes as absolute points with kGap for a gap; MakeStroke
 * turns such a list into a stroke and Entries reads it back, so expected values need no packed
 * offsets. Tables of cases cover editing, erasing, refused bytes and drawing, each run by one
 * parameterized test. Splitting and compressing go through the real codec, which does not
 * reproduce points exactly, so those results are mostly compared by distance to the original
 * polyline. The last tests cover lasso selection.
 */
#include "model/Stroke.h"

#include "model/CoordMapper.h"
#include "model/ObjectLifetime.h"
#include "model/StrokeDecoder.h"
#include "platform/Diagnostics.h"
#include "platform/ObList.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/InkRecordWriter.h"
#include "tests/support/PatternImage.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

// Found by argument-dependent lookup for the model's global types.
static void PrintTo(const LPoint& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}
static void PrintTo(const LRect& r, std::ostream* out) {
    *out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
static void PrintTo(const POINT& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}

namespace {

// Stands for a gap mark in the fixtures' lists of absolute points.
constexpr LPoint kGap{std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::min()};

// A stroke of absolute points (the first is the origin) and gap marks, bounds recomputed.
std::unique_ptr<CStroke> MakeStroke(const std::vector<LPoint>& entries) {
    // The first real point added to an empty stroke becomes its origin. Points go through
    // AddPoints, so the rules of that method apply to fixtures as well: offsets are capped and a
    // point equal to the one before it is dropped.
    auto stroke = std::make_unique<CStroke>();
    for (const LPoint& entry : entries) {
        if (entry == kGap)
            stroke->InsertGap(stroke->GetPointCount());
        else
            stroke->AddPoints({&entry, 1});
    }
    stroke->RecalcBounds();
    return stroke;
}

// Every entry as an absolute point, gap marks as kGap.
std::vector<LPoint> Entries(const CStroke& stroke) {
    // The mark has to be tested before GetPointAt is used, since that method turns a mark into an
    // ordinary-looking point 32767 below the origin on both axes.
    std::vector<LPoint> entries;
    for (int i = 0; i < stroke.GetPointCount(); ++i)
        entries.push_back(CStroke::IsGapMark(stroke.GetOffsetAt(i)) ? kGap : stroke.GetPointAt(i));
    return entries;
}

// Raw offsets relative to the origin, with gap marks left in their packed value.
std::vector<POINT> Offsets(const CStroke& stroke) {
    return {stroke.GetOffsets().begin(), stroke.GetOffsets().end()};
}

class CStrokeTest : public ::testing::Test {
protected:
    CFakeDocument m_document;
};

TEST_F(CStrokeTest, StartsEmptyWithAOnePointPen) {
    const CStroke stroke;
    EXPECT_EQ(stroke.GetBounds(), EmptyLRect);
    EXPECT_EQ(stroke.GetPointCount(), 0);
    EXPECT_TRUE(stroke.GetCodecBytes().IsEmpty());
    EXPECT_EQ(stroke.GetPenWidth(), 1);
    EXPECT_EQ(stroke.GetColor(), 0u);
    EXPECT_EQ(stroke.GetJournaled(), 0);
    const CRuntimeClass* runtimeClass = stroke.GetRuntimeClass();
    EXPECT_STREQ(runtimeClass->m_lpszClassName, "CStroke");
    // In MFC a schema of 0xFFFF belongs to a class that can be created dynamically but is not
    // serializable through the archive, so CreateObject is the part that must work.
    EXPECT_EQ(runtimeClass->m_wSchema, 0xFFFF);
    std::unique_ptr<CObject> created(runtimeClass->CreateObject());
    EXPECT_NE(dynamic_cast<CStroke*>(created.get()), nullptr);
}

TEST_F(CStrokeTest, CopyFromTakesEverythingButTheJournaledFlag) {
    auto source = MakeStroke({{10, 20}, {30, 20}, kGap, {40, 50}});
    // A negative width is stored and copied unchanged. It is Draw that turns it into a one-pixel
    // pen.
    source->SetPenWidth(-7);
    source->SetColor(RGB(1, 2, 3));
    // The explicit length keeps the zero byte in the middle. Encoded data may hold zeros, so a
    // copy that stopped at the first one would give length 1 instead of 3.
    source->SetCodecBytes(CString(std::string_view("a\0b", 3)));
    source->SetJournaled(1);
    CStroke copy;
    copy.CopyFrom(*source);
    EXPECT_EQ(Entries(copy), Entries(*source));
    EXPECT_EQ(copy.GetOrigin(), source->GetOrigin());
    EXPECT_EQ(copy.GetBounds(), source->GetBounds());
    EXPECT_EQ(copy.GetCodecBytes().GetLength(), 3);
    EXPECT_EQ(copy.GetPenWidth(), -7);
    EXPECT_EQ(copy.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(copy.GetJournaled(), 0);

    copy.AppendCodecBytes(CString("c"));
    EXPECT_EQ(copy.GetCodecBytes(), CString(std::string_view("a\0bc", 4)));
    copy.Reset();
    EXPECT_EQ(copy.GetPointCount(), 0);
    EXPECT_EQ(copy.GetBounds(), EmptyLRect);
    EXPECT_TRUE(copy.GetCodecBytes().IsEmpty());
}

TEST(CStrokeOffsetTest, PacksXInTheLowHalfAndSignExtends) {
    // -2 is 0xfffe in the low half and 3 is 0x0003 in the high half, giving 0x0003fffe.
    EXPECT_EQ(CStroke::PackOffset({-2, 3}), 0x0003fffeu);
    EXPECT_EQ(CStroke::UnpackOffset(0x8001fffeu), (POINT{-2, NoValue16}));
    EXPECT_EQ(CStroke::PackOffset(GapMark), 0x80018001u);

    CStroke stroke;
    stroke.SetOrigin({100000, -5});
    // MakeOffset keeps the low 16 bits only: 40000 - 65536 is -25536, and -40000 + 65536 is 25536.
    // Callers that need the distance capped have to do so themselves, as AddPoints does.
    EXPECT_EQ(stroke.MakeOffset({100000 + 40000, -5 - 40000}), (POINT{-25536, 25536}))
        << "16 bits, no cap";
    EXPECT_EQ(stroke.OffsetToPoint({-3, 4}), (LPoint{99997, -1}));
    stroke.InsertGap(0);
    // A mark is not refused here; its -32767 is simply added to the origin. Code that walks the
    // entries must call IsGapMark first.
    EXPECT_EQ(stroke.GetPointAt(0), (LPoint{100000 - 32767, -5 - 32767}));
}

// One edit of a stroke. The start list goes through MakeStroke, so the bounds fit the entries
// before act runs, and a difference afterwards comes from act alone.
struct PointCase {
    const char* name;
    std::vector<LPoint> start;
    std::function<void(CStroke&)> act;
    LPoint origin;
    std::vector<LPoint> entries;
    LRect bounds;
};

void PrintTo(const PointCase& c, std::ostream* out) {
    *out << c.name;
}

class CStrokePointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(CStrokePointTest, LeavesTheEntriesAndBounds) {
    const PointCase& c = GetParam();
    auto stroke = MakeStroke(c.start);
    c.act(*stroke);
    EXPECT_EQ(stroke->GetOrigin(), c.origin);
    EXPECT_EQ(Entries(*stroke), c.entries);
    EXPECT_EQ(stroke->GetBounds(), c.bounds);
}

void Add(CStroke& stroke, std::vector<LPoint> points) {
    stroke.AddPoints(points);
}

// Offsets are capped to -32766..32511 on each axis. The cases also record which edits keep the
// bounds up to date: AddPoints widens them, while SetPointAt, InsertPoints, RemovePoints and
// Rebase leave them for the caller to recompute.
const PointCase kPointCases[] = {
    {"AddPointsExample",
     {},
     [](CStroke& s) {
         // The second point repeats the first and is dropped, so two entries remain.
         Add(s, {{1000, 2000}, {1000, 2000}, {1005, 2000}});
     },
     {1000, 2000},
     {{1000, 2000}, {1005, 2000}},
     {1000, 2000, 1005, 2000}},
    {"AddPointsCapsAboveAndWidensByTheStoredPoint",
     {{0, 0}},
     [](CStroke& s) {
         // Both points cap to (32511, 10), and the second is dropped because repeats are judged
         // after capping. The bounds grow to 32511, not to the 40000 that was asked for.
         Add(s, {{40000, 10}, {40001, 10}});
     },
     {0, 0},
     {{0, 0}, {32511, 10}},
     {0, 0, 32511, 10}},
    {"AddPointsCapsBelowWithoutWrapOrGapMark",
     {{0, 0}},
     [](CStroke& s) {
         // Wrapping would turn -40000 into 25536, and an uncapped -32767 would carry the value of
         // the gap mark. Both points cap to (-32766, -32766), so only one is stored.
         Add(s, {{-40000, -32767}, {-32767, -70000}});
     },
     {0, 0},
     {{0, 0}, {-32766, -32766}},
     {-32766, -32766, 0, 0}},
    {"SetPointAtCapsBothWays",
     {{500, 500}, {501, 501}, {502, 502}},
     [](CStroke& s) {
         // The offsets asked for are (40000, -40000) and (-32767, 32511). The last value is
         // exactly the upper limit and stays as it is.
         s.SetPointAt(1, {500 + 40000, 500 - 40000});
         s.SetPointAt(2, {500 - 32767, 500 + 32511});
     },
     {500, 500},
     {{500, 500}, {500 + 32511, 500 - 32766}, {500 - 32766, 500 + 32511}},
     {500, 500, 502, 502}},
    {"InsertPointsLeavesTheBounds",
     {{0, 0}, {10, 0}},
     [](CStroke& s) {
         // The points go in before index 1, in their given order, and 50000 is capped to 32511.
         const LPoint points[] = {{3, -4}, {50000, 6}};
         s.InsertPoints(1, points);
     },
     {0, 0},
     {{0, 0}, {3, -4}, {32511, 6}, {10, 0}},
     {0, 0, 10, 0}},
    {"RecalcBoundsIgnoresGaps",
     {{10, 10}, kGap, {20, 30}, kGap, {5, 40}, kGap},
     [](CStroke& s) {
         // Puts in wrong bounds first. The result starts at 5 and not 0, which shows that
         // RecalcBounds starts afresh and does not widen what was there.
         s.SetBounds({0, 0, 1, 1});
         s.RecalcBounds();
     },
     {10, 10},
     {{10, 10}, kGap, {20, 30}, kGap, {5, 40}, kGap},
     {5, 10, 20, 40}},
    {"RecalcBoundsOfGapsOnlyIsEmpty",
     {kGap, kGap},
     [](CStroke& s) { s.RecalcBounds(); },
     {0, 0},
     {kGap, kGap},
     EmptyLRect},
    {"RebaseOfAWideStrokeCapsAndNeverWraps",
     {{0, 0}, {-30000, 0}, {0, 100}, kGap, {30000, -20000}},
     [](CStroke& s) {
         // The arguments are a first index and a count. A removed point answers with a square
         // reaching one unit to each side, here around (0, 0).
         LRect removed = s.RemovePoints(0, 1);
         EXPECT_EQ(removed, (LRect{-1, -1, 1, 1}));
         // The origin moves to (-30000, 0), so the last point would need an x offset of 60000. It
         // is capped to 32511 and the point moves to x 2511; a wrapped offset would have thrown it
         // to the other side.
         s.Rebase();
         EXPECT_EQ(s.GetOffsetAt(0), (POINT{0, 0}));
     },
     {-30000, 0},
     {{-30000, 0}, {0, 100}, kGap, {-30000 + 32511, -20000}},
     {-30000, -20000, 30000, 100}},
    {"RebaseSkipsALeadingGap",
     {{0, 0}, {7, 7}, kGap, {10, 20}, {12, 25}},
     [](CStroke& s) {
         // Leaves the gap mark as the first entry. Rebase then takes its origin from the first
         // real point, (10, 20), and keeps the mark where it is.
         s.RemovePoints(0, 2);
         s.Rebase();
     },
     {10, 20},
     {kGap, {10, 20}, {12, 25}},
     {0, 0, 12, 25}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CStrokePointTest, ::testing::ValuesIn(kPointCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CStrokeTest, RemovePointsAnswersTheSquaresOfThePointsItRemoved) {
    auto stroke = MakeStroke({{0, 0}, {10, 0}, kGap, {20, 5}, {30, 5}});
    // Removes (10, 0), the gap and (20, 5). Their squares (9, -1, 11, 1) and (19, 4, 21, 6) join
    // into the expected rectangle, to which the gap adds nothing.
    EXPECT_EQ(stroke->RemovePoints(1, 3), (LRect{9, -1, 21, 6}));
    EXPECT_EQ(Entries(*stroke), (std::vector<LPoint>{{0, 0}, {30, 5}}));
    EXPECT_EQ(stroke->RemovePoints(0, 0), (LRect{0, 0, 0, 0}));
    stroke->InsertGap(1);
    EXPECT_EQ(stroke->RemovePoints(1, 1), (LRect{0, 0, 0, 0})) << "a gap mark has no area";
}

TEST_F(CStrokeTest, RemovedSquaresStopAtTheEdgeOfTheCoordinateRange) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    auto stroke = MakeStroke({{kMax, kMin}, {kMax - 5, kMin + 5}});
    // One unit beyond kMax or kMin would overflow and turn the rectangle inside out, so the square
    // is cut off at the limit. The other sides come from the second point: kMax - 5 - 1 and kMin +
    // 5 + 1.
    EXPECT_EQ(stroke->RemovePoints(0, 2), (LRect{kMax - 6, kMin, kMax, kMin + 6}));
}

// Erasing with the eraser (40, 40, 60, 60).
struct EraseCase {
    const char* name;
    std::vector<LPoint> stroke;
    // FALSE only asks whether the eraser touches the stroke and changes nothing.
    BOOL erase;
    BOOL answer;
    std::vector<LPoint> entries;
    // Stays empty when the eraser crosses between two points, because no stored point is removed,
    // even though the stroke is cut.
    LRect invalid;
};

void PrintTo(const EraseCase& c, std::ostream* out) {
    *out << c.name;
}

class CStrokeEraseTest : public ::testing::TestWithParam<EraseCase> {};

TEST_P(CStrokeEraseTest, CutsTheStrokeAtTheEraser) {
    const EraseCase& c = GetParam();
    auto stroke = MakeStroke(c.stroke);
    const LRect boundsBefore = stroke->GetBounds();
    const LRect eraser{40, 40, 60, 60};
    // Starts empty, since EraseRect adds to the rectangle it is given.
    LRect invalid;
    EXPECT_EQ(stroke->EraseRect(eraser, invalid, c.erase), c.answer);
    EXPECT_EQ(Entries(*stroke), c.entries);
    EXPECT_EQ(invalid, c.invalid);
    // A mere test must not touch the bounds, and a stroke that was erased completely keeps its old
    // ones.
    if (!c.erase || c.entries.empty()) {
        EXPECT_EQ(stroke->GetBounds(), boundsBefore);
    } else {
        // The bounds are copied before RecalcBounds, which overwrites them in the stroke.
        const LRect bounds = stroke->GetBounds();
        stroke->RecalcBounds();
        EXPECT_EQ(bounds, stroke->GetBounds()) << "bounds agree with the entries";
    }
}

// Cut points lie on the edge of the eraser. For the corner case, the line from (30, 55) to (55,
// 30) keeps x + y at 85, so it enters at (40, 45) and leaves at (45, 40). A point on the edge
// counts as outside, so erasing again at the same place finds nothing to cut. The two points
// beside a gap are not joined, so an eraser between them does not touch the stroke.
const EraseCase kEraseCases[] = {
    {"HorizontalCrossing",
     {{0, 50}, {100, 50}},
     TRUE,
     TRUE,
     {{0, 50}, {40, 50}, kGap, {60, 50}, {100, 50}},
     {}},
    {"CrossingWithPointsInside",
     {{0, 50}, {45, 50}, {55, 52}, {100, 50}},
     TRUE,
     TRUE,
     {{0, 50}, {40, 50}, kGap, {60, 52}, {100, 50}},
     {54, 51, 56, 53}},
    {"CrossingThroughACorner",
     {{30, 55}, {55, 30}},
     TRUE,
     TRUE,
     {{30, 55}, {40, 45}, kGap, {45, 40}, {55, 30}},
     {}},
    {"WhollyInside", {{45, 45}, {50, 50}, {55, 45}}, TRUE, TRUE, {}, {44, 44, 56, 51}},
    {"StartsInside",
     {{50, 50}, {55, 50}, {100, 50}},
     TRUE,
     TRUE,
     {{60, 50}, {100, 50}},
     {49, 49, 56, 51}},
    {"EndsInside", {{0, 50}, {50, 50}}, TRUE, TRUE, {{0, 50}, {40, 50}}, {49, 49, 51, 51}},
    {"AlreadyCutIsLeftAlone",
     {{0, 50}, {40, 50}, kGap, {60, 50}, {100, 50}},
     TRUE,
     FALSE,
     {{0, 50}, {40, 50}, kGap, {60, 50}, {100, 50}},
     {}},
    {"AlreadyCutRunErasedAgain",
     {{0, 50}, {40, 50}, kGap, {60, 50}, {100, 50}, {100, 45}, {0, 45}},
     TRUE,
     TRUE,
     {{0, 50}, {40, 50}, kGap, {60, 50}, {100, 50}, {100, 45}, {60, 45}, kGap, {40, 45}, {0, 45}},
     {}},
    {"MissIsUnchanged", {{0, 39}, {100, 39}}, TRUE, FALSE, {{0, 39}, {100, 39}}, {}},
    {"TestPassingThroughWithNoPointInside",
     {{0, 50}, {100, 50}},
     FALSE,
     TRUE,
     {{0, 50}, {100, 50}},
     {}},
    {"TestPointInside", {{10, 10}, {50, 50}}, FALSE, TRUE, {{10, 10}, {50, 50}}, {}},
    {"TestNearMiss",
     {{0, 39}, {100, 39}, {100, 0}},
     FALSE,
     FALSE,
     {{0, 39}, {100, 39}, {100, 0}},
     {}},
    {"TestAcrossAGap", {{0, 50}, kGap, {100, 50}}, FALSE, FALSE, {{0, 50}, kGap, {100, 50}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CStrokeEraseTest, ::testing::ValuesIn(kEraseCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CStrokeTest, EraseAddsToTheInvalidArea) {
    auto stroke = MakeStroke({{50, 50}, {52, 50}});
    LRect invalid{100, 100, 110, 110};
    EXPECT_TRUE(stroke->EraseRect({40, 40, 60, 60}, invalid, TRUE));
    // The removed points give (49, 49, 53, 51), which is joined with the rectangle passed in.
    EXPECT_EQ(invalid, (LRect{49, 49, 110, 110}));
}

double DistanceToSegment(LPoint p, LPoint a, LPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // t is the place of the nearest point along the segment, 0 at a and 1 at b; a segment of no
    // length would divide by zero and uses a. For a (0, 0) and b (10, 0), the point (5, 3) gives t
    // 0.5 and distance 3, while (14, 3) gives 1.4, clamped to 1, and distance 5.
    double t = length2 == 0 ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The greatest distance from a point of `points` to the polyline through `run`.
double FarthestFrom(const std::vector<LPoint>& points, const std::vector<LPoint>& run) {
    // The measure goes one way: it finds points that stray from the run, but not parts of the run
    // that have no points near them. The run must not be empty; one point is enough, because the
    // first distance is taken to a segment of no length.
    double farthest = 0;
    for (const LPoint& p : points) {
        double nearest = DistanceToSegment(p, run.front(), run.front());
        for (std::size_t i = 1; i < run.size(); ++i)
            nearest = std::min(nearest, DistanceToSegment(p, run[i - 1], run[i]));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

// A fast, jittery random walk: many short curve pieces, so many bytes.
std::vector<LPoint> Scribble(int count) {
    std::vector<LPoint> points{{10000, 10000}};
    // A fixed seed gives the same walk on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        // Unsigned arithmetic wraps by definition. The high half is used because the low bits of
        // such a generator repeat after a short period. For a range of 40 the remainder is 0 to
        // 80, giving steps from -40 to 40.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(2 * range + 1)) - range;
    };
    for (int i = 1; i < count; ++i)
        points.push_back({points.back().x + next(40), points.back().y + next(40)});
    return points;
}

std::vector<LPoint> Arc(LPoint centre, int radius, double from, double to, int steps) {
    // Both ends are included, so there are steps + 1 points, and a full turn ends on the point
    // where it began.
    std::vector<LPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = from + (to - from) * i / steps;
        points.push_back({centre.x + static_cast<int>(std::lround(radius * std::cos(a))),
                          centre.y + static_cast<int>(std::lround(radius * std::sin(a)))});
    }
    return points;
}

// How far a decoded point may lie from the polyline it was encoded from.
constexpr double kCodecTolerance = 12.0;

std::vector<CStroke*> Pieces(CObList& list) {
    // Copies the pointers, so that callers can delete the strokes without walking the list
    // meanwhile. The cast relies on the list holding nothing but strokes.
    std::vector<CStroke*> pieces;
    for (CObject* object : list)
        pieces.push_back(static_cast<CStroke*>(object));
    return pieces;
}

class CStrokeSplitTest : public CStrokeTest {
protected:
    // Deletes whatever the list still holds, so a test that puts a local stroke in it must see
    // that stroke removed before it ends.
    void TearDown() override {
        for (CStroke* piece : Pieces(m_out))
            DeleteWithUndo(piece);
    }
    CObList m_out;
};

TEST_F(CStrokeSplitTest, MakesOneRebasedPiecePerRunAndNoEmptyOne) {
    const std::vector<LPoint> arc = Arc({1000, 1000}, 300, 0, std::numbers::pi, 60);
    const std::vector<LPoint> line{{2000, 500}, {2050, 520}, {2100, 540}, {2150, 560}};
    // Two neighbouring gaps and a gap at the end would each give an empty piece if runs without
    // points were not skipped.
    std::vector<LPoint> entries{{900, 900}, kGap};
    entries.insert(entries.end(), arc.begin(), arc.end());
    entries.insert(entries.end(), {kGap, kGap});
    entries.insert(entries.end(), line.begin(), line.end());
    entries.push_back(kGap);
    auto stroke = MakeStroke(entries);
    stroke->SetPenWidth(-3);
    stroke->SetColor(RGB(9, 8, 7));
    const std::vector<LPoint> before = Entries(*stroke);
    // Shows that a successful split replaces the old contents of the list: three pieces are left
    // and not four. The stroke is a local variable, so the list must drop it without deleting it.
    CStroke sentinel;
    m_out.AddTail(&sentinel);

    ASSERT_TRUE(stroke->SplitAtGaps(m_out));
    const std::vector<CStroke*> pieces = Pieces(m_out);
    ASSERT_EQ(pieces.size(), 3u);
    const std::vector<LPoint> runs[] = {{{900, 900}}, arc, line};
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const CStroke& piece = *pieces[i];
        ASSERT_GT(piece.GetPointCount(), 0);
        EXPECT_EQ(piece.GetOffsetAt(0), (POINT{0, 0}));
        EXPECT_EQ(piece.GetOrigin(), runs[i].front());
        // Pieces pass through the codec, so their points are near the run but need not be equal to
        // its points.
        EXPECT_LE(FarthestFrom(Entries(piece), runs[i]), kCodecTolerance);
        EXPECT_FALSE(piece.GetCodecBytes().IsEmpty());
        EXPECT_EQ(piece.GetPenWidth(), -3);
        EXPECT_EQ(piece.GetColor(), RGB(9, 8, 7));
        const LRect bounds = piece.GetBounds();
        EXPECT_LE(bounds.left, bounds.right);
    }
    EXPECT_EQ(Entries(*stroke), before) << "the stroke itself is not changed";
}

// The two zero answers differ in their effect: without a gap the list is left alone, with gaps
// only it is emptied. A caller must not take zero to mean an unchanged list.
TEST_F(CStrokeSplitTest, AnswersZeroWithoutAGapAndEmptiesTheListForGapsOnly) {
    CStroke sentinel;
    m_out.AddTail(&sentinel);
    EXPECT_FALSE(MakeStroke({{0, 0}, {5, 5}})->SplitAtGaps(m_out));
    EXPECT_EQ(m_out.GetCount(), 1);
    EXPECT_FALSE(MakeStroke({kGap, kGap})->SplitAtGaps(m_out));
    EXPECT_EQ(m_out.GetCount(), 0);
}

TEST_F(CStrokeSplitTest, FailedCreationKeepsEverything) {
    auto stroke = MakeStroke({{0, 0}, {10, 10}, kGap, {20, 20}, kGap, {30, 30}});
    const std::vector<LPoint> before = Entries(*stroke);
    CStroke sentinel;
    m_out.AddTail(&sentinel);
    {
        // One creation fails in a split that needs three pieces. The list still holds only its old
        // entry, so no partial result reaches the caller.
        const ScopedCreateFailure failure(1);
        EXPECT_FALSE(stroke->SplitAtGaps(m_out));
        EXPECT_EQ(failure.FailedCount(), 1);
    }
    EXPECT_EQ(Entries(*stroke), before);
    ASSERT_EQ(m_out.GetCount(), 1);
    EXPECT_EQ(m_out.GetHead(), &sentinel);
    // The sentinel is a local variable and must leave the list before TearDown deletes what is in
    // it.
    m_out.RemoveAll();
}

// Points far apart in every direction: too many bits for the encoder's output.
std::vector<LPoint> TooLongForTheEncoder() {
    std::vector<LPoint> points{{0, 0}};
    // The remainders spread the points over -30000..29999 on both axes. That is within the offset
    // limits from the origin (0, 0), so no point is capped and the length of the output is the
    // only obstacle.
    for (int i = 1; i < 3000; ++i)
        points.push_back({(i * 7919) % 60000 - 30000, (i * 104729) % 60000 - 30000});
    return points;
}

TEST_F(CStrokeTest, OnePointStrokeCompressesToTwoBytes) {
    auto stroke = MakeStroke({{500, 700}});
    // TRUE gives up the points once the bytes are made, and TRUE for Decompress gives up the bytes
    // in turn. The origin is kept outside the bytes: the same two bytes encode a point at (0, 0),
    // yet this stroke comes back at (500, 700).
    EXPECT_TRUE(stroke->Compress(TRUE));
    EXPECT_EQ(stroke->GetCodecBytes(), CString(std::string_view("\x31\x05", 2)));
    EXPECT_EQ(stroke->GetPointCount(), 0);
    EXPECT_EQ(stroke->Decompress(TRUE), 1);
    EXPECT_EQ(Offsets(*stroke), (std::vector<POINT>{{0, 0}}));
    EXPECT_EQ(stroke->GetBounds(), (LRect{500, 700, 500, 700}));
    EXPECT_TRUE(stroke->GetCodecBytes().IsEmpty());
}

TEST_F(CStrokeTest, LongScribbleDecompressesWhole) {
    const std::vector<LPoint> scribble = Scribble(3200);
    auto stroke = MakeStroke(scribble);
    ASSERT_TRUE(stroke->Compress(TRUE));
    EXPECT_GT(stroke->GetCodecBytes().GetLength(), 2048);
    const int count = stroke->Decompress(FALSE);
    ASSERT_GT(count, 0);
    // Checks the end on its own, because FarthestFrom would not notice a missing tail. With one
    // point on each side it is the plain distance between them.
    EXPECT_LE(FarthestFrom({stroke->GetPointAt(count - 1)}, {scribble.back()}), 6.0);
    EXPECT_LE(FarthestFrom(Entries(*stroke), scribble), 2 * kCodecTolerance) << "a jittery walk";
}

TEST_F(CStrokeTest, StrokeTooLongForTheEncoderFailsAndKeepsItsPoints) {
    auto stroke = MakeStroke(TooLongForTheEncoder());
    const std::vector<LPoint> before = Entries(*stroke);
    CDiagnosticCapture capture;
    // The points survive in spite of TRUE, because they are given up only on success. The bytes
    // that did fit stay in the stroke, so having bytes is no proof of a complete encoding; the
    // answer is.
    EXPECT_FALSE(stroke->Compress(TRUE));
    EXPECT_EQ(Entries(*stroke), before);
    EXPECT_GT(stroke->GetCodecBytes().GetLength(), 0);
    EXPECT_NE(capture.TraceText().find("cut short"), std::string::npos);
}

TEST_F(CStrokeTest, SplitKeepsEveryPointOfARunTheEncoderCannotHold) {
    const std::vector<LPoint> run = TooLongForTheEncoder();
    std::vector<LPoint> entries = run;
    entries.push_back(kGap);
    entries.push_back({5, 5});
    auto stroke = MakeStroke(entries);
    CObList out;
    CDiagnosticCapture capture;
    ASSERT_TRUE(stroke->SplitAtGaps(out));
    const std::vector<CStroke*> pieces = Pieces(out);
    ASSERT_EQ(pieces.size(), 2u);
    // This piece keeps its exact points instead of a decoded approximation. It is compared with a
    // stroke built by MakeStroke, so both sides follow the same rules for repeats and caps.
    EXPECT_EQ(Entries(*pieces[0]), Entries(*MakeStroke(run)));
    EXPECT_EQ(pieces[0]->GetBounds(), MakeStroke(run)->GetBounds());
    // The list is local to this test, so no TearDown deletes these pieces.
    for (CStroke* piece : pieces)
        DeleteWithUndo(piece);
}

struct BadBytesCase {
    const char* name;
    // Makes the bad bytes from a valid encoding, which the cutting cases shorten and the others
    // ignore.
    std::function<CString(const CString& good)> bytes;
};

void PrintTo(const BadBytesCase& c, std::ostream* out) {
    *out << c.name;
}

class CStrokeBadBytesTest : public ::testing::TestWithParam<BadBytesCase> {};

TEST_P(CStrokeBadBytesTest, DecompressAnswersZeroAndKeepsThePoints) {
    auto source = MakeStroke(Arc({0, 0}, 400, 0, 5, 80));
    ASSERT_TRUE(source->Compress(FALSE));
    const CString good = source->GetCodecBytes();
    // Makes sure that there is enough to cut, so that half of the bytes is a damaged record and
    // not an empty string.
    ASSERT_GT(good.GetLength(), 8);
    auto stroke = MakeStroke({{7, 7}, {9, 9}});
    const std::vector<LPoint> before = Entries(*stroke);
    const LRect bounds = stroke->GetBounds();
    const CString bad = GetParam().bytes(good);
    // The stroke now holds both points and bytes, so a refusal that had already cleared or
    // replaced the points would show.
    stroke->SetCodecBytes(bad);
    CDiagnosticCapture capture;
    EXPECT_EQ(stroke->Decompress(TRUE), 0);
    EXPECT_EQ(Entries(*stroke), before);
    EXPECT_EQ(stroke->GetBounds(), bounds);
    EXPECT_EQ(stroke->GetCodecBytes(), bad) << "refused bytes are kept";
    // Empty bytes are refused as well, but a trace message is not required for them.
    if (!bad.IsEmpty()) {
        EXPECT_FALSE(capture.TraceText().empty());
    }
}

// Losing just the last byte is enough for a refusal, so Decompress does not settle for the part it
// could read. The longest case is one byte over the size of the decoder's buffer.
const BadBytesCase kBadBytesCases[] = {
    {"Empty", [](const CString&) { return CString(); }},
    {"CutInTheMiddleOfARecord",
     [](const CString& good) { return good.Left(good.GetLength() / 2); }},
    {"CutBeforeTheEndOfData", [](const CString& good) { return good.Left(good.GetLength() - 1); }},
    {"Corrupt", [](const CString&) { return CString('\0', 40); }},
    {"LongerThanAnEncoderWrites",
     [](const CString&) { return CString('\x05', CStrokeDecoder::kBufferBytes + 1); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, CStrokeBadBytesTest, ::testing::ValuesIn(kBadBytesCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CStrokeTest, CompressAssertsThatTheFirstEntryIsTheOrigin) {
    auto stroke = MakeStroke({{0, 0}, {10, 0}});
    // Moves the first entry but not the origin, so its offset becomes (3, 3). Rebase is what
    // restores the offset (0, 0) that Compress expects.
    stroke->SetPointAt(0, {3, 3});
    CDiagnosticCapture capture;
    stroke->Compress(FALSE);
    ASSERT_GE(capture.AssertionCount(), 1u);
    EXPECT_NE(capture.Assertions()[0].file.find("Stroke.cpp"), std::string::npos);
}

TEST_F(CStrokeTest, DecodeCurvesOfAStrokeGivesItsControlPoints) {
    constexpr int kPieces = 3;
    InkRecordWriter writer;
    writer.FirstCurve(std::nullopt, {6, 2}, {1, 0}, {0, 1});
    for (int i = 1; i < kPieces; ++i)
        writer.NextCurve({5, 4}, {0, 1}, {1, 0});
    CStroke curves;
    curves.SetCodecBytes(writer.EndOfData().String());
    CStrokeDecoder decoder;
    std::vector<POINT> points;
    // The first curve has four control points, and each further one adds three because it starts
    // where the last ended: 3 * 3 + 1 is 10.
    EXPECT_EQ(decoder.DecodeCurves(curves, points), 3 * kPieces + 1);

    auto polyline = MakeStroke({{0, 0}, {100, 0}});
    ASSERT_TRUE(polyline->Compress(FALSE));
    EXPECT_EQ(decoder.DecodeCurves(*polyline, points), 2);
}

// Drawing, at one device pixel per 10 document units.
struct DrawCase {
    const char* name;
    int rop;
    BOOL fullWidth;
    std::int16_t penWidth;
    LPoint at;
    bool penFails;
    BOOL answer;
    // Draw takes one pixel for a width of zero or less, and for not-XOR drawing unless full width
    // is asked for.
    int width; // of the pen drawn with; 0 when nothing is drawn
};

void PrintTo(const DrawCase& c, std::ostream* out) {
    *out << c.name;
}

class CStrokeDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(CStrokeDrawTest, DrawsWithItsPenAndPutsTheOldOneBack) {
    const DrawCase& c = GetParam();
    const RECT device{0, 0, 640, 480};
    const LRect logical{0, 0, 6400, 4800};
    const CCoordMapper mapper(&device, &logical);
    // The gap lies between the second and third point, so a correct drawing has a line and a
    // separate dot.
    auto stroke = MakeStroke({c.at, {c.at.x + 100, c.at.y}, kGap, {c.at.x + 200, c.at.y}});
    stroke->SetPenWidth(c.penWidth);
    stroke->SetColor(RGB(10, 20, 30));
    CRecordingDC dc;
    CPen old(PS_DASH, 3, RGB(1, 2, 3));
    dc.SelectObject(&old);
    dc.SetROP2(c.rop);
    // Drops the calls made while setting up, so that the first recorded call is the pen chosen by
    // Draw.
    dc.Clear();
    BOOL answer;
    {
        // Held by pointer because only some cases need the failure. The block ends it before the
        // results are checked.
        std::unique_ptr<ScopedPenFailure> failure;
        if (c.penFails)
            failure = std::make_unique<ScopedPenFailure>();
        answer = stroke->Draw(dc, mapper, c.fullWidth);
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(dc.GetCurrentPen(), old.GetLogPen());
    if (c.width == 0) {
        // A refused drawing selects no pen at all, so there is none to put back.
        EXPECT_TRUE(dc.Calls().empty());
        return;
    }
    ASSERT_GE(dc.Calls().size(), 3u);
    // The fields are the pen style, the width and the colour as red, green and blue in hex: 10,
    // 20, 30 is 0a141e. The last call must be the old dashed pen again.
    EXPECT_EQ(dc.Calls().front(), "Pen 0 " + std::to_string(c.width) + " #0a141e");
    EXPECT_EQ(dc.Calls().back(), "Pen 1 3 #010203");
    // The expected lines come from the mapper itself, so this test covers only what Draw adds to
    // it. The check for an empty reference prevents two empty lists from passing as equal.
    CRecordingDC reference;
    mapper.DrawPolyline(reference, stroke->GetOffsets(), c.at.x, c.at.y);
    EXPECT_EQ(dc.DrawingCalls(), reference.DrawingCalls());
    EXPECT_FALSE(reference.DrawingCalls().empty());
}

const DrawCase kDrawCases[] = {
    {"NotXorIsOnePixel", R2_NOTXORPEN, FALSE, 20, {1000, 1000}, false, TRUE, 1},
    {"CopyModeIsThePenWidth", R2_COPYPEN, FALSE, 20, {1000, 1000}, false, TRUE, 20},
    {"FullWidthInNotXor", R2_NOTXORPEN, TRUE, 20, {1000, 1000}, false, TRUE, 20},
    {"NegativeWidthIsOnePixel", R2_COPYPEN, FALSE, -20, {1000, 1000}, false, TRUE, 1},
    {"ZeroWidthIsOnePixel", R2_COPYPEN, TRUE, 0, {1000, 1000}, false, TRUE, 1},
    {"NotVisible", R2_COPYPEN, FALSE, 20, {9000, 9000}, false, FALSE, 0},
    {"PenFails", R2_COPYPEN, FALSE, 20, {1000, 1000}, true, FALSE, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, CStrokeDrawTest, ::testing::ValuesIn(kDrawCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CStrokeTest, NotXorDrawingTwiceRestoresTheImage) {
    const RECT device{0, 0, 64, 48};
    const LRect logical{0, 0, 640, 480};
    const CCoordMapper mapper(&device, &logical);
    auto stroke = MakeStroke({{50, 50}, {300, 120}, {310, 400}, kGap, {500, 60}});
    stroke->SetPenWidth(30);
    stroke->SetColor(RGB(200, 30, 90));
    const QImage original = PatternImage();
    QImage image = original;
    auto draw = [&] {
        // The device context ends with each call, so the image is read only when drawing is
        // finished.
        CQtDC dc(image);
        dc.SetROP2(R2_NOTXORPEN);
        EXPECT_TRUE(stroke->Draw(dc, mapper, FALSE));
    };
    draw();
    // These are the first two points and the lone point after the gap, at 10 units to a pixel.
    // Without this check a Draw that did nothing would pass the comparison at the end.
    for (const QPoint at : {QPoint(5, 5), QPoint(30, 12), QPoint(50, 6)})
        EXPECT_NE(image.pixel(at), original.pixel(at)) << at.x() << "," << at.y();
    EXPECT_EQ(image.pixel(QPoint(40, 40)), original.pixel(QPoint(40, 40)));
    // Not-XOR is its own inverse: combining a pixel with the same pen colour twice gives the first
    // value back.
    draw();
    EXPECT_EQ(image, original);
}

// Lasso strokes.
std::unique_ptr<CStroke> Circle(LPoint centre, int radius, double turn) {
    // turn is the part of a full circle that is drawn, so 1.0 closes the circle and 0.5 leaves a
    // half.
    return MakeStroke(Arc(centre, radius, 0, 2 * std::numbers::pi * turn, 72));
}

TEST_F(CStrokeTest, WindsAroundTheCentreOfAWholeCircleOnly) {
    const LPoint centre{5000, 5000};
    EXPECT_TRUE(Circle(centre, 1000, 1.0)->WindsAround(centre));
    EXPECT_FALSE(Circle(centre, 1000, 0.5)->WindsAround(centre));
    EXPECT_FALSE(Circle(centre, 1000, 1.0)->WindsAround({7000, 5000})) << "outside";
    // The point (0, 0) stands for the centre of the bounds. As a real position it lies far outside
    // this circle and would answer FALSE.
    EXPECT_TRUE(Circle(centre, 1000, 1.0)->WindsAround({0, 0})) << "the bounds' centre";
    EXPECT_FALSE(MakeStroke({{0, 0}})->WindsAround({0, 0}));
}

TEST_F(CStrokeTest, IsLassoedTakesWhatLiesMostlyInsideAndIsWoundAround) {
    auto lasso = Circle({5000, 5000}, 1000, 1.0);
    ASSERT_EQ(lasso->GetBounds(), (LRect{4000, 4000, 6000, 6000}));
    // 60% inside the bounds, its centre inside the circle: refused before the winding test.
    EXPECT_FALSE(lasso->IsLassoed({3960, 4950, 4060, 5050}));
    // 80 of the 100 units of width lie right of the lasso's edge at 4000, against 60 in the
    // refused case, so the limit is somewhere between the two.
    EXPECT_TRUE(lasso->IsLassoed({3980, 4950, 4080, 5050}));
    // An area without size has no share to compute, so a division by its size must be avoided.
    EXPECT_TRUE(lasso->IsLassoed({5000, 5000, 5000, 5000})) << "zero size";
    // The bounds of this half circle run from y 5000 to 6000, so only half of the area lies in
    // them.
    EXPECT_FALSE(Circle({5000, 5000}, 1000, 0.5)->IsLassoed({4900, 4900, 5100, 5100}));
}

TEST_F(CStrokeTest, LassoWithFarOutPointsDecidesRight) {
    // A square of 64000 units about the origin, sampled every 1000, first point at its centre.
    std::vector<LPoint> square{{0, 0}};
    const LPoint corners[] = {
        {-32000, -32000}, {32000, -32000}, {32000, 32000}, {-32000, 32000}, {-32000, -32000}};
    for (int c = 0; c + 1 < 5; ++c)
        for (int i = 0; i < 64; ++i)
            square.push_back({corners[c].x + (corners[c + 1].x - corners[c].x) / 64 * i,
                              corners[c].y + (corners[c + 1].y - corners[c].y) / 64 * i});
    // Closes the square; the loops stop one step before the end of each side.
    square.push_back(corners[4]);
    auto lasso = MakeStroke(square);
    // The farthest corner is 42000 away on both axes. One product of such distances is
    // 1,764,000,000, and the sum of two no longer fits in a signed 32-bit integer.
    EXPECT_TRUE(lasso->WindsAround({-10000, -10000})) << "corners 59,000 units away";
    EXPECT_FALSE(lasso->WindsAround({100000, -100000}));
    EXPECT_TRUE(lasso->IsLassoed({-30000, -30000, 30000, 30000})) << "an area past 32 bits";
}

} // namespace
