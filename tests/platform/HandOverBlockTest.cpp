/*
 * Pins down the fixed-size block that carries a command line between two copies of the program.
 * FromText and FromBytes both yield nothing for unfit input, so an existing block holds text that
 * ends within it.
 */
#include "platform/HandOverBlock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::byte> Bytes(std::size_t size, char fill) {
    return std::vector<std::byte>(size, static_cast<std::byte>(fill));
}

TEST(CHandOverBlockTest, TextFitsWithItsNulOrIsRefused) {
    const auto block = CHandOverBlock::FromText("/home/ann/notes.qvx");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text(), "/home/ann/notes.qvx");
    // The unused tail must be zero as well, not just the byte after the text.
    for (std::size_t i = block->Text().size(); i < CHandOverBlock::kSize; ++i)
        ASSERT_EQ(block->Bytes()[i], '\0') << i;

    // The block has 260 bytes, so 259 characters plus the NUL fill it exactly.
    EXPECT_TRUE(CHandOverBlock::FromText(std::string(259, 'a')));
    EXPECT_FALSE(CHandOverBlock::FromText(std::string(260, 'a'))) << "no room for the NUL";
    // The explicit length keeps the inner NUL, which would otherwise end the string at "a".
    EXPECT_FALSE(CHandOverBlock::FromText(std::string("a\0b", 3)));
    EXPECT_EQ(CHandOverBlock::FromText("")->Text(), "");
}

TEST(CHandOverBlockTest, ReceivedBlockMustBeWholeAndHoldANul) {
    auto bytes = Bytes(CHandOverBlock::kSize, 'x');
    EXPECT_FALSE(CHandOverBlock::FromBytes(bytes)) << "no NUL";
    bytes.back() = std::byte{0};
    const auto block = CHandOverBlock::FromBytes(bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text(), std::string(259, 'x'));

    bytes[3] = std::byte{0}; // text ends at the first NUL, whatever follows
    EXPECT_EQ(CHandOverBlock::FromBytes(bytes)->Text(), "xxx");
    EXPECT_FALSE(CHandOverBlock::FromBytes(Bytes(CHandOverBlock::kSize - 1, '\0')));
    EXPECT_FALSE(CHandOverBlock::FromBytes(Bytes(CHandOverBlock::kSize + 1, '\0')));
}

} // namespace
