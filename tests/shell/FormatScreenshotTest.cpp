// The Format commands on typed text in the real writing view, rendered headless: a word
// enlarged twice grows on the screen, bold typing follows it, and a centred line has equal
// margins.
#include "document/FormatCommands.h"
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

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// The dark pixels of store inside device: their rows and columns from first to last.
struct Ink {
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    int Height() const { return bottom < top ? 0 : bottom - top + 1; }
};

Ink InkIn(const QImage& store, const RECT& device) {
    Ink ink;
    for (int y = std::max<int>(device.top, 0); y < std::min<int>(device.bottom, store.height());
         ++y)
        for (int x = std::max<int>(device.left, 0); x < std::min<int>(device.right, store.width());
             ++x)
            if (qGray(store.pixel(x, y)) < 100) {
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

int WeightOf(CLogos* word) {
    const LOGFONT* font = FontTable ? FontTable->GetLogFont(word->GetFontIndex()) : nullptr;
    return font ? font->lfWeight : -1;
}

int HeightOf(CLogos* word) {
    const LOGFONT* font = FontTable ? FontTable->GetLogFont(word->GetFontIndex()) : nullptr;
    return font ? font->lfHeight : 0;
}

class FormatScreenshotTest : public TypedTextViewFixture {
protected:
    void Run(UINT id) { document->OnCmdMsg(id, CN_COMMAND, nullptr, false); }
    CLogos* Word(int index) {
        CRectObList* block = CRectObList::AsList(document->GetRootList().GetHead());
        if (!block || index >= block->GetCount())
            return nullptr;
        return dynamic_cast<CLogos*>(block->GetAt(block->FindIndex(index)));
    }
    RECT DeviceOf(const LRect& rect) { return view->GetFirstPageArea()->LogToDevRect(rect, FALSE); }
};

TEST_F(FormatScreenshotTest, EnlargedBoldAndCentredTextShowsSo) {
    document->GetCaret().Reset();
    Type("Hello");
    CLogos* hello = Word(0);
    ASSERT_NE(hello, nullptr);
    const int plain = InkIn(Render(), DeviceOf(hello->GetBoundsRect())).Height();
    ASSERT_GT(plain, 5);

    Run(ID_ENLARGE_FONT);
    Run(ID_ENLARGE_FONT);
    hello = Word(0);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(HeightOf(hello), -389); // 333 + 2 x 28
    const int enlarged = InkIn(Render(), DeviceOf(hello->GetBoundsRect())).Height();
    EXPECT_GT(enlarged * 100, plain * 110) << plain << " -> " << enlarged;

    Run(ID_BOLD);
    Type(" world");
    CLogos* world = Word(1);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(std::string(world->Text().c_str()), "world");
    EXPECT_EQ(WeightOf(world), 700);
    hello = Word(0);
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(WeightOf(hello), 400);

    auto* block = dynamic_cast<CAbzatz*>(document->GetRootList().GetHead());
    ASSERT_NE(block, nullptr);
    const std::int32_t left = PageMetrics.left + PageMetrics.gutter;
    const std::int32_t right = PageMetrics.width - PageMetrics.right;
    // Typing leaves the block as narrow as its text, a fault of typing mended apart: the line
    // is given the page's width here, so that centring has room to show.
    block->SetIndentsUnsnapped(static_cast<std::int16_t>(left), static_cast<std::int16_t>(right));
    block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
    Run(ID_ALIGN_CENTER);
    const QImage& store = Render();
    EXPECT_TRUE(block->IsCentered());
    // The line's ink between the page's margin lines: as much room on either side.
    hello = Word(0);
    world = Word(1);
    ASSERT_TRUE(hello && world);
    LRect line = hello->GetBoundsRect();
    line.UnionRect(line, world->GetBoundsRect());
    RECT band = DeviceOf(LRect(left, line.top, right, line.bottom));
    // Inside the margin lines, which are drawn too.
    band.left = static_cast<std::int16_t>(band.left + 3);
    band.right = static_cast<std::int16_t>(band.right - 3);
    const Ink ink = InkIn(store, band);
    if (const char* path = std::getenv("TANDREL_SCREENSHOT"))
        store.save(QString::fromLocal8Bit(path));
    ASSERT_GT(ink.right, ink.left);
    const int leftMargin = ink.left - band.left;
    const int rightMargin = band.right - 1 - ink.right;
    EXPECT_GT(leftMargin, 50);
    EXPECT_NEAR(leftMargin, rightMargin, 12) << leftMargin << " / " << rightMargin;

    // The size box's 24 points: the font of the next typed text.
    document->SetFontSize(24);
    LOGFONT typing;
    document->GetTextManager().GetCurrentFont(typing);
    EXPECT_EQ(typing.lfHeight, -333);
    EXPECT_EQ(typing.lfWeight, 700);
}

} // namespace
