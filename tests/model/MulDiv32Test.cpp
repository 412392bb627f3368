/*
 * Runs tables of worked inputs through two integer helpers: one forms a * b / c rounded to a
 * 32-bit whole number, the other narrows 32 bits to 16. Each row becomes a test instance of its
 * own, which the test body reads through GetParam. Both helpers answer failure with a value that
 * is also a legitimate result, so some rows pin down that overlap.
 */
#include "model/MulDiv32.h"

#include <gtest/gtest.h>

namespace {

struct MulDivCase {
    std::int32_t a, b, c, expected;
    // googletest finds this by argument-dependent lookup and uses it to show the row's inputs in
    // place of raw bytes.
    friend void PrintTo(const MulDivCase& t, std::ostream* out) {
        *out << t.a << " * " << t.b << " / " << t.c;
    }
};

class MulDiv32Test : public ::testing::TestWithParam<MulDivCase> {};

// Halves move away from zero: 7 * 1 / 2 = 3.5 gives 4, and -25 * 100 / 1000 = -2.5 gives -3.
TEST_P(MulDiv32Test, RoundsHalfAwayFromZeroAndAnswersMinOnOverflow) {
    const MulDivCase& t = GetParam();
    EXPECT_EQ(MulDiv32(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MulDiv32Test,
    ::testing::Values(MulDivCase{7, 1, 2, 4}, MulDivCase{-7, 1, 2, -4}, MulDivCase{5, 1, 3, 2},
                      MulDivCase{1, 1, 2, 1}, MulDivCase{-1, 1, 2, -1}, MulDivCase{-3, 1, 2, -2},
                      MulDivCase{5, -1, -3, 2}, MulDivCase{0, 5, -3, 0},
                      MulDivCase{1, 1, 0, INT32_MIN},           // zero divisor
                      MulDivCase{0x40000000, 4, 2, INT32_MIN},  // overflow
                      MulDivCase{0x40000000, -4, 2, INT32_MIN}, // exactly -2^31
                      MulDivCase{INT32_MIN, 1, -1, INT32_MIN},  // +2^31 does not fit
                      MulDivCase{INT32_MIN, 1, 1, INT32_MIN},   // the true value
                      MulDivCase{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
                      MulDivCase{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                      MulDivCase{INT32_MAX, 2, 1, INT32_MIN},
                      MulDivCase{INT32_MAX, INT32_MAX, 1, INT32_MIN}, // high half >= divisor
                      MulDivCase{1000, 100, 200, 500}, MulDivCase{-25, 100, 1000, -3}));

struct ClampCase {
    std::int32_t value;
    std::int16_t expected;
    friend void PrintTo(const ClampCase& t, std::ostream* out) { *out << t.value; }
};

class ClampToShortTest : public ::testing::TestWithParam<ClampCase> {};

// -32768 fits an int16_t yet must become -32767, so the accepted range is symmetric and -32767
// stands both for itself and for no value.
TEST_P(ClampToShortTest, PassesTheDeviceRangeAndAnswersNoValueOutside) {
    EXPECT_EQ(ClampToShort(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampToShortTest,
                         ::testing::Values(ClampCase{0, 0}, ClampCase{32767, 32767},
                                           ClampCase{32768, -32767}, ClampCase{-32766, -32766},
                                           ClampCase{-32767, -32767}, ClampCase{-32768, -32767},
                                           ClampCase{-40000, -32767}, ClampCase{INT32_MAX, -32767},
                                           ClampCase{INT32_MIN, -32767}));

} // namespace
