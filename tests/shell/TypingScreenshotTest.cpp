// Keys typed into a new document through the text manager, as the writing view's key workers
// pass them (the real view, its client context and first page area), rendered headless and
// checked pixel by pixel, then saved and opened again.
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "platform/FontBackEnd.h"
#include "platform/qt/QtFontBackEnd.h"
#include "shell/VornView.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/TypedTextViewFixture.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The words of every text block, a block per line.
std::string Words(CVornDoc& document) {
    std::string text;
    for (CObject* object : document.GetRootList()) {
        auto* block = dynamic_cast<CAbzatz*>(object);
        if (!block)
            continue;
        for (CObject* child : *block)
            if (auto* word = dynamic_cast<CLogos*>(child)) {
                text += std::string(word->Text().c_str()) + ' ';
            }
        text += '\n';
    }
    return text;
}

// The dark pixels of the store inside device.
int DarkPixels(const QImage& store, const RECT& device) {
    int dark = 0;
    for (int y = device.top; y < device.bottom; ++y)
        for (int x = device.left; x < device.right; ++x)
            if (store.rect().contains(x, y) && qGray(store.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

class TypingScreenshotTest : public TypedTextViewFixture {};

TEST_F(TypingScreenshotTest, TypedLinesShowOnTheRuledLinesAndSurviveASave) {
    document->GetCaret().Reset();
    Type("Hello wd\borld\rsecond\tline\b\bne");
    // Enter starts a block of its own on the next line, at the first one's left.
    EXPECT_EQ(Words(*document), "Hello world \nsecond line \n");
    ASSERT_EQ(document->GetRootList().GetCount(), 2);
    CRectObList* hello = CRectObList::AsList(document->GetRootList().GetHead())->GetFirstItem();
    CRectObList* second = CRectObList::AsList(document->GetRootList().GetTail())->GetFirstItem();
    ASSERT_TRUE(hello && second);
    EXPECT_EQ(second->GetBoundsRect().left, hello->GetBoundsRect().left);
    EXPECT_EQ(second->GetFrameRect().bottom - hello->GetFrameRect().bottom,
              document->GetPageSetup().lineSpacing);
    auto* last = dynamic_cast<CLogos*>(document->GetCaret().GetWord());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->Text().c_str()), "line");
    EXPECT_TRUE(document->GetCaret().IsAtWordEnd());

    const QImage& store = Render();
    CCoordMapper* mapper = view->GetFirstPageArea();
    ASSERT_NE(mapper, nullptr);
    // Every word shows dark pixels inside its bounds.
    for (CObject* object : document->GetRootList()) {
        CRectObList* block = CRectObList::AsList(object);
        ASSERT_NE(block, nullptr);
        for (CObject* child : *block) {
            auto* word = dynamic_cast<CLogos*>(child);
            ASSERT_NE(word, nullptr);
            const RECT device = mapper->LogToDevRect(word->GetBoundsRect(), FALSE);
            EXPECT_GT(DarkPixels(store, device), 3) << word->Text().c_str();
        }
    }

    TempDir dir;
    const std::string path = dir.File("typed.vrn");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    CVornDoc reopened;
    reopened.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reopened.OnOpenDocument(path.c_str()));
    EXPECT_EQ(Words(reopened), Words(*document));
    document->MakeCurrent();
}

// Words typed after blanks in a new document stay on one line in the real view: the new block
// takes the page's text width.
TEST_F(TypingScreenshotTest, WordsTypedAfterBlanksShareTheFirstLine) {
    document->GetCaret().Reset();
    Type("Hello world again");
    EXPECT_EQ(Words(*document), "Hello world again \n");
    CRectObList* block = CRectObList::AsList(document->GetRootList().GetHead());
    ASSERT_NE(block, nullptr);
    const QImage& store = Render();
    CCoordMapper* mapper = view->GetFirstPageArea();
    ASSERT_NE(mapper, nullptr);
    std::int32_t right = 0;
    for (CObject* child : *block) {
        auto* word = dynamic_cast<CLogos*>(child);
        ASSERT_NE(word, nullptr);
        const RECT device = mapper->LogToDevRect(word->GetBoundsRect(), FALSE);
        EXPECT_EQ(word->GetBoundsRect().top,
                  CRectObList::AsList(block->GetHead())->GetBoundsRect().top)
            << word->Text().c_str();
        EXPECT_GT(device.left, right) << word->Text().c_str();
        right = device.right;
        EXPECT_GT(DarkPixels(store, device), 3) << word->Text().c_str();
    }
}

} // namespace
