// The wait cursor's nesting and the memory blocks that tests can make fail.
#include "platform/WaitCursor.h"

#include "platform/Diagnostics.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

namespace {

TEST(CWaitCursorTest, ShowsFromTheFirstBeginToTheLastEnd) {
    CCountingWaitCursor counter;
    {
        CWaitCursor outer;
        {
            CWaitCursor inner;
            EXPECT_EQ(counter.Depth(), 2);
        }
        EXPECT_EQ(counter.Depth(), 1);
    }
    CWaitCursor again;
    // Three cursors began but only two showings count: inner started while outer was already
    // showing, and again started from depth 0.
    EXPECT_EQ(counter.ShownCount(), 2);
    EXPECT_EQ(counter.MaxDepth(), 2);
}

TEST(CWaitCursorTest, AnUnmatchedEndIsAssertedAndIgnored) {
    CDiagnosticCapture capture;
    EndWaitCursor();
    EXPECT_EQ(capture.AssertionCount(), 1u);
    // The depth stays at 0 and does not go to -1.
    EXPECT_EQ(WaitCursorDepth(), 0);
}

TEST(AllocateBlockTest, FailsOnDemandAndNests) {
    ASSERT_TRUE(AllocateBlock(16));
    EXPECT_EQ(*AllocateBlock(3), (std::vector<BYTE>{0, 0, 0}));
    // Lets one allocation through and then fails one. The inner override takes the failing call in
    // its block without using up this one's failure, so the next call after the block fails and
    // the one after that succeeds.
    ScopedAllocationFailure outer(1, 1);
    EXPECT_TRUE(AllocateBlock(1));
    {
        ScopedAllocationFailure inner;
        EXPECT_FALSE(AllocateBlock(1));
        EXPECT_EQ(inner.FailedCount(), 1);
    }
    EXPECT_FALSE(AllocateBlock(1));
    EXPECT_TRUE(AllocateBlock(1));
    EXPECT_EQ(outer.FailedCount(), 1);
}

} // namespace
