// Grouping synthetic lines of handwriting into words.
#include "GroupingHarness.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <set>

namespace {

using namespace SyntheticInk;
using InkGrouping::kWordFinished;
using InkGrouping::kWordTrailingDash;

// One row of the table test: `write` produces the ink, and the other fields say how to group it
// and what to expect. Fields left out keep their defaults, so a row states just what differs.
struct GroupingCase {
    const char* name;
    std::function<void(Writer&)> write;
    InkStyle style = {};
    GroupingOptions options = {};
    Words words = {};                  // empty: the words as written
    std::vector<int> lineNumbers = {}; // of each word; empty: not checked
    int dashedWord = -1;               // the word that carries the trailing-dash flag
};

// The same gap serves two rows: with default options "hello" and "there" are expected as one word,
// and with {80, 1, 5} as two.
InkStyle CloseWords() {
    InkStyle style;
    style.wordGap = 24; // narrower than the word-gap threshold
    return style;
}

const GroupingCase kCases[] = {
    {"connected scribble", [](Writer& w) { w.Word(std::string(150, 'm')); }},
    {"two words", [](Writer& w) { w.Word("hello").Word("there"); }},
    {"printed words",
     [](Writer& w) { w.PrintedWord("hello").PrintedWord("there").PrintedWord("abc"); }},
    {"letter groups closer than the threshold",
     [](Writer& w) { w.Word("hello").Word("there"); },
     CloseWords(),
     {},
     {{0, 1}}},
    {"the same with sensitivity 1",
     [](Writer& w) { w.Word("hello").Word("there"); },
     CloseWords(),
     {80, 1, 5}},
    {"accent beside a narrow gap joins its word",
     [](Writer& w) { w.Word("abc___`").Word("next"); }},
    {"full stop", [](Writer& w) { w.Word("hello.").Word("next"); }},
    {"dotted letters", [](Writer& w) { w.Word("mini'mal").Word("thi'ng"); }},
    {"capital joined to its word", [](Writer& w) { w.Word("H7ello").Word("world"); }},
    {"capital far from the rest",
     [](Writer& w) { w.Word("H55ello").Word("world"); },
     {},
     {},
     {{0}, {1}, {2}}},
    {"slanted writing", [](Writer& w) { w.Word("hello").Word("there").Word("abc"); },
     [] {
         InkStyle style;
         // A peak 60 units above the baseline moves 18 to the right, so the letters lean while the
         // gaps on the baseline stay as they were.
         style.slantPercent = 30;
         return style;
     }()},
    {"trailing dash",
     [](Writer& w) { w.Word("hello").Dash(60, 16).NewLine().Word("next"); },
     {},
     {},
     {},
     {1, 2},
     0},
    {"stroke below the line starts a new line",
     [](Writer& w) { w.Word("one").Word("two").NewLine().Word("three"); },
     {},
     {},
     {},
     {1, 1, 2}},
    {"stroke six character sizes to the right starts a new line",
     [](Writer& w) { w.Word("abc").Skip(600).Word("def"); },
     {},
     {},
     {},
     {1, 2}},
    {"several lines",
     [](Writer& w) {
         w.Word("the").Word("quick").NewLine().Word("brown").Word("fox").NewLine().Word("jumps");
     }},
};

// GoogleTest finds this by overload and prints the row's name in failure messages, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const GroupingCase& c, std::ostream* os) {
    *os << c.name;
}

class WordGrouperGroupTableTest : public ::testing::TestWithParam<GroupingCase> {};

// Feeds all strokes of a row, closes the series with a final Group, and compares first the words
// and then the word table. The table is compared by index, so found words and table entries must
// be in the same order.
TEST_P(WordGrouperGroupTableTest, FindsTheWordsAsWritten) {
    const GroupingCase& c = GetParam();
    Writer writer(c.style);
    c.write(writer);
    GroupingHarness harness(c.options);
    for (std::int16_t answer : harness.Add(writer.Strokes()))
        ASSERT_GT(answer, 0);
    std::uint32_t result = 0;
    const Words found = harness.Group(true, &result);
    // A row gives its own words only where the grouper is meant to differ from the writer, such as
    // {0, 1} for two words that merge.
    const Words expected = c.words.empty() ? writer.Words() : c.words;
    EXPECT_EQ(Describe(found), Describe(expected));

    // Each stroke of the finished lines is in exactly one word, and numbers stay below 250.
    std::multiset<int> seen;
    for (const auto& word : found)
        seen.insert(word.begin(), word.end());
    for (int s = 0; s < static_cast<int>(writer.Strokes().size()); ++s)
        EXPECT_EQ(seen.count(s), 1u) << "stroke " << s;
    // The loop finds missing and repeated strokes; the total also finds numbers that belong to no
    // written stroke.
    EXPECT_EQ(seen.size(), writer.Strokes().size());

    const auto table = harness.Table();
    // Must stop the test on a mismatch, because c.lineNumbers is indexed by table position below.
    ASSERT_EQ(table.size(), found.size());
    EXPECT_EQ(InkGrouping::WordGrouperGroup(harness.Engine(), 0), 0u); // all taken
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(table[i].flags & kWordFinished);
        if (!c.lineNumbers.empty()) {
            EXPECT_EQ(table[i].lineNumber, c.lineNumbers[i]) << "word " << i;
        }
        // The default dashedWord of -1 equals no index, so such a row requires the flag to be
        // clear on all its words.
        EXPECT_EQ((table[i].flags & kWordTrailingDash) != 0, static_cast<int>(i) == c.dashedWord)
            << "word " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, WordGrouperGroupTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GroupingCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "two words" becomes "two_words". Row names must
                             // still differ after this replacement.
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(WordGrouperGroupTest, LineOfOneUprightStrokeIsOneWord) {
    // Its core fills the stroke, so the line has no gap after it: the gap before its core
    // closes the one word.
    Stroke bar;
    // Gives 21 points with the same x, so the stroke has height but no width.
    for (int y = 200; y <= 300; y += 5)
        bar.push_back({100, static_cast<std::int16_t>(y)});
    bar.push_back({0, -1});
    GroupingHarness harness;
    ASSERT_GT(harness.Add(bar), 0);
    EXPECT_EQ(harness.Group(true), (Words{{0}}));
}

TEST(WordGrouperGroupTest, AllTwoHundredAndFiftyWordsOfAFullSeriesAreReported) {
    Writer writer;
    // Each "abc" is one joined stroke, so 25 lines of 10 words make 250 strokes and 250 words. The
    // last NewLine leaves an empty line, which adds no word.
    for (int line = 0; line < 25; ++line) {
        for (int word = 0; word < 10; ++word)
            writer.Word("abc");
        writer.NewLine();
    }
    ASSERT_EQ(writer.Strokes().size(), 250u);
    GroupingHarness harness;
    harness.Add(writer.Strokes());
    std::uint32_t result = 0;
    const Words found = harness.Group(true, &result);
    // The low 16 bits of the answer count the words that are ready; the flags are in the high
    // half.
    EXPECT_EQ(result & 0xffff, 250u);
    ASSERT_EQ(found.size(), 250u);
    // With one stroke per word, the last word holds the last stroke, numbered from 0.
    EXPECT_EQ(found.back(), std::vector<int>{249});
    EXPECT_EQ(Describe(found), Describe(writer.Words()));
}

TEST(WordGrouperGroupTest, UnderlineUnderThreeWordsEndsInExactlyOneOfThem) {
    Writer writer;
    writer.Word("one").Word("two").Word("three").Underline(3);
    // The three words are strokes 0 to 2, so the underline is 3 and "four" becomes 4. The number
    // has to be read before "four" is written.
    const int underline = static_cast<int>(writer.Strokes().size()) - 1;
    writer.Word("four");
    GroupingHarness harness;
    harness.Add(writer.Strokes());
    const Words found = harness.Group(true);
    // The writer files the underline under no word, so the result cannot be compared with Words().
    // Counting holders accepts whichever word takes the stroke but rejects a lost or doubled one.
    int holders = 0;
    for (const auto& word : found)
        holders += static_cast<int>(std::count(word.begin(), word.end(), underline));
    EXPECT_EQ(holders, 1) << Describe(found);
    ASSERT_EQ(found.size(), 4u) << Describe(found);
}

TEST(WordGrouperGroupTest, PartialEmissionHoldsBackTheWordsNearTheLineEnd) {
    Writer writer;
    for (const char* word : {"one", "two", "three", "four", "five", "six", "seven", "eight"})
        writer.Word(word);
    GroupingHarness harness;
    harness.Add(writer.Strokes());

    // The line is still open: words are in the table, but none is finished or reported.
    std::uint32_t result = 0;
    EXPECT_TRUE(harness.Group(false, &result).empty());
    EXPECT_EQ(result, 0u);
    const auto partial = harness.Table();
    ASSERT_FALSE(partial.empty());
    EXPECT_LT(partial.size(), 8u); // the last words are held back
    // The last entry must reach furthest right, which shows that the partial words come out in
    // writing order.
    const int lineRight = partial.back().right;
    for (const auto& entry : partial) {
        EXPECT_EQ(entry.flags & kWordFinished, 0);
        EXPECT_LE(entry.right, lineRight);
    }

    const Words found = harness.Group(true, &result);
    // The high half is 4 | 2 = 6 and the low half is the 8 words. All of them count as new, since
    // the partial call reported none.
    EXPECT_EQ(result, (4u | 2u) << 16 | 8u);
    EXPECT_EQ(Describe(found), Describe(writer.Words()));
}

TEST(WordGrouperGroupTest, FlagsTellFinalAndNewlyReady) {
    Writer writer;
    writer.Word("abc").Word("def");
    GroupingHarness harness;
    harness.Add(writer.Strokes());
    EXPECT_EQ(InkGrouping::WordGrouperGroup(harness.Engine(), 0), 0u); // line still open
    // 4 marks the final call and 2 says that words have become ready since the last one. Repeating
    // the call drops the 2 but keeps the count.
    EXPECT_EQ(InkGrouping::WordGrouperGroup(harness.Engine(), 1), (4u | 2u) << 16 | 2u);
    EXPECT_EQ(InkGrouping::WordGrouperGroup(harness.Engine(), 1),
              4u << 16 | 2u); // nothing new, still ready
    InkGrouping::WordGrouperTakeWord(harness.Engine(), 0);
    // Taking word 0 leaves one word ready, and a call that is not final carries no 4.
    EXPECT_EQ(InkGrouping::WordGrouperGroup(harness.Engine(), 0), 1u);

    GroupingHarness empty; // a final call without strokes fails quietly
    // Only the final flag is set, with a count of zero.
    EXPECT_EQ(InkGrouping::WordGrouperGroup(empty.Engine(), 1), 4u << 16);
}

} // namespace
