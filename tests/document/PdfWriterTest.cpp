// The PDF writer: the file's structure (page tree, cross-reference table), the text of each
// drawing operation, fonts and pictures written once, and input at the edges of what a
// document can hold. Every export is also read back through its cross-reference table, and
// qpdf checks the files where it is installed.
#include "PdfExportFixture.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/Rectangle.h"
#include "model/Stroke.h"
#include "platform/LogFont.h"
#include "tests/support/TestData.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using CPdfWriterTest = PdfExportFixture;

// Document coordinates run on from page to page, so page index n starts at n x 11000. The exports
// divide by 8, which makes one page 1375 high there.
constexpr std::int32_t kPage = 11000; // the page height of PageMetrics' defaults

// The search resumes one character after each match, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A word with the values the tests compute from: height -400, which becomes size 48, and a
// baseline 300 below the top of its bounds. The frame rectangle is not set here.
std::unique_ptr<CLogos> TextWord(const char* face, int weight, bool italic, const char* text,
                                 const LRect& bounds) {
    auto word = std::make_unique<CLogos>();
    LOGFONT font;
    font.lfHeight = -400;
    font.lfWeight = static_cast<std::int16_t>(weight);
    font.lfItalic = italic ? 1 : 0;
    font.SetFaceName(face);
    // A face of exactly LF_FACESIZE characters leaves no room for a zero at the end. The length
    // test also guarantees that the copy has that many characters to read.
    if (std::strlen(face) >= LF_FACESIZE) // the whole field, without a terminator
        std::memcpy(font.lfFaceName, face, LF_FACESIZE);
    word->SetLogFont(font);
    word->SetText(text);
    word->GetBoundsRect() = bounds;
    word->SetBaseLineOffset(300);
    return word;
}

// The file read back; every test's export must have a sound cross-reference table.
PdfStructure Read(const std::string& pdf) {
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    // After a failure the caller therefore goes on with whatever structure was read.
    PdfStructure structure = ReadPdfStructure(pdf);
    EXPECT_EQ(structure.problem, "");
    return structure;
}

// Pages without objects, numbered from 0, so that the tests of the page tree and of object numbers
// depend on the page count alone.
std::string PagesExport(int pages) {
    return PdfExportFixture::Export([&](CPdfWriter& writer) {
        for (int page = 0; page < pages; ++page)
            writer.BeginPage(page, 1);
    });
}

// Built from the byte range and not from a C string, so zero bytes in the file do not cut the text
// short.
std::string FileText(const std::filesystem::path& path) {
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(CPdfWriterTest, OneRectangleDocumentByteForByte) {
    // tests/data/one-rectangle.pdf: the header and information object; page 1's content (the
    // flip, the scheme's paper, the rectangle's pen and path) and its length; the page-tree
    // root reserved for it, the page, the root written at the end, the catalog, the table and
    // the trailer.
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    // This is a copy, so the changed scheme reaches the document only through SetPageSetup.
    PageSetup page = document->GetPageSetup();
    page.colorScheme = 3;
    document->SetPageSetup(page);
    auto* drawing = new CDiagram;
    JournalAddTail(NewShape<CRectangle>(LRect(1000, 1500, 3000, 2500), 4, RGB(0, 0, 255)),
                   *drawing);
    // The bounds are recomputed after the rectangle has been added, and the frame is then copied
    // from them. In the other order the frame would keep the earlier bounds.
    drawing->RecalcBounds();
    drawing->SetFrameRect(drawing->GetBoundsRect());
    JournalAddTail(drawing, document->GetRootList());
    const std::string path = m_dir.File("one.pdf");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    // One differing space or object number is enough to fail this, so a deliberate change to what
    // the writer emits also needs a new data file.
    EXPECT_EQ(FileText(path), FileText(TestDataPath("one-rectangle.pdf")));
    ExpectQpdfAccepts(path);
}

TEST_F(CPdfWriterTest, PageTreeNodesHoldSixKidsEach) {
    // Each node, from the first to the root: its /Count and its kids, "n" the node before it
    // and "pK" page K.
    struct Node {
        // Pages anywhere below the node, not its direct kids: with 13 pages the second node has
        // six kids but counts 6 + 5 = 11.
        int count;
        std::string kids;
    };
    struct Case {
        int pages;
        std::vector<Node> nodes;
    };
    // The first node takes six pages. Each later one spends a place on the node before it and has
    // five left, so the 7th page is the first to need a second node, and 13 pages need three.
    const Case cases[] = {
        {1, {{1, "p1"}}},
        {6, {{6, "p1 p2 p3 p4 p5 p6"}}},
        {7, {{6, "p1 p2 p3 p4 p5 p6"}, {7, "n p7"}}},
        {13, {{6, "p1 p2 p3 p4 p5 p6"}, {11, "n p7 p8 p9 p10 p11"}, {13, "n p12 p13"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        const std::string pdf = PagesExport(c.pages);
        const PdfStructure file = Read(pdf);
        // The chain from the root down to the first node.
        std::vector<std::uint32_t> chain{file.Reference(file.root, "/Pages")};
        // Following the first kid is enough, because a node always lists its predecessor first.
        // The walk ends at a kid that is a page, and the test for 0 stops it when the catalog has
        // no /Pages reference.
        while (chain.back() && !file.Kids(chain.back()).empty() &&
               file.Object(file.Kids(chain.back())[0]).find("/Type /Pages") != std::string::npos)
            chain.push_back(file.Kids(chain.back())[0]);
        // Has to stop the test on failure, since the index computed below relies on both lists
        // having the same length.
        ASSERT_EQ(chain.size(), c.nodes.size());
        EXPECT_EQ(file.Reference(chain.front(), "/Parent"), 0u); // the root has none
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            // The chain starts at the root while the table starts at the first node, so the index
            // is reversed: of three nodes, i = 0 picks chain[2].
            const std::uint32_t node = chain[chain.size() - 1 - i];
            const std::string& text = file.Object(node);
            // The newline ends the number; without it "/Count 1" would also be found in "/Count
            // 13".
            EXPECT_NE(text.find("/Count " + std::to_string(c.nodes[i].count) + "\n"),
                      std::string::npos)
                << text;
            std::string kids;
            for (const std::uint32_t kid : file.Kids(node)) {
                // Checks the link upwards as well: a kid listed by one node must not name another
                // as its parent.
                EXPECT_EQ(file.Reference(kid, "/Parent"), node);
                if (!kids.empty())
                    kids += ' ';
                const std::string& object = file.Object(kid);
                // Pages are told apart by the lower edge of their media box, which rises by 1375 a
                // page. The searched text is 13 characters long, so stoi starts on that number:
                // 2750 x 8 / 11000 + 1 = 3. A tree node has no box and becomes "n".
                const std::size_t box = object.find("/MediaBox [0 ");
                kids +=
                    box == std::string::npos
                        ? std::string("n")
                        : "p" + std::to_string(std::stoi(object.substr(box + 13)) * 8 / kPage + 1);
            }
            EXPECT_EQ(kids, c.nodes[i].kids);
        }
        EXPECT_EQ(file.Pages().size(), static_cast<std::size_t>(c.pages));
        ExpectQpdfAccepts(WriteTemporary("pages.pdf", pdf));
    }
}

TEST_F(CPdfWriterTest, ObjectNumbersGoPast16Bits) {
    // Content, its length and the page make three objects, and a tree node for every five pages
    // adds 0.2. That gives about 67200 for 21000 pages, above 65535; fewer than about 20480 pages
    // would no longer test the limit.
    const std::string pdf = PagesExport(21000); // about 3.2 objects a page
    const PdfStructure file = Read(pdf);
    EXPECT_GT(file.objects.size(), 65535u);
    EXPECT_EQ(file.Pages().size(), 21000u);
    ExpectQpdfAccepts(WriteTemporary("many.pdf", pdf));
}

TEST_F(CPdfWriterTest, FacesBecomeStandardFonts) {
    struct Case {
        const char* face;
        int weight;
        bool italic;
        const char* base;
        bool told; // the substitution message names the face
    };
    const std::string longFace(32, 'W'); // fills the field without a terminator
    // The rows pin the writer's own mapping, which the names alone do not suggest: Arial becomes
    // Courier and not Helvetica, System becomes Symbol with weight and italic ignored, and the
    // face called Symbol is itself unsupported.
    const Case cases[] = {
        {"Arial", 400, false, "Courier", true},
        {"Times New Roman", 700, true, "Times-BoldItalic", false},
        {"Times New Roman", 400, false, "Times-Roman", false},
        {"Times", 400, true, "Times-Italic", false},
        {"Helvetica", 700, false, "Helvetica-Bold", false},
        {"Helvetica", 400, true, "Helvetica-Oblique", false},
        {"Courier New", 700, true, "Courier-BoldOblique", false},
        {"System", 700, true, "Symbol", false},
        {"Symbol", 400, false, "Courier", true},
        {longFace.c_str(), 400, false, "Courier", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // A new recorder for each case, made before the export, so that the message count starts
        // from nothing each time.
        CRecordingMessageBox boxes;
        auto word = TextWord(c.face, c.weight, c.italic, "Word", LRect(800, 800, 2000, 1200));
        const std::string pdf = Export([&](CPdfWriter& writer) {
            writer.BeginPage(0, 1);
            writer.DrawText(*word);
        });
        // Called for its check of the cross-reference table; the structure itself is not needed.
        Read(pdf);
        // The newline makes the name match whole, so that "Helvetica-Bold" cannot pass for
        // "Helvetica".
        EXPECT_NE(pdf.find(std::string("/BaseFont /") + c.base + "\n"), std::string::npos) << pdf;
        if (!c.told) {
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // The face of 32 letters must appear in full and with nothing after it. A writer that
        // looked for a terminator would run on into whatever follows the field.
        EXPECT_EQ(boxes.Boxes()[0].text, "Font '" + std::string(c.face).substr(0, 32) +
                                             "' is not supported and to be substituted.");
        EXPECT_EQ(boxes.Boxes()[0].type, unsigned{MB_OK | MB_ICONEXCLAMATION});
    }
}

TEST_F(CPdfWriterTest, OneMessageForTheUnsupportedFacesOfAPage) {
    auto arial = TextWord("Arial", 400, false, "one", LRect(800, 800, 2000, 1200));
    auto verdana = TextWord("Verdana", 400, false, "two", LRect(800, 1800, 2000, 2200));
    const std::string pdf = Export([&](CPdfWriter& writer) {
        writer.BeginPage(0, 1);
        writer.DrawText(*arial);
        writer.DrawText(*verdana);
    });
    // Both faces are unsupported, yet the page gives a single message, and it names the face drawn
    // first.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_NE(m_boxes.Boxes()[0].text.find("'Arial'"), std::string::npos);
    // Sharing a substitute does not merge the fonts: each face keeps a font object of its own.
    EXPECT_EQ(Count(pdf, "/BaseFont /Courier\n"), 2u);
}

TEST_F(CPdfWriterTest, TextIsALiteralStringUprightOnItsBaseline) {
    // The text is a(b)c\d. Parentheses and the backslash delimit or escape in a PDF string, so
    // each must come out with a backslash before it.
    auto word = TextWord("Helvetica", 400, false, "a(b)c\\d", LRect(800, 1600, 3000, 2000));
    word->SetTextColor(RGB(255, 0, 0));
    const std::string pdf = Export([&](CPdfWriter& writer) {
        writer.BeginPage(0, 1);
        writer.DrawText(*word);
    });
    const PdfStructure file = Read(pdf);
    // The expected baseline is 1900 / 8 = 237.5, cut to 237. The matrix 1 0 0 -1 undoes the page's
    // flip, which would otherwise mirror the glyphs, and q and Q confine it to this word. The
    // colour is set before q and so outlasts it.
    const std::string content = file.Content(file.Pages().at(0));
    // Left 800 / 8, (top 1600 + baseline offset 300) / 8; size |-400 x 24 / 200|.
    EXPECT_NE(content.find("1.00 0.00 0.00 rg q 1 0 0 -1 100 237 cm\nBT\n/F0 48 Tf\n0 0 Td "
                           "(a\\(b\\)c\\\\d) Tj\nET\nQ\n"),
              std::string::npos)
        << content;
    // The procedure sets name only what the page uses: text is listed here, and no image set.
    EXPECT_NE(file.Object(file.Pages()[0]).find("/ProcSet [/PDF /Text]\n/Font<</F0 "),
              std::string::npos);
    ExpectQpdfAccepts(WriteTemporary("text.pdf", pdf));
}

TEST_F(CPdfWriterTest, ObjectsCrossingAPageBoundaryAreDrawnOnBothPages) {
    std::unique_ptr<CRectangle> rectangle(
        NewShape<CRectangle>(LRect(800, kPage - 800, 1600, kPage + 800), 3, 0));
    std::unique_ptr<CEllipse> ellipse(
        NewShape<CEllipse>(LRect(2400, kPage - 800, 4000, kPage + 800), 3, 0));
    std::unique_ptr<CEllipse> whole(NewShape<CEllipse>(LRect(800, 800, 1600, 1600), 3, 0));
    const std::string pdf = Export([&](CPdfWriter& writer) {
        // Every page is offered every shape and the writer decides what touches it. The third page
        // lies below them all, so it shows that shapes are left out as well as repeated.
        for (int page = 0; page < 3; ++page) {
            writer.BeginPage(page, 1);
            writer.DrawRectangle(*rectangle);
            writer.DrawEllipse(*ellipse);
            writer.DrawEllipse(*whole);
        }
    });
    const PdfStructure file = Read(pdf);
    const std::vector<std::uint32_t> pages = file.Pages();
    ASSERT_EQ(pages.size(), 3u);
    const std::string first = file.Content(pages[0]);
    const std::string second = file.Content(pages[1]);
    // The top is 10200 / 8 = 1275 on the first page and (10200 - 11000) / 8 = -100 on the second.
    // The whole rectangle is written both times, 200 high, and is not cut at the boundary.
    EXPECT_NE(first.find("100 1275 100 200 re S\n"), std::string::npos) << first;
    EXPECT_NE(second.find("100 -100 100 200 re S\n"), std::string::npos) << second;
    EXPECT_EQ(Count(file.Content(pages[2]), "re S"), 0u);
    // The ellipse's centre and radii on the lower page: (400, 0), 100 across.
    EXPECT_NE(second.find("400 100 m\n457 100 500 57 500 0 c\n500 -57 457 -100 400 -100 c\n"),
              std::string::npos)
        << second;
    // Wholly on its page: centre (150, 150), radius 50, as it always was.
    EXPECT_NE(first.find("150 200 m\n178 200 200 178 200 150 c\n200 121 178 100 150 100 c\n"
                         "121 100 100 121 100 150 c\n100 178 121 200 150 200 c S\n"),
              std::string::npos)
        << first;
    ExpectQpdfAccepts(WriteTemporary("crossing.pdf", pdf));
}

TEST_F(CPdfWriterTest, StrokeAndColourOperatorsOnlyOnAChange) {
    // Neighbours differ in at most one property, so each step shows one operator: nothing for the
    // second, colour for the third, width for the fourth, and for the fifth a grey, which takes G
    // with one number in place of RG with three.
    std::unique_ptr<CRectangle> shapes[] = {
        std::unique_ptr<CRectangle>(NewShape<CRectangle>(LRect(80, 80, 160, 160), 3, 0)),
        std::unique_ptr<CRectangle>(NewShape<CRectangle>(LRect(80, 240, 160, 320), 3, 0)),
        std::unique_ptr<CRectangle>(
            NewShape<CRectangle>(LRect(80, 400, 160, 480), 3, RGB(255, 0, 0))),
        std::unique_ptr<CRectangle>(
            NewShape<CRectangle>(LRect(80, 560, 160, 640), 5, RGB(255, 0, 0))),
        std::unique_ptr<CRectangle>(
            NewShape<CRectangle>(LRect(80, 720, 160, 800), 5, RGB(128, 128, 128))),
    };
    const std::string pdf = Export([&](CPdfWriter& writer) {
        for (int page = 0; page < 2; ++page) {
            writer.BeginPage(page, 1);
            // The shift moves the shapes themselves and adds up: 0, then 11000. That suits two
            // pages; a third pass would add 22000 and put them at 33000, one page too far.
            for (const auto& shape : shapes)
                shape->GetBoundsRect().OffsetRect(0, page * kPage);
            for (const auto& shape : shapes)
                writer.DrawRectangle(*shape);
        }
    });
    const PdfStructure file = Read(pdf);
    // Both pages must repeat the width and colours. A PDF page starts from the default graphics
    // state, so a writer that remembered the last page's pen would leave out operators this page
    // needs.
    for (const std::uint32_t page : file.Pages()) {
        // Black is the default and needs no operator; the paper fill sets the fill colour.
        EXPECT_EQ(file.Content(page), "1 0 0 -1 0 " +
                                          std::string(page == file.Pages()[0] ? "1375" : "2750") +
                                          " cm 1.00 1.00 0.50 rg 0 0 1062 " +
                                          (page == file.Pages()[0] ? "1375" : "2750") +
                                          " re f 1 j\n"
                                          "3 w 10 10 10 10 re S\n"
                                          "10 30 10 10 re S\n"
                                          "1.00 0.00 0.00 RG 10 50 10 10 re S\n"
                                          "5 w 10 70 10 10 re S\n"
                                          "0.50 G 10 90 10 10 re S\n");
    }
}

TEST_F(CPdfWriterTest, PaperOfEachScheme) {
    // Equal components are written as one grey number with g, others as three with rg.
    const char* const papers[] = {"1.00 1.00 0.50 rg", "0.77 g", "0.50 0.50 1.00 rg",
                                  "0.50 1.00 0.50 rg"};
    for (int scheme = 0; scheme < 4; ++scheme) {
        SCOPED_TRACE(scheme);
        const std::string pdf =
            Export([](CPdfWriter& writer) { writer.BeginPage(0, 1); }, scheme * 8);
        // Starting the match at " cm " ties the fill to the place right after the flip, so the
        // paper lies beneath everything drawn later.
        EXPECT_NE(pdf.find(std::string(" cm ") + papers[scheme] + " 0 0 1062 1375 re f 1 j\n"),
                  std::string::npos);
    }
}

TEST_F(CPdfWriterTest, StrokesAsCurvesAndShortStrokesAsLines) {
    const LPoint curve[] = {{1000, 1000}, {1200, 1100}, {1400, 1000}, {1600, 1200},
                            {1800, 1000}, {2000, 1300}, {2200, 1000}};
    // A single point has no length, so it is written as a line from 375 375 to itself. Only the
    // round cap set by 1 J makes that visible as a dot, and q and Q keep the cap from later
    // strokes.
    const LPoint dot[] = {{3000, 3000}};
    const LPoint dash[] = {{4000, 4000}, {4080, 4000}};
    std::unique_ptr<CStroke> strokes[] = {
        std::unique_ptr<CStroke>(NewCompressedStroke(curve, 4, RGB(0, 0, 255))),
        std::unique_ptr<CStroke>(NewCompressedStroke(dot, 4, RGB(0, 0, 255))),
        std::unique_ptr<CStroke>(NewCompressedStroke(dash, 4, RGB(0, 0, 255))),
        std::make_unique<CStroke>(), // no codec bytes, no points
    };
    std::uint64_t decoded = 0;
    const std::string pdf = Export([&](CPdfWriter& writer) {
        writer.BeginPage(0, 1);
        for (const auto& stroke : strokes)
            writer.DrawStroke(*stroke);
        writer.BeginPage(1, 1); // out of this band: nothing is decoded
        for (const auto& stroke : strokes)
            writer.DrawStroke(*stroke);
        // Read inside the callback, where the writer is at hand, and after both pages, so that any
        // decoding done for the second page would show.
        decoded = writer.GetDecodedStrokes();
    });
    // The curve, the dot and the dash, once each on the first page. The stroke without codec bytes
    // does not count.
    EXPECT_EQ(decoded, 3u);
    const PdfStructure file = Read(pdf);
    const std::string content = file.Content(file.Pages().at(0));
    // For the curve only the start, 1000 / 8 = 125, and the closing operator are compared, not the
    // points between.
    EXPECT_NE(content.find("4 w 0.00 0.00 1.00 RG 125 125 m\n"), std::string::npos) << content;
    EXPECT_NE(content.find(" c S\n"), std::string::npos) << content;
    EXPECT_NE(content.find("q 1 J 375 375 m 375 375 l S Q\n"), std::string::npos) << content;
    EXPECT_NE(content.find("q 1 J 500 500 m 510 500 l S Q\n"), std::string::npos) << content;
    // Every stroked path ends in S, so its absence shows that nothing was drawn on the second
    // page.
    EXPECT_EQ(file.Content(file.Pages().at(1)).find(" S"), std::string::npos);
    ExpectQpdfAccepts(WriteTemporary("strokes.pdf", pdf));
}

TEST_F(CPdfWriterTest, PictureUsedOnTwoPagesIsWrittenOnce) {
    // The picture covers 9400 to 12600 and so lies on both pages, which makes the writer meet the
    // same picture twice.
    std::unique_ptr<CImage> image(
        NewPicture(LRect(800, kPage - 1600, 2400, kPage + 1600), PictureFile(40, 30)));
    std::unique_ptr<CLine> line(NewShape<CLine>(LRect(-800, 800, 800, 1600), 2, 0));
    // Points count from the top left of the bounds: (0, 800) from (-800, 800) is (-800, 1600),
    // written as -100 200.
    line->SetPoints({0, 800}, {1600, 0});
    const std::string pdf = Export([&](CPdfWriter& writer) {
        for (int page = 0; page < 2; ++page) {
            writer.BeginPage(page, 1);
            writer.DrawRectangle(*image);
            writer.DrawImage(*image);
            writer.DrawLine(*line);
        }
    });
    const PdfStructure file = Read(pdf);
    // Drawn twice but stored once; both pages refer to it as Dib0.
    EXPECT_EQ(Count(pdf, "/Subtype /Image"), 1u);
    EXPECT_NE(pdf.find("/Name /Dib0\n/Width 40\n/Height 30\n/BitsPerComponent 8\n/ColorSpace "
                       "/DeviceRGB\n/Filter [/ASCIIHexDecode /DCTDecode ]\n"),
              std::string::npos);
    const std::vector<std::uint32_t> pages = file.Pages();
    ASSERT_EQ(pages.size(), 2u);
    for (const std::uint32_t page : pages)
        EXPECT_NE(file.Object(page).find("/ProcSet [/PDF /ImageC]\n/XObject<</Dib0 "),
                  std::string::npos);
    // Left of 0 and crossing the top of page 2: signed numbers.
    EXPECT_NE(file.Content(pages[0]).find("q 200 0 0 -400 100 1575 cm /Dib0 Do Q\n"),
              std::string::npos);
    EXPECT_NE(file.Content(pages[1]).find("q 200 0 0 -400 100 200 cm /Dib0 Do Q\n"),
              std::string::npos);
    EXPECT_NE(file.Content(pages[0]).find("-100 200 m 100 100 l S\n"), std::string::npos);
    ExpectQpdfAccepts(WriteTemporary("picture.pdf", pdf));
}

TEST_F(CPdfWriterTest, PictureThatCannotBeDecodedShowsItsFrameOnly) {
    // Two ways to have no picture: 300 bytes that are not an image, and no bytes at all. Either
    // way DrawRectangle still gives the frame, while DrawImage must add nothing, not even a
    // resource entry.
    std::unique_ptr<CImage> broken(
        NewPicture(LRect(800, 800, 2400, 2400), std::vector<BYTE>(300, 0x5A)));
    std::unique_ptr<CImage> empty(NewShape<CImage>(LRect(800, 3000, 2400, 4000), 1, 0));
    const std::string pdf = Export([&](CPdfWriter& writer) {
        writer.BeginPage(0, 1);
        for (CImage* image : {broken.get(), empty.get()}) {
            writer.DrawRectangle(*image);
            writer.DrawImage(*image);
        }
    });
    Read(pdf);
    EXPECT_EQ(Count(pdf, "re S\n"), 2u);
    EXPECT_EQ(pdf.find("/XObject"), std::string::npos);
    EXPECT_EQ(pdf.find(" Do "), std::string::npos);
    ExpectQpdfAccepts(WriteTemporary("broken.pdf", pdf));
}

TEST_F(CPdfWriterTest, GeometryAtThe32BitLimits) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    // In turn: a width and height too large for 32 bits, the same rectangle inverted, one unit at
    // the far bottom left, and an empty one. The pen of 255 reaches beyond the edges as well.
    const LRect extremes[] = {LRect(lo, lo, hi, hi), LRect(hi, hi, lo, lo),
                              LRect(lo, hi - 1, lo + 1, hi), EmptyLRect};
    std::vector<std::unique_ptr<CRectObList>> objects;
    for (const LRect& bounds : extremes) {
        objects.emplace_back(NewShape<CRectangle>(bounds, 255, 0));
        objects.emplace_back(NewShape<CEllipse>(bounds, 255, 0));
        auto* line = NewShape<CLine>(bounds, 255, 0);
        // Added to the corner of the bounds, these offsets can leave the 32-bit range too.
        line->SetPoints({hi, lo}, {lo, hi});
        objects.emplace_back(line);
        objects.emplace_back(NewPicture(bounds, PictureFile(4, 4)));
        objects.emplace_back(TextWord("Times", 900, true, "edge", bounds));
    }
    // 2147483647 / 11000 gives page 195225, which starts at 2147475000. Its lower edge would be
    // 2147486000, past the largest 32-bit value, so page edges need wider arithmetic.
    const std::int32_t lastPage = hi / kPage;
    const std::string pdf = Export([&](CPdfWriter& writer) {
        for (const std::int32_t page : {0, 1, lastPage - 1, lastPage}) {
            writer.BeginPage(page, 1);
            for (const auto& object : objects) {
                // A picture needs two calls and must be recognised before the last branch, which
                // would draw its frame alone. That branch casts unchecked and is meant for plain
                // rectangles, so a new kind of object in the list needs a branch of its own.
                if (auto* image = dynamic_cast<CImage*>(object.get())) {
                    writer.DrawRectangle(*image);
                    writer.DrawImage(*image);
                } else if (auto* line = dynamic_cast<CLine*>(object.get())) {
                    writer.DrawLine(*line);
                } else if (auto* ellipse = dynamic_cast<CEllipse*>(object.get())) {
                    writer.DrawEllipse(*ellipse);
                } else if (auto* word = dynamic_cast<CLogos*>(object.get())) {
                    writer.DrawText(*word);
                } else {
                    writer.DrawRectangle(*static_cast<CShape*>(object.get()));
                }
            }
        }
    });
    // No coordinates are compared: what counts is that the extremes leave a well-formed file with
    // its four pages.
    EXPECT_EQ(Read(pdf).Pages().size(), 4u);
    ExpectQpdfAccepts(WriteTemporary("limits.pdf", pdf));
}

TEST_F(CPdfWriterTest, NumbersDoNotFollowTheLocale) {
    std::unique_ptr<CRectangle> shape(
        NewShape<CRectangle>(LRect(80, 80, 160, 160), 3, RGB(10, 200, 30)));
    const auto draw = [&](CPdfWriter& writer) {
        writer.BeginPage(0, 1);
        writer.DrawRectangle(*shape);
    };
    const std::string plain = Export(draw);
    // 10 / 255, 200 / 255 and 30 / 255 to two places. Colours are where a decimal separator
    // appears in this export, so black would prove nothing.
    EXPECT_NE(plain.find("0.04 0.78 0.12 RG "), std::string::npos);
    // Copied into a string, because setlocale may overwrite the text it returned on a later call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* comma = nullptr;
    // setlocale returns null for a locale that is not installed. The first accepted name stays in
    // force, as testing comma first prevents further calls. If none is accepted the locale is
    // unchanged, and the skip has nothing to restore.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"})
        if (!comma && std::setlocale(LC_ALL, name))
            comma = name;
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma on this system";
    const std::string local = Export(draw);
    // The locale belongs to the whole process, so it is put back before the comparison and later
    // tests do not inherit it.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(local, plain) << comma;
}

} // namespace
