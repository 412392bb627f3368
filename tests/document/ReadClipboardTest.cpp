/*
 * Tests how clipboard contents turn back into document objects, through ReadClipboard itself and
 * through the paste command. A test fills the fixture's clipboard, either by CopySelection or with
 * raw bytes, and then reads it into a CRectObList of its own, which it has to dispose of at the
 * end. The results are compared as object trees, raw blocks and saved files. Reading has to leave
 * the clipboard bytes as they were and ClipArchiveFlag at 0, whether it succeeds or is refused.
 */
#include "ClipboardFixture.h"
#include "model/ObjectArchive.h"
#include "tests/support/TempDir.h"

namespace {

using ReadClipboardTest = ClipboardFixture;

TEST_F(ReadClipboardTest, ACopyPastedInOneProcessCarriesTheFlagsWordsButNoSavedFileDoes) {
    TempDir dir;
    // Saved before the flags are set, as the baseline for the second file at the end of the test.
    ASSERT_TRUE(document->OnSaveDocument((dir.Path() / "before.qvx").c_str()));
    W(1)->SetFlags(CRectObList::FlagLeadingSpaceFixed | CRectObList::FlagTouched);
    W(2)->SetFlags(CRectObList::FlagTouched);
    document->SelectObject(W(1), nullptr, 0);
    document->SelectObject(W(2), nullptr, 0);
    ASSERT_TRUE(document->CopySelection());
    const std::vector<BYTE> block = PrivateBlock();
    ASSERT_FALSE(block.empty());
    // The block closes with this byte; the "no end byte" row of the damaged blocks cuts off just
    // this last one.
    EXPECT_EQ(block.back(), 0xCA);
    ASSERT_NE(clipboard.Block(CF_TEXT), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clipboard.Block(CF_TEXT)->data())),
              "bbbb  cc\n");

    CRectObList pasted;
    document->ReadClipboard(pasted);
    EXPECT_EQ(ClipArchiveFlag, 0);
    ASSERT_EQ(pasted.GetCount(), 1);
    auto* block0 = CRectObList::AsList(pasted.GetHead());
    ASSERT_EQ(block0->GetCount(), 2);
    auto* first = CRectObList::AsList(block0->GetHead());
    auto* second = CRectObList::AsList(block0->GetTail());
    // The flags words travel; the marks of the copied selection do not come with them.
    EXPECT_EQ(first->GetFlags(), CRectObList::FlagLeadingSpaceFixed | CRectObList::FlagTouched);
    EXPECT_EQ(second->GetFlags(), CRectObList::FlagTouched);
    EXPECT_EQ(static_cast<CLogos*>(first)->Text(), CString("bbbb"));
    EXPECT_EQ(PrivateBlock(), block); // read in place, left as it was

    // The width tables made the image longer than the same list in a file.
    document->ClearSelection(0);
    // With the selection and both words' flags taken back, the document should match its first
    // state, so a difference between the two files would come from the copy or the read.
    W(1)->ClearFlags(CRectObList::FlagLeadingSpaceFixed | CRectObList::FlagTouched);
    W(2)->ClearFlags(CRectObList::FlagTouched);
    ASSERT_TRUE(document->OnSaveDocument((dir.Path() / "after.qvx").c_str()));
    EXPECT_EQ(FileBytes(dir.File("after.qvx")), FileBytes(dir.File("before.qvx")));
    DisposeAllForTest(pasted);
}

TEST_F(ReadClipboardTest, ASelectionWithoutTextPutsOnlyThePrivateFormat) {
    // Old text goes in first, so that finding no CF_TEXT afterwards shows the copy emptied the
    // clipboard.
    clipboard.SetRawText("old");
    document->SelectObject(drawing, nullptr, 0);
    ASSERT_TRUE(document->CopySelection());
    EXPECT_FALSE(PrivateBlock().empty());
    EXPECT_EQ(clipboard.Block(CF_TEXT), nullptr); // replaced, and no text put
}

TEST_F(ReadClipboardTest, AnotherProgramsTextBecomesTheWordsMadeOfIt) {
    struct Row {
        const char* name;
        std::string raw;
        const char* text;
    };
    // The explicit lengths keep the NULs in the strings: "two  words" is 10 characters plus the
    // NUL, 11. "xyz" is built without a length and so has no NUL, and reading must stop at the end
    // of the block.
    for (const Row& row : {Row{"ended", std::string("two  words\0", 11), "two  words"},
                           Row{"non-ASCII", std::string("caf\xE9 \xFC\0", 7), "caf\xE9 \xFC"},
                           Row{"NUL inside", std::string("ab\0cd\0", 6), "ab"},
                           Row{"without any end", "xyz", "xyz"}}) {
        SCOPED_TRACE(row.name);
        clipboard.Clear();
        clipboard.SetRawText(row.raw);
        CRectObList pasted;
        document->ReadClipboard(pasted);
        CRectObList expected;
        document->MakeTextObjects(row.text, expected);
        // The expected words are laid out by hand, since the dumps are compared with words that
        // ReadClipboard has already finished.
        for (CObject* object : expected)
            for (CObject* word : *CRectObList::AsList(object))
                CRectObList::AsList(word)->RecalcLayout(nullptr, 0, 0);
        EXPECT_EQ(DumpObjectTree(pasted), DumpObjectTree(expected));
        EXPECT_FALSE(pasted.IsEmpty());
        DisposeAllForTest(pasted);
        DisposeAllForTest(expected);
    }
}

TEST_F(ReadClipboardTest, ADamagedBlockIsRefusedWithNothingHalfPasted) {
    const std::vector<BYTE> good = CopiedBlock(W(1));
    // Makes sure that the cuts at 20 and 80 bytes below really shorten the block.
    ASSERT_GT(good.size(), 100u);
    const std::string before = Tree();
    struct Row {
        const char* name;
        std::vector<BYTE> block;
    };
    std::vector<Row> rows = {
        {"no end byte", {good.begin(), good.end() - 1}},
        {"cut in the header", {good.begin(), good.begin() + 20}},
        {"cut in the font table", {good.begin(), good.begin() + 80}},
        {"cut in the objects", {good.begin(), good.begin() + good.size() * 3 / 4}},
        {"not an archive", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clipboard.Clear();
        clipboard.SetRaw(CVornDoc::PrivateClipFormat, row.block);
        document->OnPen();
        const std::int16_t tool = document->m_tool;
        // Boxes pile up over the rows, so each row compares with the count just before its own
        // paste.
        const std::size_t shown = boxes.Boxes().size();
        document->OnEditPasteHandler(CVornDoc::NoPoint);
        ASSERT_EQ(boxes.Boxes().size(), shown + 1);
        EXPECT_NE(boxes.Boxes().back().text.find("clipboard"), std::string::npos);
        EXPECT_TRUE(document->GetFloatingList().IsEmpty());
        EXPECT_EQ(document->m_tool, tool);
        EXPECT_EQ(ClipArchiveFlag, 0);
        EXPECT_EQ(PrivateBlock(), row.block);
        EXPECT_EQ(Tree(), before);
    }
}

TEST_F(ReadClipboardTest, TheSameContentsPastedTwiceGiveTwoIndependentCopies) {
    const std::vector<BYTE> block = CopiedBlock(W(1));
    CRectObList one;
    CRectObList two;
    document->ReadClipboard(one);
    document->ReadClipboard(two);
    ASSERT_FALSE(one.IsEmpty());
    // Different objects with equal dumps: both lists are disposed of below, so they must not share
    // an object.
    EXPECT_NE(one.GetHead(), two.GetHead());
    EXPECT_EQ(DumpObjectTree(one), DumpObjectTree(two));
    EXPECT_EQ(PrivateBlock(), block);
    DisposeAllForTest(one);
    DisposeAllForTest(two);
}

} // namespace
