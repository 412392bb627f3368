/*
 * Runs the program's main frame and checks its tool bar, style bar, pen bar, status bar, window
 * position and keyboard routing. A test starts the program with a command line, where "-e" opens
 * no document, then sends commands or works the real widgets and reads the result from the frame,
 * the active document or the profile text. Settings go into the profile before Start, and what a
 * run leaves behind is checked in the profile after Close or by starting again. With no document
 * open the tool bar is reduced, and several tests turn on what the frame then hides, greys or
 * ignores.
 */
#include "document/VornDoc.h"
#include "model/MulDiv32.h"
#include "shell/FrameDocument.h"
#include "shell/MDIChildWnd.h"
#include "shell/VornDocStyle.h"
#include "shell/VornView.h"
#include "tests/shell/VornAppFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <cstdlib>

namespace {

class CMainFrameTest : public VornAppFixture {
protected:
    // The style-bar side of the active document, as the main frame sees it.
    CVornDocStyle* ActiveDocument() const {
        // Goes from the active child window to its view and on to the view's document. With no
        // child, or a view or document of another type, the answer is null, so callers assert it
        // before use.
        CMDIChildWnd* child = Frame().MDIGetActive();
        auto* view = child ? dynamic_cast<CVornView*>(child->GetActiveView()) : nullptr;
        return view ? dynamic_cast<CVornDocStyle*>(view->GetFrameDocument()) : nullptr;
    }
    void Command(UINT id) const {
        // The high word 0 is what a menu choice carries in WM_COMMAND. SendMessage returns after
        // the handler has run; ProcessEvents then lets the posted work finish.
        SendMessage(Frame().GetSafeHwnd(), WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0));
        ProcessEvents();
    }
    // Types text into a style-bar box and presses a key in it.
    static void Type(QComboBox* box, const char* text, int key = Qt::Key_Return) {
        ASSERT_NE(box, nullptr);
        box->lineEdit()->setText(QString::fromLatin1(text));
        // setText alone does not commit the entry; the key sent to the line edit decides. Return
        // applies the text and Escape drops it.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(box->lineEdit(), &press);
        ProcessEvents();
    }
    bool ProfileHas(const char* line) const {
        // A plain search through the whole text: it does not look at the section, and the start of
        // a longer line also matches.
        return ProfileText().find(line) != std::string::npos;
    }
};

TEST_F(CMainFrameTest, ToolBarFollowsTheDocumentsAndTheStyleBarComesBack) {
    ASSERT_TRUE(Start(""));
    EXPECT_EQ(Frame().GetToolBar().GetCount(), 24);
    EXPECT_FALSE(Frame().IsStyleBarShown());
    Command(ID_VIEW_STYLEBAR);
    EXPECT_TRUE(Frame().IsStyleBarShown());

    app->CloseAllDocuments();
    ProcessEvents();
    // 24 buttons with a document shrink to 2 without one, and the style bar goes with the others.
    EXPECT_EQ(Frame().GetToolBar().GetCount(), 2);
    EXPECT_EQ(Frame().GetToolBar().GetButton(1).id, static_cast<UINT>(ID_FILE_OPEN));
    EXPECT_FALSE(Frame().IsStyleBarShown());
    // The entry says "on" although the bar is hidden at this moment: it records what the user
    // chose, which is what brings the bar back with the next document.
    EXPECT_TRUE(ProfileHas("Font bar=on"));

    app->OnFileNew();
    EXPECT_EQ(Frame().GetToolBar().GetCount(), 24);
    EXPECT_TRUE(Frame().IsStyleBarShown());

    // Closed with no document open: the reduced tool bar hid the style bar, not the user.
    app->CloseAllDocuments();
    Close();
    EXPECT_TRUE(ProfileHas("Font bar=on"));
    // This run opens a document again, so the full tool bar is there and the stored "on" can take
    // effect.
    ASSERT_TRUE(Start(""));
    EXPECT_TRUE(Frame().IsStyleBarShown());
}

TEST_F(CMainFrameTest, StyleBarCommandIsGreyWhileTheToolBarIsReduced) {
    ASSERT_TRUE(Start("-e"));
    CCmdUI ui(ID_VIEW_STYLEBAR);
    ui.DoUpdate(Frame());
    EXPECT_FALSE(ui.IsEnabled());
    app->OnFileNew();
    CCmdUI full(ID_VIEW_STYLEBAR);
    full.DoUpdate(Frame());
    EXPECT_TRUE(full.IsEnabled());
}

TEST_F(CMainFrameTest, WindowPositionIsKeptAcrossRuns) {
    // The four numbers are left, top, right and bottom, not a size: 740 - 100 gives the width 640
    // and 600 - 120 the height 480 expected below.
    Profile("[Tandrel position]\nSave position on exit=on\n"
            "[Windows Position]\nMain Window=100,120,740,600\n");
    ASSERT_TRUE(Start("-e"));
    // The move may take effect some time after Start. The result of the wait is not checked,
    // because the comparison after it reports a wrong place with its numbers.
    RunUntil(
        [this] { return Frame().GetMainWindow()->frameGeometry().topLeft() == QPoint(100, 120); });
    EXPECT_EQ(Frame().GetMainWindow()->frameGeometry(), QRect(100, 120, 640, 480));
    Close();
    EXPECT_TRUE(ProfileHas("Main Window=100,120,740,600"));
    EXPECT_TRUE(ProfileHas("Save position on exit=on"));

    ASSERT_TRUE(Start("-e"));
    Frame().GetMainWindow()->showMaximized();
    ProcessEvents();
    Close();
    // A maximized window is stored as four zeros, and the next start reads them as "maximize" and
    // not as an empty rectangle.
    EXPECT_TRUE(ProfileHas("Main Window=0,0,0,0"));
    ASSERT_TRUE(Start("-e"));
    EXPECT_TRUE(RunUntil([this] { return Frame().GetMainWindow()->isMaximized(); }));
    Close();

    Profile("[Tandrel position]\nSave position on exit=on\n"
            "[Windows Position]\nMain Window=1,2,300,400\n");
    ASSERT_TRUE(Start("-e"));
    Frame().GetMainWindow()->showMinimized();
    ProcessEvents();
    Close();
    // A minimized window has no useful place to store, so the earlier rectangle must stay as it
    // was.
    EXPECT_TRUE(ProfileHas("Main Window=1,2,300,400"));
    // No run in this test opened a document or switched the style bar, so closing must not write
    // an entry for it.
    EXPECT_FALSE(ProfileHas("Font bar"));
}

// The points of the document's current font.
int PointsOf(CVornDocStyle& document) {
    // Heights count thousandths of an inch and a point is 1/72 inch. A height of -333 gives 333 *
    // 72 / 1000 = 23.976, so about 24 points. The sign is dropped because a LOGFONT height may be
    // negative.
    return MulDiv32(std::abs(document.GetCurrentLogFont().lfHeight), 72, 1000);
}

TEST_F(CMainFrameTest, SizeBoxAppliesOnlyPositiveNumbers) {
    ASSERT_TRUE(Start(""));
    Command(ID_VIEW_STYLEBAR);
    CVornDocStyle* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    // Starts from a size no row uses, so the first row has to make a real change.
    document->SetFontSize(9);
    struct Case {
        const char* text;
        int points;
    };
    // The rows build on each other: refused text keeps the size of the last good row, so "abc" and
    // "0" stay at 12 and the empty text stays at 100.
    const Case cases[] = {{"12", 12}, {"abc", 12}, {"0", 12}, {"100", 100}, {"", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Type(Frame().GetFontSizeBox(), c.text);
        EXPECT_EQ(PointsOf(*document), c.points);
    }
    Type(Frame().GetFontSizeBox(), "48", Qt::Key_Escape);
    EXPECT_EQ(PointsOf(*document), 100);
    QComboBox* box = Frame().GetFontSizeBox();
    const int entry = box->findText(QStringLiteral("36"));
    ASSERT_GE(entry, 0);
    // Emitting the signal does not move the box's own current entry, so the frame has to take the
    // size from the index it is handed.
    box->activated(entry); // picked from the list: CBN_SELCHANGE
    EXPECT_EQ(PointsOf(*document), 36);
}

TEST_F(CMainFrameTest, NameBoxTakesOnlyFacesOfTheList) {
    ASSERT_TRUE(Start(""));
    Command(ID_VIEW_STYLEBAR);
    CVornDocStyle* document = ActiveDocument();
    ASSERT_NE(document, nullptr);
    QComboBox* box = Frame().GetFontNameBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 6);

    Type(box, "Zapf");
    // A name that is not in the list leaves the font alone, and the box goes back to showing the
    // font in force.
    EXPECT_EQ(document->GetCurrentLogFont().FaceName(), "Courier New");
    EXPECT_EQ(box->currentText(), QStringLiteral("Courier New"));

    // The beginning of a name, in any case, is enough: "times" picks "Times New Roman" and the
    // font gets the list's spelling.
    Type(box, "times");
    const LOGFONT font = document->GetCurrentLogFont();
    EXPECT_EQ(font.FaceName(), "Times New Roman");
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_EQ(font.lfPitchAndFamily, 0x12);
    EXPECT_EQ(font.lfHeight, -333); // the rest of the current font stays
    // Nothing is written yet: the face is the font of the next typed text.
    EXPECT_EQ(document->GetVornDoc().GetTextManager().GetExplicitFont().FaceName(),
              "Times New Roman");
}

TEST_F(CMainFrameTest, ShowFontNameAndSizeSelectOrAdd) {
    ASSERT_TRUE(Start(""));
    Command(ID_VIEW_STYLEBAR);
    // A name found regardless of case shows in the list's spelling, while an unknown one is added
    // so that the box can show a font the list does not offer.
    Frame().ShowFontName("arial");
    EXPECT_EQ(Frame().GetFontNameBox()->currentText(), QStringLiteral("Arial"));
    Frame().ShowFontName("Fancy Face");
    EXPECT_EQ(Frame().GetFontNameBox()->currentText(), QStringLiteral("Fancy Face"));
    // The sign is dropped for display, so -13 shows as 13.
    Frame().ShowFontSize(-13);
    EXPECT_EQ(Frame().GetFontSizeBox()->currentText(), QStringLiteral("13"));
    Frame().ShowFontSize(12);
    EXPECT_EQ(Frame().GetFontSizeBox()->currentText(), QStringLiteral("12"));
}

TEST_F(CMainFrameTest, WinIniChangeRefillsTheNamesOnlyForTheWindowsSection) {
    ASSERT_TRUE(Start(""));
    Command(ID_VIEW_STYLEBAR);
    QComboBox* box = Frame().GetFontNameBox();
    const struct {
        const char* section;
        int count;
    } cases[] = {{"intl", 7}, {"WINDOWS", 6}, {nullptr, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section ? c.section : "(none)");
        box->addItem(QStringLiteral("Custom"));
        // A named object, so the text behind the message parameter lives until SendMessage has
        // returned.
        const ScopedMessageText section(c.section);
        SendMessage(Frame().GetSafeHwnd(), WM_WININICHANGE, 0, section.Param());
        EXPECT_EQ(box->count(), c.count);
        // Back to the plain six faces, so each row starts from the same list whether or not the
        // one before it was refilled.
        box->clear();
        Frame().FillFontNames(box, nullptr);
    }
}

// Logs "name:character" for what it is offered and answers with the fixed value it was built with,
// so the log shows both the order of the route and where it stopped.
class RecordingTarget final : public CKeyboardCharTarget {
public:
    RecordingTarget(const char* name, BOOL takes) : m_name(name), m_takes(takes) {}
    BOOL ForwardChar(UINT, UINT character) override {
        TestLog().push_back(std::string(m_name) + ":" + static_cast<char>(character));
        return m_takes;
    }

private:
    const char* m_name;
    BOOL m_takes;
};

TEST_F(CMainFrameTest, KeyboardCharactersGoToTheFirstTargetThatTakesThem) {
    ASSERT_TRUE(Start("-e"));
    // Drops whatever was logged during the start, since the whole log is compared at the end.
    TestLog().clear();
    RecordingTarget open("open", FALSE), saveAs("save", TRUE), image("image", TRUE),
        modal("modal", TRUE);
    Frame().m_openFileDialog = &open;
    Frame().m_saveAsDialog = &saveAs;
    Frame().m_imageFileDialog = &image;
    Frame().m_modalKeyboardTarget = &modal;
    // The order is open, save as, image, modal. "open" answers FALSE and so sees the characters
    // but passes them on, while the next one set answers TRUE and ends the route. Taking the
    // targets away one by one uncovers those behind.
    Frame().RouteKeyboardChar(0x0102, 'a');
    Frame().m_saveAsDialog = nullptr;
    Frame().RouteKeyboardChar(0x0102, 'b');
    Frame().m_imageFileDialog = nullptr;
    Frame().RouteKeyboardChar(0x0102, 'c');
    // The targets are locals of this test, so the frame must not keep pointers to them beyond it.
    Frame().m_openFileDialog = Frame().m_modalKeyboardTarget = nullptr;
    Frame().RouteKeyboardChar(0x0102, 'd'); // no document frame: nobody
    EXPECT_EQ(TestLog(), (std::vector<std::string>{"open:a", "save:a", "open:b", "image:b",
                                                   "open:c", "modal:c"}));
}

TEST_F(CMainFrameTest, PageIndicatorAndBreakJoinButton) {
    ASSERT_TRUE(Start(""));
    CStatusBar& status = Frame().GetStatusBar();
    EXPECT_EQ(status.GetCount(), 5);
    const int page = status.CommandToIndex(ID_INDICATOR_PAGE);
    // The new document's view shows its one page.
    EXPECT_EQ(status.GetPaneText(page), CString(" Page : 1 of 1"));
    // Both numbers count from zero, the page shown and the last page: (1, 2) reads as "2 of 3" and
    // (0, 0) as "1 of 1".
    Frame().SetPageIndicator(1, 2);
    EXPECT_EQ(status.GetPaneText(page), CString(" Page : 2 of 3"));
    Frame().SetPageIndicator(0, 0);
    EXPECT_EQ(status.GetPaneText(page), CString(" Page : 1 of 1"));
    Frame().SetStatusText("Connected to : alpha");
    // The idle update refreshes the panes; the message in pane 0 and the page text must come
    // through it unchanged.
    Frame().OnIdleUpdateCmdUI();
    EXPECT_EQ(status.GetShownText(0), CString("Connected to : alpha"));
    EXPECT_EQ(status.GetShownText(page), CString(" Page : 1 of 1"));
    EXPECT_EQ(status.GetShownText(status.CommandToIndex(ID_INDICATOR_CAPS)), CString(""));

    Frame().SetBreakJoinButton(ID_JOIN, 1);
    EXPECT_EQ(Frame().GetBreakJoinCommand(), static_cast<UINT>(ID_JOIN));
    EXPECT_EQ(Frame().GetBreakJoinState(), 1);
    app->CloseAllDocuments();
    Frame().SetBreakJoinButton(ID_BREAK, 0); // reduced: nothing
    // The call made while the tool bar was reduced is dropped and not remembered, so the earlier
    // command is still the answer.
    EXPECT_EQ(Frame().GetBreakJoinCommand(), static_cast<UINT>(ID_JOIN));
}

} // namespace

namespace {

TEST_F(CMainFrameTest, PenBarStartsOnTheStoredSideAndToggles) {
    Profile("[Vertical tool bar]\nAlignment=RIGHT\n");
    ASSERT_TRUE(Start("-e"));
    ASSERT_NE(Frame().GetPenBar(), nullptr);
    EXPECT_EQ(Frame().GetPenBar()->GetSide(), CSideBar::Side::Right);
    Command(ID_TOGGLE_PENBAR);
    EXPECT_EQ(Frame().GetPenBar()->GetSide(), CSideBar::Side::Left);
    Close();
    // Written after Close, so the ending run cannot save over it. A side that is neither known
    // word falls back to the left.
    Profile("[Vertical tool bar]\nAlignment=middle\n");
    ASSERT_TRUE(Start("-e"));
    EXPECT_EQ(Frame().GetPenBar()->GetSide(), CSideBar::Side::Left);
}

} // namespace
