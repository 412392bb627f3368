// The word-guides dialog on its real widget, offscreen, with the mouse and keys of QTest and the
// manual timer clock: its size, its results, its drags and their pixels, its time-out, and the
// main frame's run of it.
#include "shell/GuidesDlg.h"

#include "document/VornDoc.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/ManualTimerClock.h"
#include "platform/MessageBox.h"
#include "tests/model/FakeDocument.h"
#include "tests/shell/VornAppFixture.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/WheelWindow.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// An ink word of strokes strokes, 900 x 450 units, with its guides at 300 and 120.
std::unique_ptr<CLogos> InkWord(int strokes) {
    // The strokes divide the 900 units evenly. With two, they start at 3000 and 3450, each 450
    // wide with its middle point 225 in, so the word spans 3000 to 3900 whatever the count, as
    // long as it divides 900.
    auto word = std::make_unique<CLogos>();
    for (int i = 0; i < strokes; ++i) {
        auto* stroke = new CStroke;
        const std::int32_t left = 3000 + i * 900 / strokes;
        stroke->AddPoints(std::vector<LPoint>{
            {left, 5000}, {left + 900 / strokes / 2, 5450}, {left + 900 / strokes, 5100}});
        stroke->SetPenWidth(3);
        word->AddStroke(stroke);
    }
    word->SetBaseLineOffset(300);
    word->SetXHeight(120);
    return word;
}

QPoint At(POINT point) {
    return QPoint(point.x, point.y);
}

// Presses at from, moves to to and releases there.
void DragMarker(CGuidesDlg& dialog, POINT from, QPoint to) {
    // Positions are in the dialog's own pixels, as its layout gives them, so marker positions can
    // be used directly.
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, At(from));
    QTest::mouseMove(&dialog, to);
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, to);
}

// Drives the dialog without its modal loop: the tests send it events and then read its end result.
// The order of the members matters, since current and window both refer to wheel, which must be
// built before them and outlive them.
class CGuidesDlgTest : public ::testing::Test {
protected:
    CGuidesDlgTest() {
        EnsureQApplication();
        wheel.Init(window.GetSafeHwnd());
    }
    ~CGuidesDlgTest() override {
        // The dialog holds plain pointers to the word and its copy, so it has to go first.
        dialog.reset();
        copy.reset();
    }

    // Does the work of the main frame's run: it builds the word and its copy, fills in the
    // dialog's fields and only then initialises it, because OnInitDialog works from those fields.
    // A later call in the same test replaces the dialog, so references to the old one or its
    // layout must not be used afterwards.
    CGuidesDlg& Open(int strokes = 2, std::int16_t editable = 1, bool relayFails = false) {
        word = InkWord(strokes);
        copy.reset(word->Clone());
        if (relayFails) {
            // The forced failure lasts for this block only, so it hits what the constructor
            // creates and nothing that is made later.
            ScopedCreateFailure failing(0, 1);
            dialog = std::make_unique<CGuidesDlg>();
        } else {
            dialog = std::make_unique<CGuidesDlg>();
        }
        dialog->m_word = word.get();
        dialog->m_wordCopy = copy.get();
        dialog->m_editable = editable;
        dialog->m_colorScheme = 1;
        dialog->OnInitDialog();
        dialog->show();
        ProcessEvents();
        return *dialog;
    }
    void Drag(POINT from, QPoint to) { DragMarker(*dialog, from, to); }
    void Click(const RECT& rect) {
        const QPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        QTest::mouseClick(dialog.get(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // The end result stays 0 while the dialog is open; IDOK and IDCANCEL are both non-zero.
    bool Ended() const { return dialog->GetEndResult() != 0; }

    CFakeDocument document;
    CRecordingMessageBox boxes;
    CTimerWheel wheel;
    ScopedCurrentTimerWheel current{wheel};
    CManualTimerClock clock;
    CWheelWindow window{wheel};
    std::unique_ptr<CLogos> word;
    std::unique_ptr<CRectObList> copy;
    std::unique_ptr<CGuidesDlg> dialog;
};

TEST_F(CGuidesDlgTest, OpensAtTheTemplatesSizeWithACutMarkerOnlyForSeveralStrokes) {
    CGuidesDlg& dlg = Open(2);
    const QFontMetrics metrics(dlg.font());
    // The template's 207 by 166 are dialog units: a quarter of the average character width across
    // and an eighth of the character height down. With a font 6 wide and 13 high that gives 207 *
    // 6 / 4 = 310 by 166 * 13 / 8 = 269, both rounded down.
    EXPECT_EQ(dlg.width(), 207 * metrics.averageCharWidth() / 4);
    EXPECT_EQ(dlg.height(), 166 * metrics.height() / 8);
    EXPECT_TRUE(dlg.GetLayout().hasCut);
    EXPECT_TRUE(dlg.HasTimerRelay());
    EXPECT_EQ(dlg.GetStore().size(), dlg.size());
    const RECT& drawing = dlg.GetLayout().drawing;
    // The cut marker stands at the word's right edge, a third of the word in from the right.
    const int cutX = dlg.GetLayout().cut.position.x;
    EXPECT_GT(cutX, drawing.left + (drawing.right - drawing.left) / 2);
    EXPECT_LT(cutX, drawing.right);

    // A word of one stroke cannot be cut between strokes, so its marker is absent and its square
    // stays empty.
    Open(1);
    EXPECT_FALSE(dialog->GetLayout().hasCut);
    EXPECT_EQ(dialog->GetLayout().cut.square, RECT{});
}

TEST_F(CGuidesDlgTest, OkWithoutAMoveChangesNothing) {
    Click(Open().GetLayout().ok);
    EXPECT_EQ(dialog->GetEndResult(), IDOK);
    // A marker that was not moved reports the unchanged value instead of its computed position, so
    // rounding between pixels and units cannot alter the word.
    EXPECT_EQ(dialog->GetResults().baseLine, kGuideUnchanged);
    EXPECT_EQ(dialog->GetResults().xHeight, kGuideUnchanged);
    EXPECT_EQ(dialog->GetResults().cut, kGuideUnchanged);
}

TEST_F(CGuidesDlgTest, MovingTheXHeightChangesOnlyTheXHeight) {
    const POINT from = Open().GetLayout().xHeight.position;
    // Pixels grow downwards, so 12 less is 12 higher, and the height above the base line must come
    // out greater than the 120 it started with.
    Drag(from, At(from) + QPoint(0, -12));
    EXPECT_EQ(dialog->GetLayout().xHeight.position.y, from.y - 12);
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->GetEndResult(), IDOK);
    const auto& results = dialog->GetResults();
    EXPECT_EQ(results.baseLine, kGuideUnchanged);
    EXPECT_EQ(results.cut, kGuideUnchanged);
    EXPECT_GT(results.xHeight, 120); // a higher mean line
}

TEST_F(CGuidesDlgTest, ADragStopsFourPixelsInsideTheDrawing) {
    // The reference follows the live layout, so the positions read after each drag are the new
    // ones.
    const GuidesDlgLayout& layout = Open().GetLayout();
    // The targets lie far outside the dialog, so the marker's place comes from the limit alone: 4
    // pixels inside whichever edge was passed.
    Drag(layout.baseLine.position, QPoint(layout.baseLine.position.x, -400));
    EXPECT_EQ(layout.baseLine.position.y, layout.drawing.top + 4);
    Drag(layout.baseLine.position, QPoint(layout.baseLine.position.x, 4000));
    EXPECT_EQ(layout.baseLine.position.y, layout.drawing.bottom - 4);
    Drag(layout.cut.position, QPoint(-300, layout.cut.position.y));
    EXPECT_EQ(layout.cut.position.x, layout.drawing.left + 4);
    Click(layout.ok);
    // The limit is the drawing's edge and not the word's. The drawing has a margin to the left of
    // the ink, so a cut may end up before the word's first stroke.
    EXPECT_LT(dialog->GetResults().cut, word->GetBoundsRect().left);
}

TEST_F(CGuidesDlgTest, ReturnIsOkAndEscapeIsCancel) {
    Open();
    // The three ways out are tried on fresh dialogs, because each one ends the dialog it is used
    // on. The keypad's Enter is taken here, while the main Return key is used in other tests.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->GetEndResult(), IDCANCEL);
    Open();
    QTest::keyClick(dialog.get(), Qt::Key_Enter);
    EXPECT_EQ(dialog->GetEndResult(), IDOK);
    Open();
    Click(dialog->GetLayout().cancel);
    EXPECT_EQ(dialog->GetEndResult(), IDCANCEL);
}

TEST_F(CGuidesDlgTest, WithoutTheRightToWriteTheMouseDoesNothing) {
    // With editable at 0 the markers and even the OK button ignore the mouse, but the keyboard can
    // still cancel, so the user is not locked in.
    const GuidesDlgLayout& layout = Open(2, 0).GetLayout();
    const POINT from = layout.baseLine.position;
    Drag(from, At(from) + QPoint(0, 20));
    EXPECT_EQ(layout.baseLine.position, from);
    Click(layout.ok);
    EXPECT_FALSE(Ended());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(dialog->GetEndResult(), IDCANCEL);
}

TEST_F(CGuidesDlgTest, TwentySecondsWithoutAClickCancel) {
    Open();
    // Just short of the twenty seconds. The manual clock moves the timers on at once, with no real
    // waiting.
    clock.Advance(19800);
    EXPECT_FALSE(Ended());
    // A press stops the time-out and its release starts it again.
    const POINT from = dialog->GetLayout().baseLine.position;
    QTest::mousePress(dialog.get(), Qt::LeftButton, Qt::NoModifier, At(from));
    // Longer than the whole time-out, yet nothing ends while the button is held down. After the
    // release the count begins from zero: 19800 is still too early, and 400 more passes 20000.
    clock.Advance(30000);
    EXPECT_FALSE(Ended());
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, Qt::NoModifier, At(from));
    clock.Advance(19800);
    EXPECT_FALSE(Ended());
    clock.Advance(400);
    EXPECT_EQ(dialog->GetEndResult(), IDCANCEL);
    // An ended dialog must leave no timer behind on the wheel.
    EXPECT_EQ(wheel.GetEntryCount(), 0);
}

TEST_F(CGuidesDlgTest, WithoutItsRelayTheDialogStaysOpen) {
    Open(2, 1, true);
    EXPECT_FALSE(dialog->HasTimerRelay());
    // Without the relay no tick reaches the dialog, so three times the time-out passes without
    // effect. The dialog still works and can be ended by hand.
    clock.Advance(60000);
    EXPECT_FALSE(Ended());
    Click(dialog->GetLayout().ok);
    EXPECT_EQ(dialog->GetEndResult(), IDOK);
}

TEST_F(CGuidesDlgTest, ADragLeavesTheStoreAsAFreshPaintWithTheMarkerMoved) {
    const GuidesDlgLayout& layout = Open().GetLayout();
    const QImage opened = dialog->GetStore().copy();
    const POINT base = layout.baseLine.position;
    // Ten small moves of 3 pixels make the dialog erase and redraw the marker again and again, so
    // leftovers of any one step would show in the stored picture.
    QTest::mousePress(dialog.get(), Qt::LeftButton, Qt::NoModifier, At(base));
    for (int dy = 3; dy <= 30; dy += 3)
        QTest::mouseMove(dialog.get(), At(base) + QPoint(0, -dy));
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, Qt::NoModifier, At(base) + QPoint(0, -30));
    const POINT cut = layout.cut.position;
    Drag(cut, At(cut) + QPoint(-25, 0));
    ASSERT_EQ(layout.baseLine.position.y, base.y - 30);
    const QImage dragged = dialog->GetStore().copy();
    EXPECT_NE(dragged, opened);

    dialog->Render(false); // everything painted anew, the markers where they stand
    // The picture built up by the partial repaints must equal a full repaint pixel for pixel; a
    // difference means that a drag erased too much or too little.
    EXPECT_EQ(dialog->GetStore(), dragged);
    // The dotted guide line runs at the new height and no longer at the old one.
    const int x = (layout.drawing.left + layout.drawing.right) / 2;
    // The line is dotted, so one pixel may fall in a gap. Sixteen neighbours are looked at, from x
    // - 8 to x + 7, and those darker than grey 100 are counted: more than two mean the line is
    // there, none that it is gone.
    auto darkIn = [&](int y) {
        int dark = 0;
        for (int dx = -8; dx < 8; ++dx)
            dark += qGray(dragged.pixel(x + dx, y)) < 100 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkIn(base.y - 30), 2);
    EXPECT_EQ(darkIn(base.y), 0);
}

// --- The main frame's run ------------------------------------------------------------------------

class CRecordingGuidesDoc final : public CVornDoc {
public:
    void SetWordGuides(CRectObList* word, std::int32_t baseline, std::int32_t xHeight,
                       std::int32_t cut) override {
        calls.push_back({word, baseline, xHeight, cut});
    }
    struct Call {
        CRectObList* word;
        std::int32_t baseline, xHeight, cut;
    };
    std::vector<Call> calls;
};

class EditWordGuidesTest : public VornAppFixture {
protected:
    // Starts the program for its frame, but edits a word and a document of the test's own, which
    // the frame knows only through the call to EditWordGuides.
    void SetUp() override {
        ASSERT_TRUE(Start());
        Frame().UpdateToolBar(TRUE);
        document = std::make_unique<CRecordingGuidesDoc>();
        // The fixture owns the document through a unique_ptr, so it must not also delete itself.
        document->m_bAutoDelete = FALSE;
        word = InkWord(2);
    }
    void TearDown() override {
        word.reset();
        document.reset();
    }
    // Runs action once the dialog's modal loop runs.
    void WhileRunning(std::function<void(CGuidesDlg&)> action) {
        QTimer::singleShot(0, [this, action] {
            CGuidesDlg* dialog = Frame().GetGuidesDialog();
            ASSERT_NE(dialog, nullptr);
            running = dialog;
            action(*dialog);
        });
    }

    std::unique_ptr<CRecordingGuidesDoc> document;
    std::unique_ptr<CLogos> word;
    QPointer<CGuidesDlg> running;
};

TEST_F(EditWordGuidesTest, OkPassesTheResultsToTheDocument) {
    WhileRunning([](CGuidesDlg& dialog) {
        EXPECT_EQ(dialog.m_editable, 1);
        EXPECT_NE(dialog.m_wordCopy, nullptr);
        const POINT from = dialog.GetLayout().baseLine.position;
        DragMarker(dialog, from, At(from) + QPoint(0, 10));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    Frame().EditWordGuides(*document, word.get(), TRUE);
    ASSERT_EQ(document->calls.size(), 1u);
    const auto& call = document->calls[0];
    EXPECT_EQ(call.word, word.get());
    // Only the direction is checked, since the number of units in a pixel depends on the dialog's
    // size and so on the font.
    EXPECT_GT(call.baseline, 300);
    EXPECT_EQ(call.xHeight, kGuideUnchanged);
    EXPECT_EQ(call.cut, kGuideUnchanged);
    EXPECT_EQ(Frame().GetGuidesDialog(), nullptr);
    EXPECT_TRUE(running.isNull()); // deleted
}

TEST_F(EditWordGuidesTest, LosingThePenEndsTheDialogAsCancelled) {
    Frame().ShowPenButton(TRUE); // a shared document's
    Frame().SetPenButtonState(0);
    WhileRunning([this](CGuidesDlg& dialog) {
        const POINT from = dialog.GetLayout().baseLine.position;
        DragMarker(dialog, from, At(from) + QPoint(0, 10));
        // The marker has already been moved at this point, so an empty call list afterwards proves
        // that the result was thrown away and not merely unchanged.
        Frame().SetPenButtonState(2);
    });
    Frame().EditWordGuides(*document, word.get(), TRUE);
    EXPECT_TRUE(document->calls.empty());
    EXPECT_EQ(Frame().GetGuidesDialog(), nullptr);
    EXPECT_TRUE(running.isNull());
    EXPECT_EQ(Frame().GetPenButtonState(), 2);
    // The dialog's timer must be gone too when it is ended from outside and not by a key or a
    // click.
    EXPECT_EQ(wheel->GetEntryCount(), 0);
}

} // namespace

namespace {

// What a user does once the writing view takes the pen and the ink commit groups the batch
// (both come later): two words written with the pen tool in a new document of the program end
// as two words, each holding its own strokes; the guides dialog then opens on one of them.
using ProgramWordsTest = VornAppFixture;

TEST_F(ProgramWordsTest, TwoWordsOfANewDocumentAndTheirGuides) {
    ASSERT_TRUE(Start(""));
    auto* doc = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    doc->m_tool = ToolPen;
    doc->MakeCurrent();
    // Printed letters of the document's line height, two words on the first ruled line.
    const std::int32_t base = 1250;
    const LPoint origin{0, 0};
    // Adds one peak-shaped stroke of 17 points, 8 apart, so it is 128 wide. It runs from 1250 to
    // 1050 at k = 8 and back to 1250 at k = 16.
    auto letter = [&](std::int32_t x) {
        CStroke stroke;
        std::vector<LPoint> points;
        for (int k = 0; k <= 16; ++k)
            points.push_back({x + 8 * k, k <= 8 ? base - 25 * k : base - 200 + 25 * (k - 8)});
        stroke.AddPoints(points);
        doc->GetCollector().AddStroke(stroke, origin.x, origin.y, FALSE);
    };
    // The gaps decide the words. Letters 180 apart leave 180 - 128 = 52 between them, while the
    // third ends at 1488 and the fourth starts at 3000, a gap of 1512. That gives one word of
    // three strokes and one of two.
    for (std::int32_t x : {1000, 1180, 1360, 3000, 3180})
        letter(x);
    // The caller owns the list that comes back. Grouping also empties the collector, as the count
    // of 0 below checks.
    std::unique_ptr<CRectObList> words(doc->GetCollector().GroupWords(1, origin.x, origin.y));
    ASSERT_NE(words, nullptr);
    // The dump is added to the failed checks, so a wrong grouping can be read from the test's
    // output.
    const std::string tree = DumpObjectTree(*words);
    ASSERT_EQ(words->GetCount(), 2) << tree;
    EXPECT_EQ(static_cast<CRectObList*>(words->GetHead())->GetCount(), 3) << tree;
    EXPECT_EQ(static_cast<CRectObList*>(words->GetTail())->GetCount(), 2) << tree;
    EXPECT_EQ(doc->GetCollector().GetCount(), 0);
    // The files are written only when the variable is set, and its folder must already exist; the
    // checks do not depend on them.
    if (const char* shots = std::getenv("TANDREL_SHOTS"))
        std::ofstream(std::string(shots) + "/words-tree.txt") << tree;

    auto* first = static_cast<CLogos*>(words->GetHead());
    // Queued before the modal call below, and run inside its loop once the dialog exists.
    QTimer::singleShot(0, [this] {
        ASSERT_NE(Frame().GetGuidesDialog(), nullptr);
        CGuidesDlg& dialog = *Frame().GetGuidesDialog();
        const POINT from = dialog.GetLayout().baseLine.position;
        DragMarker(dialog, from, At(from) + QPoint(0, 15));
        if (const char* shots = std::getenv("TANDREL_SHOTS"))
            dialog.grab().save(QString::fromUtf8(shots) + QStringLiteral("/guides-dialog.png"));
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    // Whether the word may be edited comes from the document's own pen state here, not from a
    // fixed TRUE.
    Frame().EditWordGuides(*doc, first, doc->GetNetDoc().HasPen());
    EXPECT_EQ(Frame().GetGuidesDialog(), nullptr);
    // The words are taken out and deleted one by one through the undo journal's functions before
    // the list itself goes. Each pass removes the head, so the loop ends with an empty list.
    while (!words->IsEmpty())
        DeleteWithUndo(JournalRemoveHead(*words));
}

} // namespace
