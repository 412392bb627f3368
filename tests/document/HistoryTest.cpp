// The histories of names typed before: the stored string, newest first, and its profile key.
#include "document/History.h"

#include "platform/ProfileStrings.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Adding an entry moves it to the front instead of repeating it. Entries are compared whole and by
// case, so "ab" is not found inside "xab" and "A" joins "a" as a second name. An entry that is
// empty or contains the separator is refused, because splitting the stored string could not give
// it back.
TEST(HistoryTest, AnEntryGoesFirstOnceAndRefusedOnesChangeNothing) {
    const struct {
        const char* stored;
        const char* entry;
        bool taken;
        const char* after;
    } rows[] = {
        {"b,a", "c", true, "c,b,a"},
        {"b,a", "a", true, "a,b"},
        {"b,a", "b", true, "b,a"},
        {"xab,c", "ab", true, "ab,xab,c"},
        {"", "a", true, "a"},
        {"b,a", "A", true, "A,b,a"},    // case counts
        {",a,,b,", "c", true, "c,a,b"}, // a hand-edited file's empty entries go
        {"b,a", "Smith, J.", false, "b,a"},
        {"b,a", "", false, "b,a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.stored) + " + " + row.entry);
        CMemoryProfileStrings profile;
        profile.WriteProfileString("Registration", "Users", row.stored);
        EXPECT_EQ(AddToHistory(profile, row.entry, "Registration", "Users", ','), row.taken);
        EXPECT_EQ(profile.GetProfileString("Registration", "Users", "-").Std(), row.after);
        // The row's own setup is the first write. A taken entry adds one more, even when it was
        // already first, and a refused one adds none.
        EXPECT_EQ(profile.GetWriteCount(), row.taken ? 2 : 1);
    }
}

TEST(HistoryTest, TheNewestIsTheFirstNonEmptyEntry) {
    const struct {
        const char* stored;
        bool found;
        const char* newest;
    } rows[] = {
        {"h1,h2,h3", true, "h1"}, {"h1", true, "h1"}, {"", false, "-"},
        {",a", true, "a"},        {",,", false, "-"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        CMemoryProfileStrings profile;
        profile.WriteProfileString("Internet", "Hosts", row.stored);
        // The "-" shows that the output is left alone when no entry is found, as for ",,".
        CString newest = "-";
        EXPECT_EQ(GetNewestInHistory(profile, newest, "Internet", "Hosts", ','), row.found);
        EXPECT_EQ(newest.Std(), row.newest);
    }
}

TEST(HistoryTest, EveryEntryIsKeptUntilTheProfileValueIsFull) {
    CMemoryProfileStrings profile;
    for (int i = 1; i <= 17; ++i)
        ASSERT_TRUE(
            AddToHistory(profile, CString("host" + std::to_string(i)), "Internet", "Hosts", ','));
    const std::vector<CString> hosts = LoadHistory(profile, "Internet", "Hosts", ',');
    ASSERT_EQ(hosts.size(), 17u);
    EXPECT_EQ(hosts.front().Std(), "host17");
    EXPECT_EQ(hosts.back().Std(), "host1");

    // An entry that would make the value longer than the profile reads back is refused.
    const CString before = profile.GetProfileString("Internet", "Hosts", "");
    // The new entry and its comma go in front of the old value. Seventeen hosts take 93 characters
    // and 16 commas, 109 in all, so the longest entry that fits is kMaxHistoryLength - 110. One
    // character more must be refused with the stored value unchanged.
    const CString longest(std::string(kMaxHistoryLength - before.GetLength() - 1, 'x'));
    EXPECT_FALSE(AddToHistory(profile, longest + "y", "Internet", "Hosts", ','));
    EXPECT_EQ(profile.GetProfileString("Internet", "Hosts", ""), before);
    EXPECT_TRUE(AddToHistory(profile, longest, "Internet", "Hosts", ','));
    EXPECT_EQ(profile.GetProfileString("Internet", "Hosts", "").GetLength(), kMaxHistoryLength);
}

TEST(HistoryTest, SplitAndJoinKeepTheStoredOrder) {
    const std::vector<CString> entries = SplitHistory("c,b,a", ',');
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Std(), "b");
    EXPECT_EQ(JoinHistory(entries, ',').Std(), "c,b,a");
    EXPECT_EQ(JoinHistory({}, ',').Std(), "");
}

} // namespace
