#include "TextCaretFixture.h"
#include "platform/Diagnostics.h"

#include <utility>
#include <vector>

namespace {

// Records the announcements of the document's journal: each as (offset in the caret, size).
class CDocTextCaretTest : public TextCaretFixture {
protected:
    CDocTextCaretTest() {
        document->GetJournal()->SetRecordHook([this](const void* member, std::size_t size) {
            const auto* base = reinterpret_cast<const char*>(&caret());
            const auto* at = static_cast<const char*>(member);
            const bool inCaret = at >= base && at < base + sizeof(CDocTextCaret);
            announced.emplace_back(inCaret ? static_cast<int>(at - base) : -1,
                                   static_cast<int>(size));
        });
    }
    ~CDocTextCaretTest() override { document->GetJournal()->SetRecordHook({}); }

    std::vector<int> Sizes() const {
        std::vector<int> sizes;
        for (const auto& [offset, size] : announced)
            sizes.push_back(size);
        return sizes;
    }
    // Runs change twice: the first announces what the table says, the second nothing.
    void ExpectOnceOnChange(const char* what, const std::function<void()>& change,
                            const std::vector<int>& sizes) {
        SCOPED_TRACE(what);
        announced.clear();
        change();
        EXPECT_EQ(Sizes(), sizes);
        for (const auto& [offset, size] : announced)
            EXPECT_GE(offset, 0) << "an announcement outside the caret";
        announced.clear();
        change();
        EXPECT_TRUE(announced.empty());
    }

    std::vector<std::pair<int, int>> announced;
};

TEST_F(CDocTextCaretTest, EachSetterAnnouncesItsMemberOnceAndOnlyOnAChange) {
    caret().MoveToPoint({3000, 8000}, 0); // free, without block or word
    ExpectOnceOnChange("x", [&] { caret().SetX(1234); }, {4});
    ExpectOnceOnChange("y", [&] { caret().SetY(5678); }, {4});
    ExpectOnceOnChange("height", [&] { caret().SetHeight(321); }, {4});
    ExpectOnceOnChange("suppressed", [&] { caret().SetSuppressed(1); }, {2});
    ExpectOnceOnChange("index on a free caret", [&] { caret().SetCharIndex(3); }, {2});
    ExpectOnceOnChange("block", [&] { caret().SetTextBlock(blockB); }, {8});
    // A word attaches: the word, then the x, y and height it gives; the flag is not announced.
    ExpectOnceOnChange("word", [&] { caret().SetWord(W(7)); }, {8, 4, 4, 4});
    EXPECT_FALSE(caret().IsDetached());
    ExpectOnceOnChange("index on a word", [&] { caret().SetCharIndex(1); }, {2, 4});
    // Freeing freezes nothing new: the own fields already hold the word's place.
    ExpectOnceOnChange("detached", [&] { caret().SetDetached(1); }, {});

    announced.clear();
    CTextCaret other(caret());
    caret().AssignFrom(other);
    EXPECT_EQ(Sizes(), (std::vector<int>{8, 8, 8, 2, 2, 2, 2, 4, 4, 4}));
    EXPECT_TRUE(caret() == other);
}

TEST_F(CDocTextCaretTest, AnObjectOutsideTheDocumentFailsTheAssertion) {
    CLogos stray;
    CAbzatz strayBlock;
    CDiagnosticCapture capture;
    caret().SetWord(&stray);
    EXPECT_EQ(capture.AssertionCount(), 1u);
    caret().SetTextBlock(&strayBlock);
    EXPECT_EQ(capture.AssertionCount(), 2u);
    caret().SetWord(nullptr);
    caret().SetTextBlock(nullptr);
    caret().SetWord(W(1));
    caret().SetTextBlock(blockA);
    EXPECT_EQ(capture.AssertionCount(), 2u);
}

TEST_F(CDocTextCaretTest, AValidBlockGivesTheTemplateItsClassAndFormat) {
    // A template of another class is replaced by one of the block's.
    document->SetAbzatzTemplate(drawing);
    ASSERT_TRUE(document->GetAbzatzTemplate()->IsKindOf(RUNTIME_CLASS(CDiagram)));
    blockB->SetRightIndent(5500);
    blockB->SetAlignMode(CAbzatz::AlignRight);
    caret().SetTextBlock(blockB);
    auto* model = dynamic_cast<CAbzatz*>(document->GetAbzatzTemplate());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetRightIndent(), blockB->GetRightIndent());
    EXPECT_EQ(model->GetAlignment() & CAbzatz::AlignRight, CAbzatz::AlignRight);
    EXPECT_EQ(model->GetFrameRect(), blockB->GetFrameRect());
    EXPECT_NE(model, static_cast<CRectObList*>(blockB));

    // A block that has left the root list is no valid block: the template stays.
    CObject* taken = JournalRemoveTail(document->GetRootList()); // block C
    caret().SetTextBlock(blockC);
    EXPECT_EQ(document->GetAbzatzTemplate(), model);
    EXPECT_EQ(model->GetFrameRect(), blockB->GetFrameRect());
    caret().SetTextBlock(nullptr);
    JournalAddTail(taken, document->GetRootList());
}

TEST_F(CDocTextCaretTest, MoveToDocStartSetsUpTheCaretsTextBlockForThePage) {
    EXPECT_EQ(caret().MoveToDocStart(), 1);
    EXPECT_TRUE(caret().IsDetached());
    EXPECT_EQ(caret().GetX(), 1000);
    EXPECT_EQ(caret().GetY(), 1250);
    EXPECT_EQ(caret().GetHeight(), 500);
    ASSERT_EQ(document->GetCaretAbzatz(), document->GetAbzatzTemplate());
    auto* model = dynamic_cast<CAbzatz*>(document->GetCaretAbzatz());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetLeftIndent(), 1000);
    EXPECT_EQ(model->GetRightIndent(), model->SnapIndent(8500 - 150));
    EXPECT_EQ(model->GetInkWordGap(), 250);
    EXPECT_EQ(model->GetStoredFirstIndent(), Unset16);
    EXPECT_EQ(model->GetAlignment() & 7, CAbzatz::AlignLeft);

    // On a word, the caret's block is the word's block.
    Put(8, 1);
    EXPECT_EQ(document->GetCaretAbzatz(), blockB);
    caret().SetDetached(1);
    EXPECT_EQ(document->GetCaretAbzatz(), document->GetAbzatzTemplate());
}

} // namespace
