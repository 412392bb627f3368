// Microseconds per redraw of the writing view's backing store: one default page holding 5,000
// ink strokes (in clusters, 30 to 100 points each, a few pen widths and colours), and one
// holding 500 text words (four fonts, two colours) on the program's font back-end, at page-fit
// scale in a view 1,000 pixels wide, drawn headless; the whole page, and the area of one
// object's hint 1, which culling keeps to the objects near it.
// The same for a default page holding 200 shapes (rectangles, ellipses and lines) and a picture
// of 3000 x 2000 pixels, whose device bitmap stays cached between redraws. And the hit search of
// the select tool at 256 points over a drawing of 1,000 shapes. And one line step of the scroll
// bar over the ink page in a window showing half of it, against repainting that window.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "imagelib/Image.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/FontTable.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/Rectangle.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtFontBackEnd.h"
#include "platform/qt/QtImagingKit.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kStrokes = 5000;
constexpr int kStrokesPerCluster = 20;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "view_redraw_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: Qt's glyph caches, filled by the words, would outlive it at exit.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// The page and its view, made once for every benchmark of the run.
class InkPage {
public:
    InkPage() {
        Application();
        m_document.m_bAutoDelete = FALSE;
        FillPage();
        m_view.SetDocument(&m_document);
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(1000, 1000 * 11000 / 8500);
        m_view.OnInitialUpdate();
        m_view.UpdateWindow();
    }
    ~InkPage() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
    }

    CVornView& View() { return m_view; }
    CCluster& Middle() { return *m_middle; }

private:
    // Clusters of strokes on the ruled lines: random walks of 30 to 100 points.
    void FillPage() {
        std::mt19937 random(15);
        const std::int16_t widths[] = {2, 4, 10};
        const COLORREF colors[] = {RGB(0, 0, 0), RGB(0, 0, 255), RGB(200, 0, 0)};
        CRectObList& root = m_document.GetRootList();
        const int clusters = kStrokes / kStrokesPerCluster;
        for (int c = 0; c < clusters; ++c) {
            auto* cluster = new CCluster;
            const std::int32_t line = 1250 + 500 * (c % 19);
            const std::int32_t left = 1000 + 550 * (c / 19 % 13);
            for (int s = 0; s < kStrokesPerCluster; ++s) {
                std::vector<LPoint> points;
                LPoint at{left + static_cast<std::int32_t>(random() % 400),
                          line - static_cast<std::int32_t>(random() % 300)};
                const int count = 30 + static_cast<int>(random() % 71);
                for (int p = 0; p < count; ++p) {
                    at.Offset(static_cast<std::int32_t>(random() % 41) - 20,
                              static_cast<std::int32_t>(random() % 41) - 20);
                    points.push_back(at);
                }
                auto* stroke = new CStroke;
                stroke->SetPenWidth(widths[random() % 3]);
                stroke->SetColor(colors[random() % 3]);
                stroke->AddPoints(points);
                cluster->AddStroke(stroke);
            }
            JournalAddTail(cluster, root);
            if (c == clusters / 2)
                m_middle = cluster;
        }
        root.RecalcBounds();
        LRect& bounds = root.GetBoundsRect();
        bounds = LRect(std::min(bounds.left, 0), std::min(bounds.top, 0),
                       std::max(bounds.right, 8500), std::max(bounds.bottom, 11000));
        root.GetFrameRect() = bounds;
    }

    CVornDoc m_document;
    CVornView m_view;
    CCluster* m_middle = nullptr;
};

InkPage& Page() {
    static InkPage page;
    return page;
}

// 500 text words of 3 to 10 letters on the ruled lines, in four fonts and two colours.
class WordPage {
public:
    WordPage() {
        Application();
        SetFontBackEnd(&m_fonts);
        FontTable = &m_table;
        m_table.SetDefaultLogFont(Face(-200, "Arial", 400));
        m_document = std::make_unique<CVornDoc>();
        m_document->m_bAutoDelete = FALSE;
        FillPage();
        m_view.SetDocument(m_document.get());
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(1000, 1000 * 11000 / 8500);
        m_view.OnInitialUpdate();
        m_view.UpdateWindow();
    }

    ~WordPage() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
        m_document.reset(); // its words give their fonts back
        FontTable = nullptr;
        SetFontBackEnd(nullptr);
    }

    CVornView& View() { return m_view; }
    CLogos& Middle() { return *m_middle; }

private:
    static LOGFONT Face(std::int16_t height, const char* face, std::int16_t weight) {
        LOGFONT font;
        font.lfHeight = height;
        font.lfWeight = weight;
        font.SetFaceName(face);
        return font;
    }

    void FillPage() {
        const LOGFONT fonts[] = {Face(-200, "Arial", 400), Face(-200, "Arial", 700),
                                 Face(-240, "Times New Roman", 400),
                                 Face(-180, "Courier New", 400)};
        const COLORREF colors[] = {RGB(0, 0, 0), RGB(0, 0, 200)};
        CRectObList& root = m_document->GetRootList();
        constexpr int kWords = 500;
        for (int w = 0; w < kWords; ++w) {
            auto* word = new CLogos;
            word->SetLogFont(fonts[w % 4]);
            CString text;
            for (int c = 0; c < 3 + w % 8; ++c)
                text += static_cast<char>('a' + (w * 7 + c) % 26);
            word->SetText(text);
            word->SetTextColor(colors[w / 4 % 2]);
            const std::int32_t baseLine = 1250 + 500 * (w / 25 % 19);
            const std::int32_t left = 1000 + 290 * (w % 25);
            word->GetBoundsRect() = LRect(left, baseLine - 1, left + 1, baseLine);
            word->SetBaseLineOffset(1);
            word->RecalcLayout(nullptr, 0, 0);
            JournalAddTail(word, root);
            if (w == kWords / 2)
                m_middle = word;
        }
        root.RecalcBounds();
        LRect& bounds = root.GetBoundsRect();
        bounds = LRect(std::min(bounds.left, 0), std::min(bounds.top, 0),
                       std::max(bounds.right, 8500), std::max(bounds.bottom, 11000));
        root.GetFrameRect() = bounds;
    }

    CQtFontBackEnd m_fonts;
    CDocFontHandler m_table;
    std::unique_ptr<CVornDoc> m_document;
    CVornView m_view;
    CLogos* m_middle = nullptr;
};

WordPage& Words() {
    static WordPage page;
    return page;
}

// A shape of kind i % 3 at a random place of the page, 200 to 1,200 units across.
CShape* RandomShape(std::mt19937& random, int i) {
    const std::int32_t left = 1000 + static_cast<std::int32_t>(random() % 6000);
    const std::int32_t top = 750 + static_cast<std::int32_t>(random() % 9000);
    const std::int32_t width = 200 + static_cast<std::int32_t>(random() % 1000);
    const std::int32_t height = 200 + static_cast<std::int32_t>(random() % 1000);
    CShape* shape = nullptr;
    switch (i % 3) {
    case 0:
        shape = new CRectangle;
        break;
    case 1:
        shape = new CEllipse;
        break;
    default: {
        auto* line = new CLine;
        line->SetPoints({0, 0}, {width, height});
        shape = line;
    }
    }
    shape->GetBoundsRect() = {left, top, left + width, top + height};
    shape->ExtendFrame();
    shape->SetPenWidth(static_cast<std::int16_t>(1 + random() % 5));
    return shape;
}

CImagingKit& QtKit() {
    static CQtImagingKit kit;
    static ScopedImagingKit installed(kit);
    return kit;
}

// A default page with a drawing of 200 shapes over a 3000 x 2000 picture, and its view.
class DrawingPage {
public:
    DrawingPage() {
        Application();
        QtKit();
        m_document.m_bAutoDelete = FALSE;
        m_document.MakeCurrent();
        auto* drawing = new CDiagram;
        auto* picture = new CImage;
        QImage pixels(3000, 2000, QImage::Format_RGB32);
        pixels.fill(qRgb(40, 120, 200));
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        pixels.save(&file, "BMP");
        const QByteArray& bytes = file.data();
        picture->GetPicture()->SetMemoryCopy(std::vector<BYTE>(bytes.begin(), bytes.end()));
        picture->GetBoundsRect() = {1000, 1000, 7000, 5000};
        picture->ExtendFrame();
        JournalAddTail(picture, *drawing);
        std::mt19937 random(27);
        for (int i = 0; i < 200; ++i) {
            CShape* shape = RandomShape(random, i);
            JournalAddTail(shape, *drawing);
            if (i == 100)
                m_middle = shape;
        }
        drawing->RecalcBounds();
        drawing->SetFrameRect(drawing->GetBoundsRect());
        CRectObList& root = m_document.GetRootList();
        JournalAddTail(drawing, root);
        root.GetBoundsRect() = root.GetFrameRect() = LRect(0, 0, 8500, 11000);
        m_view.SetDocument(&m_document);
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(1000, 1000 * 11000 / 8500);
        m_view.OnInitialUpdate();
        m_view.UpdateWindow();
    }
    ~DrawingPage() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
    }

    CVornView& View() { return m_view; }
    CShape& Middle() { return *m_middle; }

private:
    CVornDoc m_document;
    CVornView m_view;
    CShape* m_middle = nullptr;
};

DrawingPage& Drawing() {
    static DrawingPage page;
    return page;
}

// The whole page area repainted.
void RedrawWhole(benchmark::State& state, CVornView& view) {
    for (auto _ : state) {
        view.InvalidateAll(TRUE);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}

// The area of object's hint 1 repainted.
void RedrawHint(benchmark::State& state, CVornView& view, CRectObList& object) {
    ViewHintArg hinted(&object);
    for (auto _ : state) {
        view.OnUpdate(nullptr, HintObject, &hinted);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}

void BM_RedrawWholePage(benchmark::State& state) {
    RedrawWhole(state, Page().View());
}
BENCHMARK(BM_RedrawWholePage)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneObjectsHint(benchmark::State& state) {
    RedrawHint(state, Page().View(), Page().Middle());
}
BENCHMARK(BM_RedrawOneObjectsHint)->Unit(benchmark::kMicrosecond);

void BM_RedrawWholePageOfWords(benchmark::State& state) {
    RedrawWhole(state, Words().View());
}
BENCHMARK(BM_RedrawWholePageOfWords)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneWordsHint(benchmark::State& state) {
    RedrawHint(state, Words().View(), Words().Middle());
}
BENCHMARK(BM_RedrawOneWordsHint)->Unit(benchmark::kMicrosecond);

void BM_RedrawShapesAndPicture(benchmark::State& state) {
    RedrawWhole(state, Drawing().View());
}
BENCHMARK(BM_RedrawShapesAndPicture)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneShapesHint(benchmark::State& state) {
    RedrawHint(state, Drawing().View(), Drawing().Middle());
}
BENCHMARK(BM_RedrawOneShapesHint)->Unit(benchmark::kMicrosecond);

// The ink page in a window showing about half of it, for the scrolling benchmarks; the full
// size comes back afterwards.
class HalfPageWindow {
public:
    explicit HalfPageWindow(CVornView& view) : m_view(view) { Resize(640); }
    ~HalfPageWindow() { Resize(1000 * 11000 / 8500); }
    HalfPageWindow(const HalfPageWindow&) = delete;
    HalfPageWindow& operator=(const HalfPageWindow&) = delete;

private:
    void Resize(int height) {
        m_view.GetWidget()->resize(1000, height);
        m_view.OnSize(1000, height);
        m_view.UpdateWindow();
    }
    CVornView& m_view;
};

// One line step of the vertical bar (down, then up, in turn): the store moved and the
// uncovered strip repainted; against the whole window repainted at the same place.
void BM_ScrollOneLine(benchmark::State& state) {
    CVornView& view = Page().View();
    const HalfPageWindow window(view);
    bool down = true;
    for (auto _ : state) {
        view.ScrollView(2, down ? SB_LINEDOWN : SB_LINEUP, 0);
        down = !down;
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_ScrollOneLine)->Unit(benchmark::kMicrosecond);

void BM_RepaintHalfPageWindow(benchmark::State& state) {
    CVornView& view = Page().View();
    const HalfPageWindow window(view);
    RedrawWhole(state, view);
}
BENCHMARK(BM_RepaintHalfPageWindow)->Unit(benchmark::kMicrosecond);

// FindContainerAt at 256 points of the page over a drawing of 1,000 shapes.
void BM_HitSearchOverShapes(benchmark::State& state) {
    CVornDoc document;
    document.m_bAutoDelete = FALSE;
    document.MakeCurrent();
    CDiagram drawing;
    std::mt19937 random(43);
    for (int i = 0; i < 1000; ++i)
        JournalAddTail(RandomShape(random, i), drawing);
    drawing.RecalcBounds();
    drawing.SetFrameRect(drawing.GetBoundsRect());
    std::vector<LPoint> points;
    for (int i = 0; i < 256; ++i)
        points.push_back({static_cast<std::int32_t>(random() % 8500),
                          static_cast<std::int32_t>(random() % 11000)});
    for (auto _ : state) {
        int found = 0;
        for (const LPoint point : points) {
            std::int32_t best = Largest32;
            CRectObList* leaf = nullptr;
            CRectObList* container = nullptr;
            found += drawing.FindContainerAt(point, 30, best, leaf, container);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_HitSearchOverShapes)->Unit(benchmark::kMicrosecond);

} // namespace
