// A whole document exported and read by outside readers: qpdf checks the file, pdftoppm's
// rendering of page 1 is compared with the program's own drawing of the same objects at one
// pixel per 8 units, and pdftotext reads the words' text. Skipped where poppler's tools are
// not installed.
#include "PdfExportFixture.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/CoordMapper.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/Rectangle.h"
#include "platform/LogFont.h"
#include "platform/qt/QtDC.h"
#include "tests/support/TestData.h"

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using CPdfExportRenderTest = PdfExportFixture;

constexpr int kWidth = 8500 / 8;
constexpr int kHeight = 11000 / 8;
const QColor kPaper(255, 255, 128);
const LRect kPictureBounds(4000, 2000, 6000, 3600);

bool IsInk(const QColor& colour) {
    return std::abs(colour.red() - kPaper.red()) + std::abs(colour.green() - kPaper.green()) +
               std::abs(colour.blue() - kPaper.blue()) >
           60;
}

// Whether image has an ink pixel within distance pixels of (x, y).
bool InkNear(const QImage& image, int x, int y, int distance) {
    for (int dy = -distance; dy <= distance; ++dy)
        for (int dx = -distance; dx <= distance; ++dx)
            if (image.rect().contains(x + dx, y + dy) && IsInk(image.pixelColor(x + dx, y + dy)))
                return true;
    return false;
}

CLogos* NewTextWord(const char* text, std::int32_t left, std::int32_t top) {
    auto* word = new CLogos;
    LOGFONT font;
    font.lfHeight = -400;
    font.lfWeight = 400;
    font.SetFaceName("Helvetica");
    word->SetLogFont(font);
    word->SetText(text);
    word->GetBoundsRect() = LRect(left, top, left + 1600, top + 500);
    word->SetFrameRect(word->GetBoundsRect());
    word->SetBaseLineOffset(400);
    return word;
}

// Three pages: ink, two words with text, a rectangle, an ellipse, a line and a JPEG picture on
// the first; ink on the third.
void AddRichContent(CVornDoc& document) {
    CRectObList& root = document.GetRootList();
    JournalAddTail(NewInkCluster({1500, 5000}, 4, 12), root);
    JournalAddTail(NewInkCluster({2000, 23000}, 2, 8), root);
    auto* block = new CAbzatz;
    JournalAddTail(NewTextWord("Hello", 1200, 1000), *block);
    JournalAddTail(NewTextWord("World", 3200, 1000), *block);
    block->RecalcBounds();
    block->SetFrameRect(block->GetBoundsRect());
    JournalAddTail(block, root);
    auto* drawing = new CDiagram;
    JournalAddTail(NewShape<CRectangle>(LRect(1200, 7000, 3200, 8400), 4, RGB(200, 0, 0)),
                   *drawing);
    JournalAddTail(NewShape<CEllipse>(LRect(4000, 7000, 5600, 8200), 8, RGB(0, 120, 0)), *drawing);
    auto* line = NewShape<CLine>(LRect(1200, 9200, 7000, 10200), 3, RGB(0, 0, 160));
    line->SetPoints({0, 1000}, {5800, 0});
    JournalAddTail(line, *drawing);
    JournalAddTail(
        PdfExportFixture::NewPicture(kPictureBounds, PdfExportFixture::PictureFile(80, 64, "JPEG")),
        *drawing);
    drawing->RecalcBounds();
    drawing->SetFrameRect(drawing->GetBoundsRect());
    JournalAddTail(drawing, root);
    root.SetFrameRect(LRect(0, 0, 8500, 33000));
}

TEST_F(CPdfExportRenderTest, PageOneLooksLikeTheProgramsDrawing) {
    const auto pdftoppm = FindOnPath("pdftoppm");
    const auto pdftotext = FindOnPath("pdftotext");
    if (!pdftoppm || !pdftotext)
        GTEST_SKIP() << "poppler-utils are not installed";
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    AddRichContent(*document);
    const std::string path = m_dir.File("rich.pdf");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    ExpectQpdfAccepts(path);
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    const PdfStructure file = ReadPdfStructure(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(file.problem, "");
    EXPECT_EQ(file.Pages().size(), 3u);

    const std::string prefix = m_dir.File("page");
    const RunResult rendered =
        RunProgram({*pdftoppm, "-r", "72", "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1",
                    "-png", "-singlefile", path, prefix});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    QImage pdf(QString::fromStdString(prefix + ".png"));
    ASSERT_EQ(pdf.size(), QSize(kWidth, kHeight));

    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    view.fill(kPaper);
    {
        CQtDC dc(view);
        const RECT device{0, 0, kWidth, kHeight};
        const LRect logical{0, 0, 8500, 11000};
        CCoordMapper mapper(&device, &logical);
        mapper.Recalc(FALSE);
        document->GetRootList().Draw(&dc, &mapper);
    }
    if (std::getenv("TANDREL_KEEP_RENDER")) {
        pdf.save("/tmp/tandrel-pdf-page1.png");
        view.save("/tmp/tandrel-view-page1.png");
    }

    // The text is compared by pdftotext below: the PDF's standard font is not the view's.
    const QRect text(1200 / 8 - 4, 1000 / 8 - 4, (5000 - 1200) / 8 + 8, 500 / 8 + 8);
    const QRect pictureArea(kPictureBounds.left / 8, kPictureBounds.top / 8,
                            kPictureBounds.Width() / 8, kPictureBounds.Height() / 8);
    int unmatched = 0;
    QRect where; // of the unmatched pixels
    QImage diff = view.copy();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (text.contains(x, y) || pictureArea.adjusted(-3, -3, 3, 3).contains(x, y))
                continue;
            const bool inPdf = IsInk(pdf.pixelColor(x, y));
            const bool inView = IsInk(view.pixelColor(x, y));
            // The view rounds the ends of its pens where the PDF cuts them square: half a pen
            // further, so its ink may lie a pixel beyond the 2 allowed for the pen widths.
            if ((inPdf && !InkNear(view, x, y, 2)) || (inView && !InkNear(pdf, x, y, 3))) {
                ++unmatched;
                where |= QRect(x, y, 1, 1);
                diff.setPixelColor(x, y, inPdf ? QColor(255, 0, 255) : QColor(0, 255, 255));
            }
            if (!inPdf && !InkNear(view, x, y, 3)) {
                EXPECT_EQ(pdf.pixelColor(x, y), kPaper) << x << ", " << y;
            }
        }
    }
    if (std::getenv("TANDREL_KEEP_RENDER"))
        diff.save("/tmp/tandrel-diff-page1.png");
    EXPECT_EQ(unmatched, 0) << where.x() << ", " << where.y() << ", " << where.width() << " x "
                            << where.height();
    // The picture: red on its left half, blue on its right.
    const QPoint left = pictureArea.center() - QPoint(pictureArea.width() / 4, 0);
    const QPoint right = pictureArea.center() + QPoint(pictureArea.width() / 4, 0);
    EXPECT_GT(pdf.pixelColor(left).red(), 200);
    EXPECT_LT(pdf.pixelColor(left).blue(), 60);
    EXPECT_GT(pdf.pixelColor(right).blue(), 200);
    EXPECT_LT(pdf.pixelColor(right).red(), 60);

    // Each word upright on its baseline (1000 + 400) / 8 = 175, from the top of the page: the
    // glyphs stand above it.
    const RunResult words =
        RunProgram({*pdftotext, "-bbox", "-f", "1", "-l", "1", path, m_dir.File("words.html")});
    ASSERT_EQ(words.exitCode, 0) << words.output;
    const std::vector<unsigned char> html = ReadFileBytes(m_dir.File("words.html"));
    const std::string boxes(html.begin(), html.end());
    std::size_t previous = 0;
    for (const char* word : {"Hello", "World"}) {
        SCOPED_TRACE(word);
        const std::size_t at = boxes.find(std::string(">") + word + "</word>");
        ASSERT_NE(at, std::string::npos) << boxes;
        EXPECT_GT(at, previous); // in order
        previous = at;
        const std::size_t open = boxes.rfind("<word", at);
        const auto value = [&](const char* name) {
            const std::size_t attribute = boxes.find(std::string(name) + "=\"", open);
            return std::stod(boxes.substr(attribute + std::strlen(name) + 2));
        };
        EXPECT_LT(value("yMin"), 175 - 20);
        EXPECT_GT(value("yMax"), 175 - 2);
        EXPECT_LT(value("yMax"), 175 + 20);
    }
}

} // namespace

namespace {

TEST_F(CPdfExportRenderTest, TheSampleDocumentExportsItsThreePages) {
    // tests/data/pdf-sample.qvx holds the objects of the export above.
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnOpenDocument(TestDataPath("pdf-sample.qvx").string().c_str()));
    const std::string path = m_dir.File("sample.pdf");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    const PdfStructure file = ReadPdfStructure(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(file.problem, "");
    EXPECT_EQ(file.Pages().size(), 3u);
    EXPECT_NE(file.Content(file.Pages()[0]).find("(Hello) Tj"), std::string::npos);
    EXPECT_NE(file.Content(file.Pages()[0]).find(" Do Q\n"), std::string::npos);
    ExpectQpdfAccepts(path);
}

} // namespace
