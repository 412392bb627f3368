// Ruler drags on the real view offscreen: the mouse on the ruler's window, the guide lines in
// the store, the packets sent, and a peer's packets replayed through the same operations.
#include "document/DocumentPacket.h"
#include "document/RecordingNetDoc.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "tests/shell/TypedTextViewFixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <map>
#include <vector>

namespace {

class CVornViewRulerTest : public TypedTextViewFixture {
protected:
    CVornViewRulerTest() {
        Type("Every word of this line wraps once the block is narrower");
        ProcessEvents();
        block = dynamic_cast<CAbzatz*>(document->m_currentTextBlock);
        ruler = view->GetHorzRuler();
        Render();
        Net().broadcasts.clear();
    }
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    std::vector<WORD> SentTypes() {
        std::vector<WORD> types;
        for (const auto& packet : Net().broadcasts) {
            const WORD type = PacketWord(packet.bytes, PacketTypeOffset);
            if (type == NET_DOC_RULER_DOWN || type == NET_DOC_RULER_MOVE ||
                type == NET_DOC_RULER_UP)
                types.push_back(type);
        }
        return types;
    }
    void Move(QPoint at) {
        QWidget* face = ruler->GetWidget();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), face->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(face, &move);
    }
    // The pixels of column x in the draw area that differ between two stores.
    int ColumnDiffers(const QImage& a, const QImage& b, int x) {
        const RECT area = view->GetDrawArea();
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }
    // The words on the block's first row.
    int FirstRowWords() {
        std::map<std::int32_t, int> rows;
        for (CObject* object : *block)
            if (auto* word = dynamic_cast<CLogos*>(object))
                ++rows[word->GetBoundsRect().top];
        return rows.empty() ? 0 : rows.begin()->second;
    }
    int DeviceX(std::int32_t x) { return view->GetFirstPageArea()->LogToDevPoint({x, 0}).x; }

    CAbzatz* block = nullptr;
    CHorzRuler* ruler = nullptr;
};

TEST_F(CVornViewRulerTest, DraggingTheRightEdgeNarrowsTheBlockAndLeavesNothingBehind) {
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(view->AreRulersShown());
    ASSERT_TRUE(ruler->Marker(4)->IsPresent());
    const std::int32_t right = ruler->Marker(4)->m_position.x;
    const int firstRowBefore = FirstRowWords();
    RECT bar;
    ruler->GetBandRect(2, bar);
    const QImage before = view->GetStore().copy();
    const QPoint press(bar.right - 3, 10);
    QTest::mousePress(ruler->GetWidget(), Qt::LeftButton, Qt::NoModifier, press);
    // The dotted line at the edge runs down the whole draw area.
    const int edge = DeviceX(right);
    EXPECT_GT(ColumnDiffers(before, view->GetStore(), edge), 300);
    const QPoint to = press - QPoint(300, 0);
    Move(press - QPoint(150, 0));
    Move(to);
    const std::int32_t value = ruler->Marker(4)->m_position.x;
    EXPECT_LT(value, right);
    const QImage dragging = view->GetStore().copy();
    EXPECT_GT(ColumnDiffers(before, dragging, DeviceX(value)), 300);
    EXPECT_LT(ColumnDiffers(before, dragging, edge), 20); // the old line drawn away
    QTest::mouseRelease(ruler->GetWidget(), Qt::LeftButton, Qt::NoModifier, to);
    ProcessEvents();
    view->UpdateWindow();
    const QImage released = view->GetStore().copy();
    EXPECT_EQ(released, Render());
    EXPECT_EQ(SentTypes(), (std::vector<WORD>{NET_DOC_RULER_DOWN, NET_DOC_RULER_MOVE,
                                              NET_DOC_RULER_MOVE, NET_DOC_RULER_UP}));
    // The block took the new edge and its words wrapped within it.
    EXPECT_EQ(block->GetRightIndent(), value);
    EXPECT_LT(FirstRowWords(), firstRowBefore);
    for (CObject* object : *block)
        if (auto* word = dynamic_cast<CLogos*>(object)) {
            EXPECT_LE(word->GetBoundsRect().right, value) << word->Text().c_str();
        }
    EXPECT_EQ(ruler->CurrentMarker(), nullptr);
    EXPECT_EQ(ruler->Marker(4)->m_position.x, value); // the ruler shows the block again
}

TEST_F(CVornViewRulerTest, APeersPacketsDragTheSameWayAndStrayOnesDoNothing) {
    ASSERT_NE(block, nullptr);
    const LRect frame = block->GetFrameRect();
    const std::int16_t right = block->GetRightIndent();
    const QImage before = view->GetStore().copy();
    // A move and a release without a press, and a press of no marker: nothing at all.
    view->RulerMarkerDrag(1, LPoint{frame.left + 1000, 0});
    view->RulerMarkerUp(1);
    view->RulerMarkerDown(1, 9);
    view->RulerMarkerDown(2, 2); // marker 2 is never shown
    view->RulerMarkerDrag(7, LPoint{0, 0});
    EXPECT_EQ(ruler->CurrentMarker(), nullptr);
    EXPECT_EQ(view->GetVertRuler()->CurrentMarker(), nullptr);
    EXPECT_EQ(block->GetFrameRect(), frame);
    EXPECT_EQ(block->GetRightIndent(), right);
    EXPECT_EQ(view->GetStore(), before);
    // Packets 49, 47, 48 replayed: the right edge moves as the local drag would.
    const std::int32_t target = right - 2000;
    view->RulerMarkerDown(1, 4);
    view->RulerMarkerDrag(1, LPoint{target, ruler->Marker(4)->m_position.y});
    view->RulerMarkerUp(1);
    view->UpdateWindow();
    EXPECT_EQ(block->GetRightIndent(), target);
    EXPECT_EQ(view->GetStore(), Render());
    EXPECT_TRUE(SentTypes().empty()); // the view's operations send nothing themselves
}

TEST_F(CVornViewRulerTest, TheRulersFollowAScroll) {
    ASSERT_TRUE(view->GetVertRuler()->Marker(4)->IsPresent());
    const QImage before = view->GetVertRuler()->GetFace().copy();
    view->ScrollView(2, SB_LINEDOWN, 0);
    view->UpdateWindow();
    EXPECT_NE(view->GetVertRuler()->GetFace(), before); // the block's band moved up
    view->ScrollView(2, SB_LINEUP, 0);
    view->UpdateWindow();
    EXPECT_EQ(view->GetVertRuler()->GetFace(), before);
}

TEST_F(CVornViewRulerTest, AZoomedViewShowsItsHorizontalBarAndTheBandAtItsScale) {
    ASSERT_NE(block, nullptr);
    const auto dark = [&] {
        const QImage& store = view->GetStore();
        const RECT area = view->GetDrawArea();
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += qGray(store.pixel(x, y)) < 80;
        return count;
    };
    const int textBefore = dark();
    RECT bandBefore;
    ruler->GetBandRect(2, bandBefore);
    const RECT drawBefore = view->GetDrawArea();
    const LRect& bounds = block->GetBoundsRect();
    view->ZoomToRect(LRect(bounds.left, bounds.top, bounds.left + 3000, bounds.top + 2000));
    view->UpdateWindow();
    ASSERT_TRUE(view->IsZoomedIn());
    const QWidget* bar = view->m_horzBar.GetWidget();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    const RECT drawArea = view->GetDrawArea();
    EXPECT_LT(drawArea.bottom, drawBefore.bottom); // the bar takes the bottom
    EXPECT_EQ(bar->geometry().top(), drawArea.bottom);
    EXPECT_GT(dark(), 2 * textBefore); // the words drawn larger
    RECT band;
    ruler->GetBandRect(2, band);
    EXPECT_GT(band.right - band.left, bandBefore.right - bandBefore.left);
    view->ZoomOut();
    view->UpdateWindow();
    EXPECT_EQ(view->m_horzBar.GetWidget(), nullptr);
    ruler->GetBandRect(2, band);
    EXPECT_EQ(band, bandBefore);
}

} // namespace
