// The drawing container: what it holds, how objects are inserted into it, its frame, its
// distance to other objects, regrouping of its ink and its destruction.
#include "model/Diagram.h"

#include "model/CoordMapperList.h"
#include "model/Logos.h"
#include "model/Rectangle.h"
#include "platform/RecordingDC.h"
#include "platform/qt/QtDC.h"
#include "tests/model/FakeDocument.h"
#include "tests/model/ObjectTrees.h"
#include "tests/support/PatternImage.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture as the drawing sees it, and a shape that counts its destructions.
class CountedPicture : public CRectangle {
public:
    // The bounds are written through the reference GetBoundsRect returns, so ExtendFrame has to
    // follow by hand, after the new bounds are in place.
    explicit CountedPicture(LRect bounds, int* destroyed = nullptr) : m_destroyed(destroyed) {
        GetBoundsRect() = bounds;
        ExtendFrame();
    }
    // The count goes up as the shape dies, so the integer passed in must outlive it. With the
    // default null pointer nothing is counted.
    ~CountedPicture() override {
        if (m_destroyed)
            ++*m_destroyed;
    }
    // A nonzero answer makes the shape count as a picture, which is what the insertion test below
    // relies on to have it sorted ahead of plain rectangles.
    std::int16_t IsImage() override { return m_picture; }
    std::int16_t m_picture = 1;

private:
    int* m_destroyed;
};

// The caller owns the result until it is handed to a drawing through Fill. Shapes kept outside a
// drawing need an owner of their own, as in the CenterDistance test.
CRectangle* MakeRectangle(LRect bounds) {
    auto* shape = new CRectangle;
    shape->GetBoundsRect() = bounds;
    shape->ExtendFrame();
    return shape;
}

class CDiagramTest : public ::testing::Test {
protected:
    // m_savedMetrics is initialised at its declaration, before this body runs, so it holds the
    // metrics from before the reset. Moving the save into the body after the assignment would lose
    // them. The destructor puts them back, so one test's metrics do not leak into the next.
    CDiagramTest() { PageMetrics = PageMetricsValues{}; }
    ~CDiagramTest() override { PageMetrics = m_savedMetrics; }

    CFakeDocument m_document;
    PageMetricsValues m_savedMetrics = PageMetrics;
};

// Copies the pointers and takes no ownership, so comparisons check identity and order, not the
// contents of the objects.
std::vector<CObject*> Children(const CObList& list) {
    return std::vector<CObject*>(list.begin(), list.end());
}

// RemoveHead hands back the pointer and leaves the object alive, so each hint is deleted here.
// Tests that collect hints call this before their list goes out of scope.
void DeleteHints(CObList& hints) {
    while (!hints.IsEmpty())
        delete hints.RemoveHead();
}

TEST_F(CDiagramTest, HoldsAnythingButWords) {
    CDiagram drawing;
    CLogos word;
    CCluster cluster;
    CRectangle shape;
    CountedPicture picture({0, 0, 1, 1});
    CDiagram other;
    EXPECT_EQ(drawing.CanHoldChild(&word), 0);
    for (CRectObList* accepted :
         std::initializer_list<CRectObList*>{&cluster, &shape, &picture, &other})
        EXPECT_EQ(drawing.CanHoldChild(accepted), 1);
    // A new drawing has no leading space yet: the value is Unset16, not 0. FitChildRect below sees
    // it become 0 once the frame is clipped.
    EXPECT_EQ(drawing.GetLeadingSpace(), Unset16);
    EXPECT_EQ(drawing.AppendText(*std::make_unique<CString>(), 0), 0);
}

TEST_F(CDiagramTest, InsertingTheDrawingItselfOnlyMakesHints) {
    // The drawing is on the heap because DeleteWithUndo disposes of it at the end of the test.
    auto* drawing = static_cast<CDiagram*>(
        Fill(new CDiagram, {MakeRectangle({0, 0, 100, 100}), MakeRectangle({200, 0, 300, 100})}));
    CRectObList list;
    // The list to insert holds the target drawing itself. The insertion must take it out of the
    // list without making it its own child, so the count stays at the two rectangles.
    JournalAddTail(drawing, list);
    CObList hints;
    drawing->InsertObjects(&list, &hints, 1, 0, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(drawing->GetCount(), 2);
    EXPECT_EQ(hints.GetCount(), 2);
    DeleteHints(hints);
    DeleteWithUndo(drawing);
}

TEST_F(CDiagramTest, InsertingAPictureLastPutsEveryPictureFirst) {
    CRectangle* shape = MakeRectangle({0, 0, 100, 100});
    auto* first = new CountedPicture({0, 200, 100, 300});
    CDiagram drawing;
    Fill(&drawing, {shape, first});
    // The picture starts behind the rectangle, so finding it at the head afterwards proves that
    // the insertion reordered children that were already there.
    ASSERT_EQ(Children(drawing), (std::vector<CObject*>{shape, first}));

    auto* container = new CDiagram;
    CRectangle* other = MakeRectangle({0, 5000, 100, 5100});
    auto* second = new CountedPicture({0, 6000, 100, 6100});
    Fill(container, {other, second});
    CRectObList list;
    JournalAddTail(container, list); // disposed of by the insertion
    CObList hints;
    drawing.InsertObjects(&list, &hints, 0, 0, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(hints.IsEmpty());
    // Two children were there and the container brings two more. The container itself does not
    // become a child, otherwise the count would be 3.
    ASSERT_EQ(drawing.GetCount(), 4);
    EXPECT_EQ(drawing.GetHead(), first);
    EXPECT_EQ(drawing.GetAt(drawing.FindIndex(1)), second);
    // The bounds grow to the union of all four children: the top 0 comes from the first rectangle
    // and the bottom 6100 from the second picture.
    EXPECT_EQ(drawing.GetBoundsRect(), LRect(0, 0, 100, 6100));
}

TEST_F(CDiagramTest, FitChildRect) {
    CDiagram drawing;
    const LRect frame{0, 0, 1000, 1000};
    // Each case gives a rectangle and what remains of the 0..1000 frame beside it. A rectangle
    // from y 600 to 1200 leaves the part above it, so the bottom becomes 600. One that spans the
    // whole height but starts at x 600 cuts the right side to 600. One that covers everything
    // leaves a frame of no height at the rectangle's top, -10. Sharing an edge is not overlapping,
    // so the frame stays whole.
    const struct {
        const char* what;
        LRect rect;
        LRect fitted;
    } cases[] = {
        {"below the top", {100, 600, 900, 1200}, {0, 0, 1000, 600}},
        {"above the bottom", {100, -200, 900, 400}, {0, 400, 1000, 1000}},
        {"on the right", {600, -10, 1200, 1010}, {0, 0, 600, 1000}},
        {"on the left", {-200, -10, 400, 1010}, {400, 0, 1000, 1000}},
        {"over all of it", {-10, -10, 1010, 1010}, {0, -10, 1000, -10}},
        {"touching an edge only", {1000, 0, 2000, 1000}, frame},
        {"apart", {3000, 3000, 4000, 4000}, frame},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawing.FitChildRect(frame, c.rect), c.fitted) << c.what;

    // IsOutside clips the frame and drops the leading space where it ends at the rectangle.
    drawing.SetFrameRect(frame);
    // The same rectangle as in the case above the bottom: its lower edge at 400 becomes the top of
    // the frame. The answer is 1 although the two overlapped before the clipping.
    EXPECT_EQ(drawing.IsOutside({100, -200, 900, 400}), 1);
    EXPECT_EQ(drawing.GetFrameRect(), LRect(0, 400, 1000, 1000));
    EXPECT_EQ(drawing.GetLeadingSpace(), 0);
}

TEST_F(CDiagramTest, UpdateFrameRect) {
    // Each case gets a new drawing because UpdateFrameRect changes the frame it is called on. The
    // frame is set after the child is added, so the case starts from exactly the frame in the
    // table.
    auto make = [](LRect frame) {
        auto drawing = std::make_unique<CDiagram>();
        Fill(drawing.get(), {MakeRectangle({100, 100, 200, 200})});
        drawing->SetFrameRect(frame);
        return drawing;
    };
    // The child covers 100..200 both ways. A frame whose top equals its bottom counts as not laid
    // out and is left alone. An overlapping frame grows to the union: 150,0,400,150 with the child
    // gives 100,0,400,200. A disjoint frame is dropped for a band of no height at the child's top.
    const struct {
        const char* what;
        LRect frame;
        LRect updated;
    } cases[] = {
        {"not laid out", {0, 50, 500, 50}, {0, 50, 500, 50}},
        {"no frame yet", EmptyLRect, {100, 100, 200, 200}},
        {"overlapping", {150, 0, 400, 150}, {100, 0, 400, 200}},
        // Disjoint: the bounds, then a band at the top of the child it belongs with.
        {"apart", {1000, 1000, 2000, 2000}, {100, 100, 200, 100}},
    };
    for (const auto& c : cases) {
        auto drawing = make(c.frame);
        drawing->UpdateFrameRect({1, 1, 1, 1});
        EXPECT_EQ(drawing->GetFrameRect(), c.updated) << c.what;
    }
    // UpdateFrameRect leaves this flat frame as it is, as the first case shows; PrepareFrame
    // replaces it with the bounds of the child.
    auto drawing = make({0, 50, 500, 50});
    drawing->PrepareFrame();
    EXPECT_EQ(drawing->GetFrameRect(), LRect(100, 100, 200, 200));
}

TEST_F(CDiagramTest, CenterDistanceOfObjectsPagesApart) {
    CDiagram drawing;
    Fill(&drawing, {MakeRectangle({0, 0, 1000, 1000})});
    // These three are not added to the drawing, so the test owns them.
    std::unique_ptr<CRectangle> near(MakeRectangle({0, 50000, 1000, 51000}));
    std::unique_ptr<CRectangle> far(MakeRectangle({0, 2000000000, 1000, 2000001000}));
    std::unique_ptr<CRectangle> over(MakeRectangle({500, 500, 600, 600}));
    std::int32_t nearDistance = 0, farDistance = 0, overDistance = 0;
    EXPECT_EQ(drawing.CenterDistance(near.get(), nearDistance), 0);
    EXPECT_EQ(drawing.CenterDistance(far.get(), farDistance), 0);
    EXPECT_EQ(drawing.CenterDistance(over.get(), overDistance), 1);
    // The distance is squared. Here the centres lie 2,000,000,000 units apart, far too much for 32
    // bits when squared, so the result is held at one below Largest32 instead of wrapping to a
    // small or negative number.
    EXPECT_EQ(farDistance, Largest32 - 1);
    EXPECT_EQ(nearDistance, Largest32 - 1); // 50,000 squared passes 2^31 too
    EXPECT_LT(overDistance, nearDistance);
    // The centres are (500,500) and (550,550), so the sum of squares is 2500 + 2500 = 5000. No
    // root is taken.
    EXPECT_EQ(overDistance, 50 * 50 * 2);
}

TEST_F(CDiagramTest, GestureRegroup) {
    CDiagram drawing;
    CCluster* a = MakeCluster({MakeLine({0, 0}, {100, 0}, 10)});
    CCluster* b =
        MakeCluster({MakeLine({0, 100}, {100, 100}, 10), MakeLine({0, 200}, {9, 200}, 3)});
    CRectangle* shape1 = MakeRectangle({0, 0, 10, 10});
    CRectangle* shape2 = MakeRectangle({0, 20, 10, 30});
    Fill(&drawing, {a, b, shape1, shape2});

    CRectObList selection;
    EXPECT_EQ(drawing.GestureRegroup({}, {}, &selection, nullptr, 0), 0); // nothing selected
    // The order matters: the cluster selected first receives the ink of the others.
    for (CRectObList* object : {a, b})
        object->SelectInto(&selection);
    // With two clusters selected the strokes of b move into a, giving 1 + 2 = 3. The emptied b
    // stays alive and is the one object left in the selection, so the caller can still find it.
    EXPECT_EQ(drawing.GestureRegroup({}, {}, &selection, nullptr, 0), -1);
    EXPECT_EQ(a->GetCount(), 3);
    EXPECT_EQ(b->GetCount(), 0);
    EXPECT_EQ(a->GetBoundsRect(), LRect(0, 0, 100, 200));
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(Children(selection), (std::vector<CObject*>{b}));
    // The selection list and the flag on b are separate state, and both are cleared so that the
    // next part starts with nothing selected.
    selection.RemoveAll();
    b->SetSelected(FALSE);

    // Now there is one cluster between two rectangles, so there is no ink to merge. The answer is
    // 0, yet the selection is still emptied and every object deselected: 0 does not mean that
    // nothing changed.
    for (CRectObList* object : {static_cast<CRectObList*>(shape1), static_cast<CRectObList*>(a),
                                static_cast<CRectObList*>(shape2)})
        object->SelectInto(&selection);
    EXPECT_EQ(drawing.GestureRegroup({}, {}, &selection, nullptr, 0), 0);
    EXPECT_TRUE(selection.IsEmpty());
    EXPECT_FALSE(shape1->IsSelected());
    EXPECT_FALSE(shape2->IsSelected());
    EXPECT_FALSE(a->IsSelected());
}

TEST_F(CDiagramTest, DestroyingADrawingDisposesOfEachChildOnce) {
    int destroyed = 0;
    auto* drawing = new CDiagram;
    Fill(drawing, {new CountedPicture({0, 0, 10, 10}, &destroyed),
                   new CountedPicture({0, 20, 10, 30}, &destroyed)});
    delete drawing;
    // Exactly 2: a smaller count would mean a leaked child, a larger one a child destroyed twice.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(CDiagramTest, FrameHitsMovesAndFocusFeedback) {
    CDiagram drawing;
    CRectangle* shape = MakeRectangle({1000, 1000, 2000, 2000});
    Fill(&drawing, {shape});
    drawing.SetFrameRect({0, 750, 8500, 3000});
    std::int32_t distance = 0;
    // The point lies inside the frame but outside the rectangle at 1000..2000. It misses while the
    // drawing is not selected and gives -1 once it is; the frame's bottom-right corner gives 5.
    EXPECT_EQ(drawing.HitTest({5000, 2500}, distance, 10), 0);
    drawing.SetSelected(TRUE);
    EXPECT_EQ(drawing.HitTest({5000, 2500}, distance, 10), -1);
    EXPECT_EQ(drawing.HitTest({8500, 3000}, distance, 10), 5);

    // MoveBy steps the drawing's own rectangles only.
    drawing.MoveBy({130, 0});
    // A move of 130 becomes a whole step of 250, so both the left and right sides advance by 250.
    EXPECT_EQ(drawing.GetFrameRect(), LRect(250, 750, 8750, 3000));
    EXPECT_EQ(shape->GetBoundsRect(), LRect(1000, 1000, 2000, 2000));
    // OffsetWithHints snaps the offset and moves the children with hints.
    LSize offset{10, 240};
    CObList hints;
    drawing.OffsetWithHints(offset, &hints, nullptr, 0, nullptr);
    // The offset is passed by reference and written back as what was really applied: 10 goes to 0
    // and 240 to 250, the nearest multiples of 250.
    EXPECT_EQ(offset, LSize(0, 250));
    EXPECT_EQ(shape->GetBoundsRect(), LRect(1000, 1250, 2000, 2250));
    EXPECT_EQ(hints.GetCount(), 2);
    DeleteHints(hints);

    // A handle drag draws the old focus rectangle away and the new one.
    CCoordMapperList mappers;
    mappers.Add(RECT{0, 0, 850, 1100}, LRect{0, 0, 8500, 11000});
    CRecordingDC dc;
    // RedrawChanged is given no handle, so a hit on the corner has to come first; its result is
    // not needed. The corner is at 8750,3250 after the two moves above.
    drawing.HitTest({8750, 3250}, distance, 10); // the bottom-right handle
    // 100 snaps to 0, so the rectangle would not change and nothing is drawn. The next call snaps
    // 200 and 260 to 250 each: at ten units a pixel the corner goes from 875,325 to 900,350.
    drawing.RedrawChanged({100, 0}, &dc, &mappers);
    EXPECT_TRUE(dc.Calls().empty());
    drawing.RedrawChanged({200, 260}, &dc, &mappers);
    EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"DrawFocusRect 25,100,875,325",
                                                    "DrawFocusRect 25,100,900,350"}));
}

TEST_F(CDiagramTest, FocusRectanglesDrawnTwiceRestoreThePicture) {
    const QImage original = PatternImage(120, 90);
    QImage image = original;
    {
        // The block ends the context before the last check reads the image directly.
        CQtDC dc(image);
        for (const RECT& rect :
             {RECT{10, 10, 60, 40}, RECT{-20, 5, 200, 7}, RECT{30, 30, 31, 31}}) {
            dc.DrawFocusRect(rect);
            // The one-pixel rectangle is not required to change the picture, only to leave it
            // restored. The second rectangle runs past both sides of the 120-pixel image, so
            // clipping must be the same on both passes.
            if (rect.right - rect.left > 2) {
                EXPECT_NE(dc.Image(), original);
            }
            dc.DrawFocusRect(rect);
            EXPECT_EQ(dc.Image(), original);
        }
    }
    EXPECT_EQ(image, original);
}

} // namespace
