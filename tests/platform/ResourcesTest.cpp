/*
 * Checks that scoped overrides answer resource lookups, and that an inner one works on top of an
 * outer one until it ends.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

constexpr WORD kType = 60000; // no compiled resource has this type

// A resource that is not found becomes an empty vector, just like an empty one, so checks for
// absence test the optional itself.
std::vector<BYTE> Bytes(std::optional<std::span<const BYTE>> found) {
    return found ? std::vector<BYTE>(found->begin(), found->end()) : std::vector<BYTE>{};
}

TEST(ResourcesTest, OverridesReplaceCutAndRemoveInnermostFirst) {
    EXPECT_FALSE(FindResourceBytes(kType, 1));
    ScopedResourceOverride outer;
    outer.Replace(kType, 1, {1, 2, 3, 4});
    outer.Replace(kType, 2, {9});
    EXPECT_EQ(Bytes(FindResourceBytes(kType, 1)), (std::vector<BYTE>{1, 2, 3, 4}));
    {
        ScopedResourceOverride inner;
        // Cuts what the outer override supplies: 1 2 3 4 becomes 1 2.
        inner.Truncate(kType, 1, 2);
        inner.Remove(kType, 2);
        EXPECT_EQ(Bytes(FindResourceBytes(kType, 1)), (std::vector<BYTE>{1, 2}));
        EXPECT_FALSE(FindResourceBytes(kType, 2));
    }
    // With the inner override gone, its removal no longer hides the outer {9}.
    EXPECT_EQ(Bytes(FindResourceBytes(kType, 2)), (std::vector<BYTE>{9}));
}

} // namespace
