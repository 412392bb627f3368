/*
 * Checks that a live CDiagnosticCapture collects failed assertions and trace text, with the inner
 * of two nested captures taking what is traced while it lives.
 */
#include "platform/Diagnostics.h"

#include <gtest/gtest.h>

namespace {

TEST(DiagnosticsTest, AssertionsReportFileAndLineAndGoOn) {
    CDiagnosticCapture capture;
    int evaluated = 0;
    ASSERT(++evaluated == 1);
    // The failing ASSERT must stay directly below, because its reported line is computed as this
    // one plus one.
    const int line = __LINE__ + 1;
    ASSERT(evaluated == 2);
    VERIFY(++evaluated == 2);
    EXPECT_EQ(evaluated, 2);
    ASSERT_EQ(capture.AssertionCount(), 1u);
    EXPECT_EQ(capture.Assertions()[0], (AssertionReport{"DiagnosticsTest.cpp", line}));
}

TEST(DiagnosticsTest, TraceIsFormattedIntoTheInnermostCapture) {
    CDiagnosticCapture outer;
    {
        CDiagnosticCapture inner;
        TRACE("%s %d\n", "packet", 28);
        EXPECT_EQ(inner.TraceText(), "packet 28\n");
    }
    TRACE("after\n");
    EXPECT_EQ(outer.TraceText(), "after\n");
}

} // namespace
