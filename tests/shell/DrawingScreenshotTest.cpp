// The writing view showing a drawing of a rectangle, an ellipse, a line and a picture over a
// background picture at the top of the page, and a page of placed ink, rendered headless and
// checked pixel by pixel.
#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Logos.h"
#include "model/UndoJournal.h"
#include "platform/SchemeColors.h"
#include "platform/qt/QtImagingKit.h"
#include "shell/VornView.h"
#include "tests/shell/ShellTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

QColor Qt(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

std::vector<BYTE> BmpFile(int width, int height, QRgb color) {
    QImage pixels(width, height, QImage::Format_RGB32);
    pixels.fill(color);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    pixels.save(&file, "BMP");
    return std::vector<BYTE>(file.data().begin(), file.data().end());
}

template <class Shape>
Shape* Place(CRectObList& drawing, LRect bounds, std::int16_t penWidth = 3) {
    auto* shape = new Shape;
    shape->GetBoundsRect() = bounds;
    shape->ExtendFrame();
    shape->SetPenWidth(penWidth);
    JournalAddTail(shape, drawing);
    return shape;
}

class DrawingScreenshotTest : public ::testing::Test {
protected:
    DrawingScreenshotTest() {
        EnsureQApplication();
        document = std::make_unique<CVornDoc>();
        document->m_bAutoDelete = FALSE;
        document->m_tool = ToolPen; // ruled lines show
        document->MakeCurrent();
        view = std::make_unique<CVornView>();
        view->SetDocument(document.get());
    }
    ~DrawingScreenshotTest() override {
        view.reset();
        ProcessEvents();
        document.reset();
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }

    // At the default page, 850 pixels wide are 10 units a pixel.
    void Open() { ShowAtPageScale(*view); }

    CQtImagingKit kit;
    ScopedImagingKit installed{kit};
    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<CVornView> view;
};

TEST_F(DrawingScreenshotTest, ShapesAndPicturesOverABackgroundAtTheTop) {
    // 850 x 200 pixels across the page width: 2000 units high.
    document->GetBackground().GetPicture()->SetMemoryCopy(BmpFile(850, 200, qRgb(0, 160, 0)));
    auto* drawing = new CDiagram;
    Place<CRectangle>(*drawing, {3000, 3000, 5000, 4000});
    Place<CEllipse>(*drawing, {5500, 3000, 7500, 4500});
    auto* line = Place<CLine>(*drawing, {1500, 5000, 7000, 5000});
    line->SetPoints({0, 0}, {5500, 0});
    auto* picture = Place<CImage>(*drawing, {2000, 6000, 4000, 7000}, 1);
    picture->GetPicture()->SetMemoryCopy(BmpFile(20, 10, qRgb(220, 30, 30)));
    drawing->RecalcBounds();
    drawing->SetFrameRect(drawing->GetBoundsRect());
    CRectObList& root = document->GetRootList();
    JournalAddTail(drawing, root);
    root.GetBoundsRect() = root.GetFrameRect() = LRect(0, 0, 8500, 11000);
    Open();

    const QImage store = PageImage(*view);
    const QColor paper = Qt(SchemeColor(0, kSchemePaper));
    const QColor black(0, 0, 0);
    EXPECT_EQ(store.pixelColor(300, 650), QColor(220, 30, 30)); // the picture object
    EXPECT_EQ(store.pixelColor(400, 360), paper);               // inside the rectangle
    EXPECT_EQ(store.pixelColor(300, 360), black);               // its left edge
    EXPECT_EQ(store.pixelColor(400, 300), black);               // its top edge
    EXPECT_EQ(store.pixelColor(550, 375), black);               // the ellipse's left end
    EXPECT_EQ(store.pixelColor(650, 360), paper);               // inside the ellipse
    EXPECT_EQ(store.pixelColor(400, 500), black);               // the line
    EXPECT_EQ(store.pixelColor(400, 100), QColor(0, 160, 0));   // the background picture
    EXPECT_EQ(store.pixelColor(100, 100), QColor(0, 160, 0));   // over the margin line
    EXPECT_EQ(store.pixelColor(100, 600), Qt(SchemeColor(0, kSchemeLeftMargin)));

    // The first ruled line is the first below the picture's bottom (2000): 2250.
    const QColor ruled = Qt(SchemeColor(0, kSchemeRuledLine));
    auto ruledPixels = [&](int y) {
        int count = 0;
        for (int x = 110; x < 800; ++x)
            count += store.pixelColor(x, y) == ruled;
        return count;
    };
    EXPECT_EQ(ruledPixels(125), 0);
    EXPECT_EQ(ruledPixels(175), 0);
    EXPECT_GT(ruledPixels(225), 50);
}

// Ink of the pen tool and of the brush placed by the document, then the drawing selected.
TEST_F(DrawingScreenshotTest, PlacedInkAndTheSelectedDrawingsHandles) {
    auto ink = [](LPoint from, LPoint to) {
        auto* cluster = new CCluster;
        auto* stroke = new CStroke;
        stroke->SetPenWidth(40);
        stroke->AddPoints(std::vector<LPoint>{from, to});
        cluster->AddStroke(stroke);
        return std::unique_ptr<CCluster>(cluster);
    };
    CRectObList& root = document->GetRootList();
    root.GetBoundsRect() = root.GetFrameRect() = LRect(0, 0, 8500, 11000);
    document->m_tool = ToolPen;
    std::unique_ptr<CCluster> written = ink({2000, 3100}, {4000, 3300});
    auto* word = dynamic_cast<CLogos*>(document->InsertInkWord(*written, nullptr, nullptr, 0));
    ASSERT_NE(word, nullptr);
    document->m_tool = ToolBrush;
    std::unique_ptr<CCluster> brushed = ink({5000, 6000}, {7000, 6400});
    CRectObList* cluster = document->InsertInkWord(*brushed, nullptr, nullptr, 0);
    ASSERT_NE(cluster, nullptr);
    ASSERT_EQ(root.GetCount(), 2);
    CRectObList* block = root.FindParent(word);
    CRectObList* drawing = root.FindParent(cluster);
    ASSERT_TRUE(block && drawing);
    EXPECT_STREQ(block->GetRuntimeClass()->m_lpszClassName, "CAbzatz");
    EXPECT_STREQ(drawing->GetRuntimeClass()->m_lpszClassName, "CDiagram");
    document->SetCurrentObject(nullptr, 0);
    Open();

    // 10 units a pixel; the middle of each stroke, where the layout put it.
    auto pixel = [](std::int32_t units) { return static_cast<int>(units / 10); };
    auto middle = [&](CRectObList& object) {
        const LRect& b = object.GetBoundsRect();
        return QPoint(pixel((b.left + b.right) / 2), pixel((b.top + b.bottom) / 2));
    };
    const QColor black(0, 0, 0);
    QImage plain = PageImage(*view);
    EXPECT_EQ(plain.pixelColor(middle(*word)), black);
    EXPECT_EQ(plain.pixelColor(middle(*cluster)), black);
    // The brush ink stays where it was drawn; the word keeps its x.
    EXPECT_EQ(middle(*cluster), QPoint(600, 620));
    EXPECT_EQ(middle(*word).x(), 300);

    document->AddToSelection(drawing, 1, 0);
    view->InvalidateAll(TRUE);
    view->UpdateWindow();
    ProcessEvents();
    const QImage selected = PageImage(*view);
    const LRect frame = drawing->GetFrameRect();
    const std::int32_t xs[] = {frame.left, (frame.left + frame.right) / 2, frame.right};
    const std::int32_t ys[] = {frame.top, (frame.top + frame.bottom) / 2, frame.bottom};
    int handles = 0;
    for (std::int32_t y : ys) {
        for (std::int32_t x : xs) {
            const QPoint at(pixel(x), pixel(y));
            if ((x == xs[1] && y == ys[1]) || !selected.rect().contains(at))
                continue;
            ++handles;
            EXPECT_NE(selected.pixelColor(at), plain.pixelColor(at)) << x << ',' << y;
            // Half a handle of 6 pixels on: the paper again.
            const QPoint beside = at + QPoint(0, 9);
            if (selected.rect().contains(beside) && y != ys[1]) {
                EXPECT_EQ(selected.pixelColor(beside), plain.pixelColor(beside)) << x << ',' << y;
            }
        }
    }
    EXPECT_GE(handles, 3) << frame.left << ',' << frame.top << ',' << frame.right << ','
                          << frame.bottom;
    // The ink itself is drawn as before.
    EXPECT_EQ(selected.pixelColor(middle(*word)), black);
    EXPECT_EQ(selected.pixelColor(middle(*cluster)), black);
}

} // namespace
