/*
 * Checks that live objects can be counted by class between two moments. A checkpoint notes what is
 * live, Difference compares two checkpoints, and ReportMemoryLeaks takes the end state itself and
 * writes a warning, the counts and the objects to the trace. Each test makes one object before its
 * first checkpoint, to show that older objects neither count as leaks nor offset new ones.
 */
#include "platform/MemoryState.h"

#include "platform/Diagnostics.h"
#include "platform/Object.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class CLeakyThing : public CObject {
    DECLARE_DYNCREATE(CLeakyThing)
};
IMPLEMENT_DYNCREATE(CLeakyThing, CObject)

class COtherThing : public CObject {
    DECLARE_DYNCREATE(COtherThing)
};
IMPLEMENT_DYNCREATE(COtherThing, CObject)

namespace {

TEST(CMemoryStateTest, DifferenceHoldsTheObjectsMadeSinceAndStillLive) {
    auto older = std::make_unique<CLeakyThing>();
    CMemoryState before;
    before.Checkpoint();
    auto first = std::make_unique<CLeakyThing>();
    auto second = std::make_unique<CLeakyThing>();
    auto other = std::make_unique<COtherThing>();
    auto third = std::make_unique<CLeakyThing>();
    second.reset(); // leaves the middle of the live list
    older.reset();  // made before the checkpoint: does not make up for a new one
    CMemoryState after;
    after.Checkpoint();

    CMemoryState difference;
    EXPECT_TRUE(difference.Difference(before, after));
    const auto counts = difference.Counts();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0].runtimeClass, RUNTIME_CLASS(CLeakyThing));
    // Three were made after the checkpoint and one of them was freed, which leaves 2. Subtracting
    // totals would give 1, because older was freed as well.
    EXPECT_EQ(counts[0].count, 2);
    EXPECT_EQ(counts[1].runtimeClass, RUNTIME_CLASS(COtherThing));
    EXPECT_EQ(counts[1].count, 1);
}

TEST(CMemoryStateTest, ObjectMadeAfterTheStartAndNotFreedIsReported) {
    auto older = std::make_unique<COtherThing>(); // live before the start: not a leak
    CMemoryState start;
    start.Checkpoint();
    auto freed = std::make_unique<COtherThing>();
    auto leaked = std::make_unique<CLeakyThing>();
    freed.reset();

    CDiagnosticCapture capture;
    CMemoryState end;
    CMemoryState difference;
    // end has had no Checkpoint call; the report fills it before it compares.
    EXPECT_TRUE(ReportMemoryLeaks(start, end, difference));
    const std::string expected = " WARNING : Memory leaked !\n"
                                 "\nStatistics\n"
                                 "1 CLeakyThing\n"
                                 "\nObjects\n";
    const std::string& trace = capture.TraceText();
    // Fatal on a mismatch, because the substr below throws if the trace is shorter than the
    // expected text.
    ASSERT_EQ(trace.substr(0, expected.size()), expected);
    const std::string objects = trace.substr(expected.size());
    EXPECT_EQ(objects.find('\n'), objects.size() - 1) << objects; // one object line
    EXPECT_EQ(objects.front(), '{');
    // What stands between the braces and after "at" is left out of the comparison.
    EXPECT_NE(objects.find("} a CLeakyThing at "), std::string::npos) << objects;
}

TEST(CMemoryStateTest, CleanRunReportsNothing) {
    auto older = std::make_unique<CLeakyThing>();
    CMemoryState start;
    start.Checkpoint();
    {
        // Both are destroyed at the closing brace, before the end state is taken.
        CLeakyThing made;
        COtherThing alsoMade;
    }
    older.reset(); // made before the start, freed after it
    CDiagnosticCapture capture;
    CMemoryState end;
    CMemoryState difference;
    EXPECT_FALSE(ReportMemoryLeaks(start, end, difference));
    // Without a leak not even the headings are written.
    EXPECT_EQ(capture.TraceText(), "");
}

} // namespace
