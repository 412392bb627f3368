/*
 * Checks format registration, the conversion between Windows-1252 and UTF-8, and the in-memory
 * clipboard. The clipboard part drives one object through a refused replacement, an accepted one
 * and a format that is announced without data, so its steps depend on their order.
 */
#include "platform/Clipboard.h"

#include "platform/MemoryClipboard.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardTest, FormatsAreRegisteredOnceByName) {
    const UINT first = RegisterClipboardFormat("$TEST_A");
    // Registered formats lie from 0xC000 up, apart from predefined ones such as CF_TEXT, which
    // therefore has no registered name below.
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("$TEST_A"), first);
    EXPECT_NE(RegisterClipboardFormat("$TEST_B"), first);
    EXPECT_EQ(ClipboardFormatName(first), "$TEST_A");
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_EQ(ClipboardFormatName(CF_TEXT), "");
}

TEST(ClipboardTest, TextConvertsBetweenWindows1252AndUtf8) {
    struct Row {
        const char* cp1252;
        const char* utf8;
    };
    // Each row is checked both ways. Byte 0x80 is the euro sign, U+20AC, and grows to three bytes
    // in UTF-8.
    for (const Row& row :
         {Row{"plain", "plain"}, Row{"caf\xE9", "caf\xC3\xA9"},
          Row{"\x80 \x99", "\xE2\x82\xAC \xE2\x84\xA2"}, Row{"\xFF", "\xC3\xBF"}}) {
        EXPECT_EQ(Cp1252ToUtf8(row.cp1252), row.utf8);
        EXPECT_EQ(Utf8ToCp1252(row.utf8), row.cp1252);
    }
    // What Windows-1252 cannot hold, and what is no UTF-8, become '?'.
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD!"), "?!");   // a CJK character
    EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?"); // an emoji
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");           // cut in the middle
    EXPECT_EQ(Utf8ToCp1252("\x80\xFF"), "??");        // stray bytes
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "?");             // unused in Windows-1252
}

TEST(ClipboardTest, TheMemoryClipboardReplacesItsContentsOrRefuses) {
    CMemoryClipboard clipboard;
    clipboard.SetRawText("old");
    ClipboardContents contents;
    contents.emplace_back(CF_TEXT, std::vector<BYTE>{'n', 'e', 'w', 0});
    clipboard.refusePut = true;
    EXPECT_FALSE(clipboard.SetContents(std::move(contents)));
    ASSERT_TRUE(clipboard.GetData(CF_TEXT));
    // Three bytes are the old text without a NUL; the refused contents would have been four.
    EXPECT_EQ(clipboard.GetData(CF_TEXT)->size(), 3u);

    clipboard.refusePut = false;
    ClipboardContents again;
    again.emplace_back(0xC123, std::vector<BYTE>{7});
    EXPECT_TRUE(clipboard.SetContents(std::move(again)));
    EXPECT_FALSE(clipboard.IsFormatAvailable(CF_TEXT));
    EXPECT_TRUE(clipboard.IsFormatAvailable(0xC123));

    clipboard.formatWithoutData = CF_TEXT;
    EXPECT_TRUE(clipboard.IsFormatAvailable(CF_TEXT));
    EXPECT_FALSE(clipboard.GetData(CF_TEXT));
}

} // namespace
