// Microseconds per redraw of the writing view's backing store: one default page holding 5,000
// ink strokes (in clusters, 30 to 100 points each, a few pen widths and colours), and one
// holding 500 text words (four fonts, two colours) on the program's font back-end, at page-fit
// scale in a view 1,000 pixels wide, drawn headless; the whole page, and the area of one
// object's hint 1, which culling keeps to the objects near it.
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/qt/QtFontBackEnd.h"
#include "shell/VornView.h"

#include <QApplication>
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

void BM_RedrawWholePage(benchmark::State& state) {
    CVornView& view = Page().View();
    for (auto _ : state) {
        view.InvalidateAll(TRUE);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_RedrawWholePage)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneObjectsHint(benchmark::State& state) {
    CVornView& view = Page().View();
    ViewHintArg object(static_cast<CRectObList*>(&Page().Middle()));
    for (auto _ : state) {
        view.OnUpdate(nullptr, HintObject, &object);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_RedrawOneObjectsHint)->Unit(benchmark::kMicrosecond);

void BM_RedrawWholePageOfWords(benchmark::State& state) {
    CVornView& view = Words().View();
    for (auto _ : state) {
        view.InvalidateAll(TRUE);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_RedrawWholePageOfWords)->Unit(benchmark::kMicrosecond);

void BM_RedrawOneWordsHint(benchmark::State& state) {
    CVornView& view = Words().View();
    ViewHintArg object(static_cast<CRectObList*>(&Words().Middle()));
    for (auto _ : state) {
        view.OnUpdate(nullptr, HintObject, &object);
        view.UpdateWindow();
        benchmark::DoNotOptimize(view.GetStore().constBits());
    }
}
BENCHMARK(BM_RedrawOneWordsHint)->Unit(benchmark::kMicrosecond);

} // namespace
