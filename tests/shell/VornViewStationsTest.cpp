// Two stations, each a document with its real writing view offscreen, joined by the packet
// loopback: keys, a ruler drag and a scroll bar on the station that holds the pen reach the
// other station's view through its packets, and both end with the same document and the same
// window onto it.
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "shell/Ruler.h"
#include "shell/VornView.h"
#include "tests/shell/TypedTextViewFixture.h"
#include "tests/support/PacketLoopback.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

struct ViewStation {
    ViewStation() { widget = OpenNewDocumentView(document, view); }
    ~ViewStation() {
        view.reset();
        ProcessEvents();
        document.reset();
    }
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    LRect Shown() { return view->GetFirstPageArea()->GetLogicalRect(); }

    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<CVornView> view;
    QWidget* widget = nullptr;
};

class CVornViewStationsTest : public ::testing::Test {
protected:
    CVornViewStationsTest() {
        EnsureQApplication();
        a.emplace();
        b.emplace();
        b->Net().hasPen = FALSE;
        loopback.emplace(*a->document, *b->document);
    }
    ~CVornViewStationsTest() override {
        loopback.reset(); // before the documents it joins
        b.reset();
        a.reset();
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }
    std::vector<unsigned char> Saved(CVornDoc& document, const char* name) {
        const std::filesystem::path path = dir.Path() / name;
        EXPECT_TRUE(document.OnSaveDocument(path.string().c_str()));
        return ReadFileBytes(path);
    }
    // The right edge's marker of A's horizontal ruler dragged left by pixels.
    void DragRightEdge(int pixels) {
        CHorzRuler* ruler = a->view->GetHorzRuler();
        RECT band;
        ruler->GetBandRect(2, band);
        QWidget* face = ruler->GetWidget();
        const QPoint press(band.right - 3, 10);
        const QPoint to = press - QPoint(pixels, 0);
        QTest::mousePress(face, Qt::LeftButton, Qt::NoModifier, press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), face->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(face, &move);
        QTest::mouseRelease(face, Qt::LeftButton, Qt::NoModifier, to);
        ProcessEvents();
    }

    ScopedTextFonts m_fonts;
    std::optional<ViewStation> a;
    std::optional<ViewStation> b;
    std::optional<PacketLoopback> loopback;
    TempDir dir;
};

TEST_F(CVornViewStationsTest, TypingARulerDragAndAScrollLeaveBothStationsAlike) {
    QTest::keyClicks(a->widget, "Every word of this line wraps once the block is narrower");
    ProcessEvents();
    auto* blockA = dynamic_cast<CAbzatz*>(a->document->m_currentTextBlock);
    auto* blockB = dynamic_cast<CAbzatz*>(b->document->m_currentTextBlock);
    ASSERT_NE(blockA, nullptr);
    ASSERT_NE(blockB, nullptr);
    EXPECT_EQ(Saved(*a->document, "typed-a.vrn"), Saved(*b->document, "typed-b.vrn"));

    const std::int16_t right = blockA->GetRightIndent();
    DragRightEdge(300);
    EXPECT_LT(blockA->GetRightIndent(), right);
    EXPECT_EQ(blockB->GetRightIndent(), blockA->GetRightIndent());
    EXPECT_EQ(b->view->GetHorzRuler()->CurrentMarker(), nullptr); // the peer's drag ended too

    const LRect before = a->Shown();
    ASSERT_EQ(b->Shown(), before);
    for (int i = 0; i < 3; ++i)
        a->view->OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(a->Shown().top, before.top);
    EXPECT_EQ(b->Shown(), a->Shown());

    EXPECT_EQ(loopback->refused, 0);
    EXPECT_GT(loopback->delivered, 0);
    EXPECT_EQ(Saved(*a->document, "a.vrn"), Saved(*b->document, "b.vrn"));
}

} // namespace
