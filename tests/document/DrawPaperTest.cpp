/*
 * Checks what CVornDoc::DrawPaper paints for a page: the paper, the margin lines, the ruled lines
 * and the page end. Each test sets the tool and page setup on a document, picks the logical area
 * to show through a CCoordMapper, and compares the fills recorded by a CRecordingDC; one test
 * paints a real image instead. Given a list, DrawPaper collects the ruled lines in logical units
 * and paints nothing. The brush, the default tool, hides the ruled lines when painting, so tests
 * that expect them choose the pen first.
 */
#include "VornDocFixture.h"
#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"

#include <QImage>
#include <algorithm>

namespace {

class CVornDocDrawPaperTest : public VornDocFixture {
protected:
    // A page area showing logical (0, 0, 8500, 11000) at one device pixel per unit.
    static std::unique_ptr<CCoordMapper> OneToOne(const LRect& logical = {0, 0, 8500, 11000}) {
        // The device area starts at 0 whatever the logical origin, so for an area from 5000 down,
        // logical y 5000 lands on device y 0. Sides are 16-bit here, so the area may be at most
        // 32767 units wide or high.
        const RECT device{0, 0, static_cast<std::int16_t>(logical.right - logical.left),
                          static_cast<std::int16_t>(logical.bottom - logical.top)};
        auto mapper = std::make_unique<CCoordMapper>(&device, &logical);
        mapper->Recalc(FALSE);
        return mapper;
    }

    // Without a list this is a painting pass; with one it is a collecting pass, and the calls
    // returned should be empty.
    std::vector<std::string> Draw(const CVornDoc& document, const CCoordMapper& mapper,
                                  std::vector<LRect>* lines = nullptr) {
        CRecordingDC dc;
        document.DrawPaper(dc, mapper, lines);
        return dc.DrawingCalls();
    }

    // Matches text anywhere in a call, so a colour or the start of a rectangle will do as the
    // pattern.
    static int Count(const std::vector<std::string>& calls, const std::string& part) {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) {
            return call.find(part) != std::string::npos;
        }));
    }
};

TEST_F(CVornDocDrawPaperTest, TheDefaultPage) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    const std::vector<std::string> calls = Draw(*document, *OneToOne());

    // Fills include the last pixel, hence 8501 and 11001 for a page of 8500 by 11000. The top
    // margin line is at 750 and the ruled lines start one spacing of 500 below it.
    std::vector<std::string> expected{"FillRect 0,0,8501,11001 solid #ffff80",
                                      "FillRect 0,750,8501,751 solid #000000"};
    for (int y = 1250; y <= 10250; y += 500)
        expected.push_back("FillRect 0," + std::to_string(y) + ",8501," + std::to_string(y + 1) +
                           " solid #808080");
    expected.push_back("FillRect 0,11000,8501,11001 solid #000000");
    expected.push_back("FillRect 1000,0,1001,11001 solid #000000");
    expected.push_back("FillRect 8350,0,8351,11001 solid #000000");
    EXPECT_EQ(calls, expected);
}

TEST_F(CVornDocDrawPaperTest, BrushesComeFromTheDocumentsScheme) {
    auto document = MakeDocument();
    PageSetup page = document->GetPageSetup();
    page.colorScheme = -4; // from a file or a peer: clamped, never an index out of the table
    document->SetPageSetup(page);
    // Forgets brushes asked for earlier, so that the first request seen is the one DrawPaper makes
    // for the paper.
    m_brushes.ClearRequests();
    Draw(*document, *OneToOne());
    ASSERT_FALSE(m_brushes.Requests().empty());
    // Scheme -4 is looked up as scheme 0.
    EXPECT_EQ(m_brushes.Requests().front(), (std::pair<int, int>{0, 0}));

    page.colorScheme = 2;
    document->SetPageSetup(page);
    const std::vector<std::string> calls = Draw(*document, *OneToOne());
    EXPECT_EQ(calls.front(), "FillRect 0,0,8501,11001 solid #8080ff");
}

TEST_F(CVornDocDrawPaperTest, TheBrushHidesTheRuledLines) {
    auto document = MakeDocument(); // the brush is the default tool
    const std::vector<std::string> calls = Draw(*document, *OneToOne());
    EXPECT_EQ(Count(calls, "#808080"), 0);
    EXPECT_EQ(Count(calls, "#000000"), 4); // top margin, page end, two margin lines
}

TEST_F(CVornDocDrawPaperTest, AListCollectsTheRuledLinesAndNothingIsDrawn) {
    auto document = MakeDocument(); // with the brush: collected all the same
    std::vector<LRect> lines;
    EXPECT_TRUE(Draw(*document, *OneToOne(), &lines).empty());
    // From 1250 to 10250 in steps of 500: 9000 / 500 + 1 = 19. Collected lines are flat, with top
    // equal to bottom, and keep the page's right edge of 8500 without the extra pixel.
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines.front(), (LRect{0, 1250, 8500, 1250}));
    EXPECT_EQ(lines.back(), (LRect{0, 10250, 8500, 10250}));
}

TEST_F(CVornDocDrawPaperTest, TheBackgroundThroughTheDocumentShowsNoPaper) {
    auto document = MakeDocument();
    // The pen would show ruled lines, so their absence is due to the flag and not to the tool.
    document->m_tool = ToolPen;
    document->m_backgroundThroughDocument = 1;
    std::vector<LRect> lines;
    EXPECT_TRUE(Draw(*document, *OneToOne()).empty());
    EXPECT_TRUE(Draw(*document, *OneToOne(), &lines).empty());
    EXPECT_TRUE(lines.empty());
}

TEST_F(CVornDocDrawPaperTest, TwoPagesAndTheGutter) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    PageSetup page = document->GetPageSetup();
    page.gutter = 200;
    document->SetPageSetup(page);
    std::vector<LRect> lines;
    Draw(*document, *OneToOne({0, 5000, 8500, 17000}), &lines);
    // Lines below 5000 - 500: 4750 .. 10250 of the first page, 11000 + 1250 .. 16750.
    ASSERT_FALSE(lines.empty());
    // The gutter moves the start of the ruled lines from 0 to 200 as well as the margin line.
    EXPECT_EQ(lines.front(), (LRect{200, 4750, 8500, 4750}));
    EXPECT_EQ(lines.back(), (LRect{200, 16750, 8500, 16750}));
    // The first page gives (10250 - 4750) / 500 + 1 = 12 lines and the second (16750 - 12250) /
    // 500 + 1 = 10.
    EXPECT_EQ(lines.size(), 12u + 10u);

    const std::vector<std::string> calls = Draw(*document, *OneToOne({0, 5000, 8500, 17000}));
    EXPECT_EQ(Count(calls, "solid #808080"), 11 + 10); // 4750 lies above the area
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FillRect 1200,0,1201,12001 solid #000000"),
              calls.end()); // the left margin line at left + gutter
}

TEST_F(CVornDocDrawPaperTest, ABadPageDrawsNoLinesAndEnds) {
    // A spacing of 0 would not move a line loop forward and a negative one would move it back up
    // the page, so neither may start it. The margin lines are left out too, and the paper alone is
    // painted.
    for (const std::int16_t spacing : {0, -5}) {
        auto document = MakeDocument();
        document->m_tool = ToolPen;
        PageSetup page = document->GetPageSetup();
        page.lineSpacing = spacing;
        document->SetPageSetup(page);
        const std::vector<std::string> calls = Draw(*document, *OneToOne());
        EXPECT_EQ(calls, std::vector<std::string>{"FillRect 0,0,8501,11001 solid #ffff80"});
    }
}

TEST_F(CVornDocDrawPaperTest, ZoomedInPastTheDeviceRangeLinesLandWhereTheyAre) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    // 100 device pixels per unit: the page is 850000 pixels wide, far beyond 16 bits.
    const LRect logical{990, 1240, 1000, 1260};
    const RECT device{0, 0, 1000, 2000};
    CCoordMapper mapper(&device, &logical);
    mapper.Recalc(FALSE);
    const std::vector<std::string> calls = Draw(*document, mapper);
    // Paper over the whole area, the ruled line at 1250 through its middle, the left margin
    // line at 1000 at the right edge; nothing runs towards the far left.
    EXPECT_EQ(calls, (std::vector<std::string>{"FillRect 0,0,1001,2001 solid #ffff80",
                                               "FillRect 0,1000,1001,1001 solid #808080",
                                               "FillRect 1000,0,1001,2001 solid #000000"}));
}

TEST_F(CVornDocDrawPaperTest, LooksLikePaperInAnImage) {
    auto document = MakeDocument();
    document->m_tool = ToolPen;
    // One pixel covers 10 logical units, so a line at 1250 is expected in row 125 and one at 8350
    // in column 835.
    QImage image(850, 1100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the device context before the pixels are read, so the painting on
        // the image is finished by then.
        CQtDC dc(image);
        const RECT device{0, 0, 850, 1100};
        const LRect logical{0, 0, 8500, 11000};
        CCoordMapper mapper(&device, &logical);
        mapper.Recalc(FALSE);
        document->DrawPaper(dc, mapper, nullptr);
    }
    EXPECT_EQ(image.pixelColor(400, 100), QColor(255, 255, 128)); // paper
    EXPECT_EQ(image.pixelColor(400, 125), QColor(128, 128, 128)); // ruled line at 1250
    EXPECT_EQ(image.pixelColor(400, 75), QColor(0, 0, 0));        // top margin line
    // Row 500 is logical 5000, between the ruled lines at 4750 and 5250, so the black found here
    // comes from the margin line.
    EXPECT_EQ(image.pixelColor(100, 500), QColor(0, 0, 0));       // left margin line
    EXPECT_EQ(image.pixelColor(835, 500), QColor(0, 0, 0));       // right margin line
}

} // namespace

TEST_F(CVornDocDrawPaperTest, TheCurrentTextBlockDrawsItsGuidesOnlyWhenPainting) {
    auto document = MakeDocument();
    ASSERT_NE(document->GetAbzatzTemplate(), nullptr);
    EXPECT_STREQ(document->GetAbzatzTemplate()->GetRuntimeClass()->m_lpszClassName, "CAbzatz");
    CAbzatz block;
    block.SetIndentsUnsnapped(2000, 6000);
    // The frame is two line spacings high, so a guide is due in its middle at 1250 + 500 = 1750.
    block.GetFrameRect() = {2000, 1250, 6000, 2250};
    document->m_currentTextBlock = &block;
    const std::vector<std::string> calls = Draw(*document, *OneToOne());
    // The page's own horizontal lines start at 0, so fills that start at 2000 belong to the block.
    EXPECT_EQ(Count(calls, "FillRect 2000,"), 3);
    EXPECT_EQ(Count(calls, "FillRect 2000,1750,6001,1751"), 1);
    std::vector<LRect> lines;
    EXPECT_TRUE(Draw(*document, *OneToOne(), &lines).empty());
    // The document holds a plain pointer to the block, which is destroyed before it, so the
    // pointer is cleared first.
    document->m_currentTextBlock = nullptr;
}
