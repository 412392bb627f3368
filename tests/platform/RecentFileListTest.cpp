/*
 * Checks the recent-file list on its own and after a round trip through an in-memory profile,
 * where the paths sit under numbered keys of one section.
 */
#include "platform/RecentFileList.h"

#include <gtest/gtest.h>

namespace {

TEST(CRecentFileListTest, KeepsTheLastFourMostRecentFirstWithoutRepeats) {
    CRecentFileList list;
    // The second /c moves that path to the front instead of storing it twice, /a drops off as the
    // fifth distinct path, and the empty path is ignored.
    for (const char* path : {"/a", "/b", "/c", "/d", "/e", "/c", ""})
        list.Add(path);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[0], CString("/c"));
    EXPECT_EQ(list[1], CString("/e"));
    EXPECT_EQ(list[2], CString("/d"));
    EXPECT_EQ(list[3], CString("/b"));
}

TEST(CRecentFileListTest, GoesThroughTheProfileAndBack) {
    CMemoryProfileStrings profile;
    profile.WriteProfileString("recent file list", "file1", "/x.qvx");
    profile.WriteProfileString("Recent File List", "File3", "/y.qvx");
    // File4 repeats the path of file1, so three stored values give two entries. The gap at File2
    // does not end the reading, and section and key names match in either case.
    profile.WriteProfileString("Recent File List", "File4", "/x.qvx");
    CRecentFileList list;
    list.ReadList(profile);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[1], CString("/y.qvx"));

    list.Add("/z.qvx");
    list.WriteList(profile);
    CRecentFileList again;
    again.ReadList(profile);
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again[0], CString("/z.qvx"));
    // Three entries leave nothing for File4, so writing has to blank its old /x.qvx. The answer is
    // an empty value and not the "?" default.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File4", "?"), CString(""));
}

} // namespace
