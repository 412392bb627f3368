// The program's main frame offscreen, as a new user tries it: the pen tool picked from the menu,
// a few words written with the mouse, and time passed by the manual clock for the main frame's
// timer wheel. The words are committed a Timeout after the last stroke, and holding the mouse
// still on one for half a second selects it, its frame shown inverted.
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "platform/ManualTimerClock.h"
#include "shell/VornView.h"
#include "tests/shell/VornAppFixture.h"

#include <QAction>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

class PenTimersScreenshotTest : public VornAppFixture {
protected:
    // Start, with the manual clock in place of the window timers of the application's message
    // layer, so that the main frame's wheel runs on it.
    BOOL StartOnTheClock() {
        wheel.emplace();
        currentWheel.emplace(*wheel);
        app = std::make_unique<CVornApp>("", CProfileFile(ProfilePath()), nullptr);
        clock.emplace();
        boxes = std::make_unique<CRecordingMessageBox>();
        started = app->InitApplication() && app->InitInstance();
        ProcessEvents();
        return started ? TRUE : FALSE;
    }
    ~PenTimersScreenshotTest() override {
        clock.reset(); // before the message layer it stands in for
        Finish();
    }
    std::optional<CManualTimerClock> clock;
};

void Move(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// A scribble of a word from (x, y), 45 pixels long.
void WriteWord(QWidget* widget, int x, int y) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, {x, y});
    for (int i = 1; i <= 15; ++i)
        Move(widget, {x + 3 * i, y + (i % 2) * 8 - 4});
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, {x + 45, y + 4});
}

// The pixels of rect in the store that are dark, out of all of them.
std::pair<int, int> DarkPixels(const QImage& store, const RECT& rect) {
    int dark = 0;
    int all = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (store.rect().contains(x, y)) {
                ++all;
                dark += qGray(store.pixel(x, y)) < 100 ? 1 : 0;
            }
    return {dark, all};
}

TEST_F(PenTimersScreenshotTest, PenWordsAreCommittedAndAHoldOnOneSelectsIt) {
    ASSERT_TRUE(StartOnTheClock());
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    QAction* pen = Frame().FindMenuAction(ID_TOOL_PEN);
    ASSERT_NE(pen, nullptr);
    pen->trigger();
    ProcessEvents();
    ASSERT_EQ(document->m_tool, ToolPen);
    auto* view = dynamic_cast<CVornView*>(app->GetActiveVornView());
    ASSERT_NE(view, nullptr);
    QWidget* widget = view->GetWidget();
    const RECT area = view->GetDrawArea();
    const int x = area.left + 120;
    const int y = area.top + 150;

    // Three words in a row, written faster than any timer runs.
    for (int word = 0; word < 3; ++word)
        WriteWord(widget, x + 70 * word, y);
    EXPECT_EQ(document->GetRootList().GetCount(), 0);
    clock->Advance(600);
    EXPECT_EQ(document->GetCollector().GetCount(), 3) << "no word before the Timeout";
    clock->Advance(600);
    EXPECT_EQ(document->GetCollector().GetCount(), 0);
    int words = 0;
    CRectObList* first = nullptr;
    for (CObject* object : document->GetRootList())
        if (auto* block = CRectObList::AsList(object))
            for (CObject* child : *block)
                if (auto* word = CRectObList::AsList(child)) {
                    first = first ? first : word;
                    ++words;
                }
    ASSERT_EQ(words, 3);

    // Held still on the first word for half a second.
    CCoordMapper* mapper = view->GetFirstPageArea();
    ASSERT_NE(mapper, nullptr);
    const RECT frame = mapper->LogToDevRect(first->GetFrameRect(), FALSE);
    const LRect& bounds = first->GetBoundsRect();
    const POINT on = mapper->LogToDevPoint({(bounds.left + bounds.right) / 2, bounds.top});
    view->InvalidateAll(TRUE);
    view->UpdateWindow();
    const auto [darkBefore, all] = DarkPixels(view->GetStore(), frame);
    ASSERT_GT(all, 100);
    EXPECT_LT(darkBefore * 4, all);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, {on.x, on.y});
    clock->Advance(600);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, {on.x, on.y});
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(document->m_tool, ToolPen);
    view->UpdateWindow();
    ProcessEvents();
    const auto [darkAfter, allAfter] = DarkPixels(view->GetStore(), frame);
    EXPECT_GT(darkAfter * 10, allAfter * 6) << darkAfter << " of " << allAfter;
    clock.reset();
    document->SetModifiedFlag(FALSE); // nothing to save on the way out
    Close();
}

} // namespace
