// The three builds of the support layer, linked into one program side by side.
#include "pen/portlib/BridgePortLib.h"
#include "pen/portlib/GesturePortLib.h"
#include "pen/portlib/InkPortLib.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// The calls every build has, by build.
#define PORTLIB_BUILD_TRAITS(Name, Ns)                                                             \
    struct Name {                                                                                  \
        using Hook = Ns::MemAllocHook;                                                             \
        using Int = Ns::PortInt;                                                                   \
        static constexpr std::uint32_t kLimit = Ns::kMemSizeLimit;                                 \
        static void SetHook(Hook* hook) { Ns::SetMemAllocHook(hook); }                             \
        static Ns::MemHandle Alloc(std::uint32_t size) { return Ns::MemAlloc(size); }              \
        static void* Lock(Ns::MemHandle h) { return Ns::MemLock(h); }                              \
        static int Unlock(Ns::MemHandle h) { return Ns::MemUnlock(h); }                            \
        static int Free(Ns::MemHandle h) { return Ns::MemFree(h); }                                \
        static void* AllocLock(std::uint32_t size) { return Ns::MemAllocLock(size); }              \
        static int FreeLock(void* p) { return Ns::MemFreeLock(p); }                                \
        static Int Abs(Int v) { return Ns::PortAbs(v); }                                           \
        static std::int32_t Labs(std::int32_t v) { return Ns::PortLabs(v); }                       \
        static std::string Itoa(Int v, int radix) {                                                \
            char buffer[Ns::kPortNumberTextSize];                                                  \
            return Ns::PortItoa(v, buffer, radix);                                                 \
        }                                                                                          \
        static std::string Ltoa(std::int32_t v, int radix) {                                       \
            char buffer[Ns::kPortNumberTextSize];                                                  \
            return Ns::PortLtoa(v, buffer, radix);                                                 \
        }                                                                                          \
        static std::int32_t Atol(const char* t) { return Ns::PortAtol(t); }                        \
        static std::int32_t Atoi(const char* t) { return Ns::PortAtoi(t); }                        \
    }
// Each struct gives one namespace's functions the same static names, so that a single typed test
// body can run against all three builds. The number functions return a std::string because their
// buffer ends with the call.
PORTLIB_BUILD_TRAITS(InkBuild, InkPortLib);
PORTLIB_BUILD_TRAITS(GestureBuild, GesturePortLib);
PORTLIB_BUILD_TRAITS(BridgeBuild, BridgePortLib);
#undef PORTLIB_BUILD_TRAITS

using Builds = ::testing::Types<InkBuild, GestureBuild, BridgeBuild>;

// Installs a fresh hook for the build for the life of a test.
template <typename Build>
class HookedTest : public ::testing::Test {
protected:
    void SetUp() override { Build::SetHook(&hook); }
    void TearDown() override {
        // The hook is a member of the test, so the build must let go of its address before the
        // test object is destroyed.
        Build::SetHook(nullptr);
        // Fails any test that leaves a block allocated, even when its own checks pass.
        EXPECT_EQ(hook.liveBlocks, 0);
    }
    typename Build::Hook hook;
};

template <typename Build>
class MemAllocTest : public HookedTest<Build> {};
// Runs each test of the suite once per build. The bodies reach the hook through this-> because the
// base class depends on the type parameter.
TYPED_TEST_SUITE(MemAllocTest, Builds);

TYPED_TEST(MemAllocTest, ExactlyTheLimitSucceedsAndOneByteMoreAllocatesNothing) {
    using B = TypeParam;
    // The ink build has a limit a tenth of the size of the other two.
    EXPECT_EQ(B::kLimit, (std::is_same_v<B, InkBuild> ? 300000u : 3000000u));
    struct Case {
        std::uint32_t size;
        bool succeeds;
    };
    // Size 0 is a valid request that yields a real block. The largest 32-bit size is there because
    // adding anything to it would wrap round to a small number and could slip under the limit.
    for (const Case& c : {Case{0, true}, Case{B::kLimit, true}, Case{B::kLimit + 1, false},
                          Case{0xffffffffu, false}}) {
        SCOPED_TRACE(c.size);
        // The hook counts allocations over the whole test, so each case compares the difference. A
        // refused size must not even reach the count.
        const long before = this->hook.allocations;
        auto handle = B::Alloc(c.size);
        EXPECT_EQ(handle != nullptr, c.succeeds);
        EXPECT_EQ(this->hook.liveBlocks, c.succeeds ? 1 : 0);
        EXPECT_EQ(this->hook.allocations - before, c.succeeds ? 1 : 0);
        // For the refused sizes the handle is null, which freeing accepts.
        B::Free(handle);

        void* address = B::AllocLock(c.size);
        EXPECT_EQ(address != nullptr, c.succeeds);
        EXPECT_EQ(this->hook.liveBlocks, c.succeeds ? 1 : 0);
        B::FreeLock(address);
        EXPECT_EQ(this->hook.liveBlocks, 0);
    }
}

TYPED_TEST(MemAllocTest, BlocksAreZeroFilledAlignedAndKeepTheirHandle) {
    using B = TypeParam;
    auto handle = B::Alloc(1000);
    ASSERT_NE(handle, nullptr);
    auto* bytes = static_cast<unsigned char*>(B::Lock(handle));
    ASSERT_NE(bytes, nullptr);
    // The memory must suit any ordinary type, not just bytes.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    bytes[999] = 7;
    EXPECT_EQ(B::Unlock(handle), 1);
    // Locking the handle again has to lead to the same contents, so the byte written before the
    // unlock must still be there.
    auto* again = static_cast<unsigned char*>(B::Lock(handle));
    EXPECT_EQ(again[999], 7);
    B::Unlock(handle);
    EXPECT_EQ(B::Free(handle), 1);
}

// Freeing null counts as success and answers 1, so callers can release a handle without testing
// whether it was ever allocated.
TYPED_TEST(MemAllocTest, NullArgumentsDoNothing) {
    using B = TypeParam;
    EXPECT_EQ(B::Lock(nullptr), nullptr);
    EXPECT_EQ(B::Free(nullptr), 1);
    EXPECT_EQ(B::FreeLock(nullptr), 1);
    EXPECT_EQ(this->hook.liveBlocks, 0);
}

TYPED_TEST(MemAllocTest, HookFailsTheKthAllocationAndTheKthLock) {
    using B = TypeParam;
    // Counted from the start of this test, since the hook is new for each one: the first block
    // succeeds and the second fails.
    this->hook.failAllocation = 2;
    void* first = B::AllocLock(8);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(B::AllocLock(8), nullptr);
    EXPECT_EQ(this->hook.liveBlocks, 1);
    B::FreeLock(first);

    // A failed lock inside MemAllocLock frees the block it allocated.
    this->hook.failLock = this->hook.locks + 1;
    EXPECT_EQ(B::AllocLock(8), nullptr);
    EXPECT_EQ(this->hook.liveBlocks, 0);
}

template <typename Build>
class PortAbsTest : public ::testing::Test {};
TYPED_TEST_SUITE(PortAbsTest, Builds);

// The lowest value has no positive counterpart in its own width: in 16 bits the negation of -32768
// would be 32768, which does not fit, so the same value comes back. One above it, -32767, gives
// the maximum, 32767.
TYPED_TEST(PortAbsTest, MostNegativeValueComesBackUnchanged) {
    using B = TypeParam;
    using Int = typename B::Int;
    constexpr Int lowest = std::numeric_limits<Int>::min();
    EXPECT_EQ(B::Abs(-5), 5);
    EXPECT_EQ(B::Abs(5), 5);
    EXPECT_EQ(B::Abs(0), 0);
    EXPECT_EQ(B::Abs(lowest), lowest);
    EXPECT_EQ(B::Abs(static_cast<Int>(lowest + 1)), std::numeric_limits<Int>::max());
    EXPECT_EQ(B::Labs(-70000), 70000);
    EXPECT_EQ(B::Labs(INT32_MIN), INT32_MIN);
}

template <typename Build>
class PortAtolTest : public ::testing::Test {};
TYPED_TEST_SUITE(PortAtolTest, Builds);

// Reading skips leading blanks, takes at most one sign and stops at the first character that is no
// digit, so "--5" gives 0. Values wrap: 4294967297 is 2 to the 32nd plus 1 and reads as 1, and
// 2147483648 reads as the lowest value.
TYPED_TEST(PortAtolTest, ReadsSignedDecimalsWrappingModulo2To32) {
    using B = TypeParam;
    // The bridge build also skips line breaks, vertical tabs and form feeds. The other two skip
    // only spaces and tabs, so a leading line break ends the number before it begins and gives 0.
    const bool bridge = std::is_same_v<B, BridgeBuild>;
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"  -42abc", -42},
        {"abc", 0},
        {"", 0},
        {"+17", 17},
        {"\t 8", 8},
        {"-", 0},
        {"--5", 0},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"4294967297", 1},
        {"-2147483648", INT32_MIN},
        {"\n12", bridge ? 12 : 0},
        {"\r\v\f 3", bridge ? 3 : 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(B::Atol(c.text), c.value) << '"' << c.text << '"';
        // Both functions return the full 32 bits, also in the builds whose own integer is 16 bits
        // wide.
        EXPECT_EQ(B::Atoi(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(B::Atol(nullptr), 0);
}

template <typename Build>
class PortItoaTest : public ::testing::Test {};
TYPED_TEST_SUITE(PortItoaTest, Builds);

TYPED_TEST(PortItoaTest, WritesDecimalAndTheHexPatternOfTheBuildsWidth) {
    using B = TypeParam;
    // The bridge build's integer has 32 bits and the others' 16, so -1 in hexadecimal has eight
    // digits or four.
    const bool wide = std::is_same_v<B, BridgeBuild>;
    EXPECT_EQ(B::Itoa(-1, 16), wide ? "ffffffff" : "ffff");
    EXPECT_EQ(B::Itoa(-1, 10), "-1");
    EXPECT_EQ(B::Itoa(0, 10), "0");
    EXPECT_EQ(B::Itoa(255, 16), "ff");
    EXPECT_EQ(B::Itoa(std::numeric_limits<typename B::Int>::min(), 10),
              wide ? "-2147483648" : "-32768");
    EXPECT_EQ(B::Itoa(32767, 10), "32767");
    EXPECT_EQ(B::Itoa(5, 2), "101");
}

template <typename Build>
class PortLtoaTest : public ::testing::Test {};
TYPED_TEST_SUITE(PortLtoaTest, Builds);

// Only hexadecimal shows a negative number as its bit pattern. Decimal and binary write a minus
// sign and the magnitude, so -7 in base 2 is "-111".
TYPED_TEST(PortLtoaTest, WritesThirtyTwoBitValues) {
    using B = TypeParam;
    EXPECT_EQ(B::Ltoa(-1, 16), "ffffffff");
    EXPECT_EQ(B::Ltoa(-1, 10), "-1");
    EXPECT_EQ(B::Ltoa(INT32_MIN, 10), "-2147483648");
    EXPECT_EQ(B::Ltoa(INT32_MIN, 16), "80000000");
    EXPECT_EQ(B::Ltoa(123456789, 10), "123456789");
    EXPECT_EQ(B::Ltoa(-7, 2), "-111");
}

template <typename Sqrt>
void ExpectExactRoots(Sqrt sqrt) {
    // The counter is an int because a 16-bit one could never exceed 32767 and the loop would not
    // end.
    for (int v = 0; v <= 32767; ++v) {
        // No tie can occur: the square of n + 0.5 is n x n + n + 0.25, which is no whole number.
        // The change from 15 to 16 falls between 240 and 241, with roots of about 15.49 and 15.52.
        const int expected = static_cast<int>(std::lround(std::sqrt(static_cast<double>(v))));
        ASSERT_EQ(sqrt(static_cast<std::int16_t>(v)), expected) << v;
    }
    for (int v : {-1, -5, -32768})
        EXPECT_EQ(sqrt(static_cast<std::int16_t>(v)), 0) << v;
}

TEST(IntSqrtTest, RoundsToNearestOverTheWholeRangeInBothBuildsThatHaveIt) {
    ExpectExactRoots(InkPortLib::IntSqrt);
    ExpectExactRoots(BridgePortLib::IntSqrt);
    struct Case {
        std::int16_t v, root;
    };
    // Values next to a square or a rounding point: the root of 2 is about 1.41 and goes down to 1,
    // that of 3 about 1.73 and goes up to 2, and that of 288 about 16.97 and goes up to 17.
    for (const Case& c :
         {Case{2, 1}, Case{3, 2}, Case{255, 16}, Case{256, 16}, Case{288, 17}, Case{32767, 181}})
        EXPECT_EQ(InkPortLib::IntSqrt(c.v), c.root) << c.v;
}

// The return value tells success, 1, from failure, 0. On failure the output keeps its old value,
// so a caller that ignores the return value goes on with whatever was there before, here 12.5.
TEST(RealSqrtTest, NegativeOperandLeavesTheResultUntouched) {
    double result = 12.5;
    EXPECT_EQ(InkPortLib::RealSqrt(-1.0, &result), 0);
    EXPECT_EQ(result, 12.5);
    EXPECT_EQ(InkPortLib::RealSqrtLong(-1, &result), 0);
    EXPECT_EQ(result, 12.5);
    EXPECT_EQ(BridgePortLib::RealSqrt(-1.0, &result), 0);
    EXPECT_EQ(result, 12.5);
    EXPECT_EQ(InkPortLib::RealSqrt(2.25, &result), 1);
    EXPECT_EQ(result, 1.5);
    EXPECT_EQ(InkPortLib::RealSqrtLong(49, &result), 1);
    EXPECT_EQ(result, 7.0);
}

TEST(RealAtan2Test, AnswersInTheQuadrantOfThePoint) {
    double result = 0;
    // The arguments are y and then x, so this point lies up and to the left and its angle is three
    // quarters of pi. A plain arctangent of y / x would give minus a quarter of pi.
    EXPECT_EQ(InkPortLib::RealAtan2(1.0, -1.0, &result), 1);
    EXPECT_DOUBLE_EQ(result, 3 * std::atan(1.0));
    // Floor goes towards minus infinity, so -1.5 becomes -2 where truncation would give -1.
    EXPECT_EQ(InkPortLib::RealFloor(-1.5, &result), 1);
    EXPECT_EQ(result, -2.0);
}

} // namespace
