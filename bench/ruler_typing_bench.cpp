// Microseconds per step of the writing view, drawn headless on the program's font back-end:
// one move of a ruler drag of the right edge of a text block of 200 words (the guide line
// drawn away and drawn again, the ruler's bar tracked, the document's feedback); and one
// typed character and its backspace through ProcessChar (caret hidden and shown, scrolled
// into view) at the end of a document of 100 pages of ink, against an empty document.
#include "document/DocTextManager.h"
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/FontBackEnd.h"
#include "platform/qt/QtFontBackEnd.h"
#include "shell/VornView.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

QApplication& Application() {
    static int argc = 1;
    static char name[] = "ruler_typing_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: Qt's glyph caches, filled by the words, would outlive it at exit.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// A new document in a view of 1,000 pixels wide, typing through the text manager.
class TypedView {
public:
    explicit TypedView(int inkPages) {
        Application();
        SetFontBackEnd(&m_backEnd);
        FontTable = &m_fonts;
        LOGFONT face;
        face.lfHeight = -333;
        face.lfWeight = 400;
        face.SetFaceName("DejaVu Sans");
        m_fonts.SetDefaultLogFont(face);
        m_document = std::make_unique<CVornDoc>();
        m_document->m_bAutoDelete = FALSE;
        m_document->OnNewDocument();
        m_document->m_tool = ToolPen;
        m_document->MakeCurrent();
        AddInk(inkPages);
        m_view.SetDocument(m_document.get());
        QWidget* widget = m_view.CreateWidget(nullptr);
        widget->resize(1000, 1000 * 11000 / 8500);
        widget->show();
        QApplication::processEvents();
        m_view.OnInitialUpdate();
        m_view.UpdateWindow();
        if (inkPages > 0) // the caret below the ink
            m_view.TapAt(LPoint{2000, inkPages * 11000 + 2000}, 50);
    }
    ~TypedView() {
        m_view.SetDocument(nullptr);
        QApplication::processEvents();
        m_document.reset();
        FontTable = nullptr;
        SetFontBackEnd(nullptr);
    }
    void Type(const std::string& keys) {
        for (char key : keys)
            m_document->GetTextManager().OnChar(static_cast<unsigned char>(key), 1, 0, &m_view,
                                                m_view.GetFirstPageArea());
    }
    CVornView& View() { return m_view; }
    CVornDoc& Document() { return *m_document; }

private:
    // 20 strokes a page on every page.
    void AddInk(int pages) {
        CRectObList& root = m_document->GetRootList();
        for (int page = 0; page < pages; ++page)
            for (int i = 0; i < 20; ++i) {
                const std::int32_t y = page * 11000 + 1250 + i * 500;
                auto* stroke = new CStroke;
                stroke->SetPenWidth(2);
                stroke->AddPoints(std::vector<LPoint>{{2000, y}, {2600, y + 200}, {3200, y}});
                auto* cluster = new CCluster;
                cluster->AddStroke(stroke);
                JournalAddTail(cluster, root);
            }
        root.RecalcBounds();
        if (pages > 0)
            root.GetFrameRect() = root.GetBoundsRect();
    }

    CQtFontBackEnd m_backEnd;
    CDocFontHandler m_fonts;
    std::unique_ptr<CVornDoc> m_document;
    CVornView m_view;
};

void BM_RulerDragMove200Words(benchmark::State& state) {
    TypedView typed(0);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "word" + std::to_string(i % 10) + ' ';
    typed.Type(text);
    CVornView& view = typed.View();
    CHorzRuler* ruler = view.GetHorzRuler();
    if (!ruler || !ruler->Marker(4)->IsPresent()) {
        state.SkipWithError("no ruler band");
        return;
    }
    const LPoint edge = ruler->Marker(4)->m_position;
    view.RulerMarkerDown(1, 4);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        view.RulerMarkerDrag(1, LPoint{edge.x - (out ? 1500 : 1000), edge.y});
    }
    view.RulerMarkerUp(1);
}
BENCHMARK(BM_RulerDragMove200Words)->Unit(benchmark::kMicrosecond);

void TypeAndBackspace(benchmark::State& state, int inkPages) {
    TypedView typed(inkPages);
    typed.Type("Start");
    CVornView& view = typed.View();
    for (auto _ : state) {
        view.ProcessChar('a', 1, 0);
        view.ProcessChar(8, 1, 0);
    }
    state.counters["pages"] = typed.Document().GetPageCount();
}

void BM_TypedCharacterEmptyDocument(benchmark::State& state) {
    TypeAndBackspace(state, 0);
}
BENCHMARK(BM_TypedCharacterEmptyDocument)->Unit(benchmark::kMicrosecond);

void BM_TypedCharacterAfter100Pages(benchmark::State& state) {
    TypeAndBackspace(state, 100);
}
BENCHMARK(BM_TypedCharacterAfter100Pages)->Unit(benchmark::kMicrosecond);

} // namespace
