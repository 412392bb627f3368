// The remote view on the real widgets, offscreen, beside a local view in a frame of the test's
// own: its mapping, draw area, guides, size steps and settings, its tool bar and the focus,
// the box-input bar's keys for the local view, its hints and scrolling, and its pixels; then
// the box-input bar's editing and the small keyboard.
#include "shell/RemoteView.h"

#include "document/DocParts.h"
#include "document/DocumentPacket.h"
#include "document/ProfileSettings.h"
#include "document/RecordingNetDoc.h"
#include "document/ScopedCurrentDocument.h"
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/RectHint.h"
#include "model/RectObList.h"
#include "platform/ProfileFile.h"
#include "platform/VirtualKeys.h"
#include "shell/FrameWnd.h"
#include "shell/VornApp.h"
#include "shell/VornFrame.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/VornAppFixture.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What reached a view's key workers.
struct KeyLog {
    std::vector<std::string> entries;
    // kind brings its own space at the end, so Enter reads as "char 13" and the Delete key as
    // "down 46".
    void Add(const char* kind, WORD code) { entries.push_back(kind + std::to_string(code)); }
};

// The keys are noted and not passed on to CVornView, so typing in a test does not change the
// document.
class TestLocalView final : public CVornView {
public:
    KeyLog keys;
    void ProcessChar(WORD code, WORD, WORD) override { keys.Add("char ", code); }
    void ProcessKeyDown(WORD key, WORD, WORD) override { keys.Add("down ", key); }
};

// Stands in for the screen and the mouse: resolution and cursor position come from fields the test
// sets. Invalidated rectangles are noted and still passed on, so the view goes on repainting as
// usual.
class TestRemoteView final : public CRemoteView {
public:
    int dpiX = 96;
    int dpiY = 96;
    // Outside the view, so no button lies under the cursor until a test puts it over one.
    POINT cursor{-100, -100};
    KeyLog keys;
    std::vector<RECT> invalidated;
    void ProcessChar(WORD code, WORD, WORD) override { keys.Add("char ", code); }
    void ProcessKeyDown(WORD key, WORD, WORD) override { keys.Add("down ", key); }
    void InvalidateRect(const RECT& rect, BOOL erase) override {
        invalidated.push_back(rect);
        CRemoteView::InvalidateRect(rect, erase);
    }

protected:
    int PixelsPerInchX() const override { return dpiX; }
    int PixelsPerInchY() const override { return dpiY; }
    POINT GetCursorClientPos() const override { return cursor; }
};

// The document frame of the test: it names its two views.
class TestFrame final : public CFrameWnd, public CFrameServices {
public:
    QWidget* GetWidget() const override { return window; }
    CView* GetLocalView() override { return local; }
    CView* GetRemoteView() override { return remote; }
    void FitToBackground(const RECT&) override {}

    // The frame owns none of the three. The fixture sets them as it makes the window and the
    // views, and Close clears remote before that view is destroyed.
    QWidget* window = nullptr;
    CView* local = nullptr;
    CView* remote = nullptr;
};

// The size of one pane in pixels; the window is twice as wide and has the remote view on the left.
constexpr int kWidth = 600;
constexpr int kHeight = 400;

// The constructor makes the application, the document and the window, but the views come only with
// Open. A test can therefore save settings first and have the remote view read them, and can open
// and close it several times on the same document.
class CRemoteViewTest : public ::testing::Test {
protected:
    CRemoteViewTest() {
        EnsureQApplication();
        app = std::make_unique<CVornApp>("", CProfileFile(dir.File("tandrel.ini")), nullptr);
        // SetDocParts hands back the factory that was in place, which the destructor puts back.
        // The change comes before the document is made, so that Net() finds a CRecordingNetDoc in
        // it.
        appParts = SetDocParts(nullptr); // the documents record what they send
        document = std::make_unique<CVornDoc>();
        // The document belongs to the unique_ptr, so closing it must not delete it as well.
        document->m_bAutoDelete = FALSE;
        window = std::make_unique<QWidget>();
        window->resize(2 * kWidth, kHeight);
        frame.window = window.get();
    }
    ~CRemoteViewTest() override {
        // The views go first, since they refer to the document and their widgets lie in the
        // window. Events are processed in between, while the objects they may concern still exist.
        // A test that has closed the remote view itself does no harm, as Close may run twice.
        Close();
        local.reset();
        ProcessEvents();
        document.reset();
        window.reset();
        ProcessEvents();
        SetDocParts(appParts);
        app.reset();
        // These two are global and outlive the fixture, so they are reset for the next test.
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }

    // The two views in the window, side by side, after their first update.
    void Open(int dpi = 96, int height = kHeight) {
        local = std::make_unique<TestLocalView>();
        local->SetDocument(document.get());
        local->SetParentFrame(&frame);
        frame.local = local.get();
        local->CreateWidget(window.get())->setGeometry(kWidth, 0, kWidth, height);
        remote = std::make_unique<TestRemoteView>();
        // The resolution is set before the widget is made and before the first update, so the view
        // never measures with another one.
        remote->dpiX = remote->dpiY = dpi;
        remote->SetDocument(document.get());
        remote->SetParentFrame(&frame);
        frame.remote = remote.get();
        ASSERT_NE(remote->CreateWidget(window.get()), nullptr);
        remote->GetWidget()->setGeometry(0, 0, kWidth, height);
        window->show();
        ProcessEvents();
        // The first update comes after the window is shown and its events are handled, when the
        // widgets have their sizes.
        local->OnInitialUpdate();
        remote->OnInitialUpdate();
        ProcessEvents();
        // Painting still due from opening is done now and its records are dropped, so a test finds
        // only the rectangles it caused itself.
        remote->UpdateWindow();
        remote->invalidated.clear();
    }
    // Destroys the remote view, which writes its settings back.
    void Close() {
        // The frame forgets the view before it is destroyed, so GetRemoteView cannot hand out a
        // dying one.
        frame.remote = nullptr;
        remote.reset();
        ProcessEvents();
    }

    std::string ProfileText() const {
        std::ifstream in(dir.File("tandrel.ini"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void SaveRemoteSettings(std::int16_t box, std::int16_t line) {
        // Both values are hundredths of an inch: at 96 pixels per inch a line of 50 is 50 x 96 /
        // 100 = 48 pixels.
        app->SaveSettings(0, SettingKind::remoteView, RemoteViewSettings{box, line});
    }
    RemoteViewSettings LoadRemoteSettings() const {
        RemoteViewSettings settings;
        app->LoadSettings(0, SettingKind::remoteView, settings);
        return settings;
    }

    // The window active with the focus in the local view, as the remote view leaves it.
    void Activate() {
        // Qt gives the keyboard focus only within the active window, so the test waits for that
        // before it sets the focus.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        local->GetWidget()->setFocus();
        ProcessEvents();
    }

    // The cast to a reference throws if the document has another kind of net document, so a wrong
    // set-up shows at once.
    CRecordingNetDoc& Net() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    // The Show guides commands sent to the peers.
    int GuidesPacketsSent() {
        int count = 0;
        for (const auto& broadcast : Net().broadcasts) {
            // Numbers in a packet are 16 bits with the low byte first: the kind is in bytes 0 and
            // 1, the command in bytes 8 and 9. 32850 is 0x8052, so it is sent as 0x52, 0x80.
            // Shorter packets are passed over before byte 9 is read.
            const auto& bytes = broadcast.bytes;
            if (bytes.size() >= 10 && (bytes[0] | bytes[1] << 8) == NET_DOC_COMMAND &&
                (bytes[8] | bytes[9] << 8) == 32850)
                ++count;
        }
        return count;
    }
    const CCoordMapper& Area() { return *remote->GetFirstPageArea(); }
    // The states are brought up to date first, as they would otherwise be those of the last
    // update. An id that neither bar has gives false, the same as a greyed button.
    bool Enabled(UINT id) {
        remote->UpdateBars();
        if (QToolButton* button = remote->GetToolBar().GetButton(id))
            return button->isEnabled();
        QPushButton* button = remote->GetBoxBar().GetButton(id);
        return button && button->isEnabled();
    }
    // Sends a real mouse click, so a disabled button ignores it and the caller sees no effect. The
    // tool bar is searched first, then the box-input bar.
    void Click(UINT id) {
        remote->UpdateBars();
        QAbstractButton* button = remote->GetToolBar().GetButton(id);
        if (!button)
            button = remote->GetBoxBar().GetButton(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEvents();
    }

    // Declared first and therefore destroyed last: the profile file lies in here, and the
    // application may write to it until it goes.
    TempDir dir;
    std::unique_ptr<CVornApp> app;
    CDocPartsFactory* appParts = nullptr;
    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<QWidget> window;
    TestFrame frame;
    std::unique_ptr<TestLocalView> local;
    std::unique_ptr<TestRemoteView> remote;
};

int Height(const RECT& r) {
    return r.bottom - r.top;
}

// --- Mapping, draw area and guides -----------------------------------------------------------

TEST_F(CRemoteViewTest, OneRuledLineFillsTheLineHeightAtEachResolution) {
    for (const int dpi : {72, 96, 120}) {
        Open(dpi);
        ScopedCurrentDocument current(document.get());
        // The default line is 50 hundredths of an inch, which gives 36, 48 and 60 pixels at the
        // three resolutions. That is also the minimum, half an inch.
        EXPECT_EQ(remote->m_lineHeight, 50 * dpi / 100) << dpi;
        EXPECT_EQ(CRemoteView::MinimumLineHeight, dpi / 2);
        EXPECT_EQ(Area().LogToDevLength(PageMetrics.lineSpacing), remote->m_lineHeight) << dpi;
        EXPECT_EQ(Area().GetDeviceRect(), remote->GetDrawArea());
        EXPECT_EQ(Area().GetLogicalRect().left, PageMetrics.left);
        EXPECT_EQ(Area().GetLogicalRect().top, PageMetrics.top - PageMetrics.height);
        // 20 hundredths of an inch, in document units.
        EXPECT_NEAR(remote->m_boxWidth, 200, 12) << dpi;
        Close();
    }
}

TEST_F(CRemoteViewTest, AnEmptyDrawAreaOrLineHeightKeepsThePreviousMapping) {
    Open();
    const LRect before = Area().GetLogicalRect();
    CCoordMapper& area = *remote->GetFirstPageArea();
    const std::int16_t height = remote->m_lineHeight;
    remote->m_lineHeight = 0;
    EXPECT_FALSE(remote->UpdateMapping(0, 0, area));
    // The height is put back so that the next refusal can only come from the empty draw area.
    remote->m_lineHeight = height;
    // 20 pixels are fewer than the 26 of the tool bar alone, so the height must be held at 0 and
    // not turn negative.
    remote->GetWidget()->resize(kWidth, 20); // the bars take all of it: H is 0
    ProcessEvents();
    EXPECT_EQ(Height(remote->GetDrawArea()), 0);
    EXPECT_FALSE(remote->UpdateMapping(0, 0, area));
    EXPECT_EQ(Area().GetLogicalRect(), before);
}

TEST_F(CRemoteViewTest, ExtremeSettingsNeitherDivideByZeroNorLoop) {
    const struct {
        std::int16_t box, line;
        std::int16_t lineHeight; // pixels at 96 per inch
        bool mapped;
        bool guide;
    } cases[] = {
        {20, 1, 0, false, true},           // 1 x 96 / 100 is 0 pixels
        {1, 50, 48, true, false},          // a box of 0 pixels: no guide, no ticks
        {32767, 32767, 31456, true, true}, // 31,456 pixels to the line: the box is a line
    };
    for (const auto& c : cases) {
        SaveRemoteSettings(c.box, c.line);
        Open();
        EXPECT_EQ(remote->m_lineHeight, c.lineHeight) << c.box << " " << c.line;
        // This is the rectangle of a mapper that has not been set yet, so it tells whether the
        // view ever got a mapping.
        EXPECT_EQ(Area().GetLogicalRect() != (LRect{0, 0, 1000, 1000}), c.mapped);
        Click(ID_REMOTE_GUIDES);
        // The guide depends on the box width and not on the line height: in the first case there
        // is no mapping, but there is a guide.
        EXPECT_EQ(!document->m_activeGuide.IsEmpty(), c.guide);
        remote->InvalidateAll(TRUE);
        remote->UpdateWindow(); // draws, and ends
        // The first argument means larger, the second the box instead of the line. Both sizes are
        // stepped from each extreme, and the test passes this part by coming to an end.
        remote->StepSize(TRUE, FALSE);
        remote->StepSize(TRUE, TRUE);
        remote->UpdateWindow();
        Close();
    }
    // The smallest line height steps up to a mapping of its own.
    SaveRemoteSettings(20, 1);
    Open();
    remote->StepSize(TRUE, FALSE);
    ScopedCurrentDocument current(document.get());
    // A step adds 10 pixels to the 0 that the setting gave; it does not jump to the minimum of 48.
    EXPECT_EQ(remote->m_lineHeight, 10);
    EXPECT_EQ(Area().LogToDevLength(PageMetrics.lineSpacing), 10);
}

TEST_F(CRemoteViewTest, TheDrawAreaLeavesOutEachBarThatExists) {
    Open();
    const int bar = remote->GetBoxBar().GetWindowHeight();
    const int scroll = remote->m_horzBar.GetHeight();
    ASSERT_GT(bar, 0);
    ASSERT_GT(scroll, 0);
    // The coordinates of a RECT have 16 bits, and an initialiser in braces refuses to narrow an
    // int without a cast. 26 is the height of the tool bar.
    EXPECT_EQ(remote->GetDrawArea(), (RECT{0, static_cast<std::int16_t>(26 + bar), kWidth,
                                           static_cast<std::int16_t>(kHeight - scroll)}));
    // Each bar is destroyed without a resize after it, so the draw area must be worked out from
    // the bars that exist at the moment it is asked for.
    remote->GetToolBar().Destroy();
    EXPECT_EQ(remote->GetDrawArea().top, bar);
    remote->GetBoxBar().Destroy();
    EXPECT_EQ(remote->GetDrawArea().top, 0);
    remote->m_horzBar.Destroy();
    EXPECT_EQ(remote->GetDrawArea(), (RECT{0, 0, kWidth, kHeight}));
}

TEST_F(CRemoteViewTest, TheGuideFollowsTheGuidesAndNeedsABoxWidth) {
    Open();
    ScopedCurrentDocument current(document.get());
    EXPECT_TRUE(document->m_activeGuide.IsEmpty());
    Click(ID_REMOTE_GUIDES);
    ASSERT_TRUE(remote->AreGuidesOn());
    const WritingGuide& guide = document->m_activeGuide;
    EXPECT_EQ(guide.xOrigin, PageMetrics.left);
    // The boxes start a quarter of a line spacing, 125 units, below the top of the area. The base
    // line is 375 further down, so it falls at 125 + 375 = 500, on the first ruled line.
    EXPECT_EQ(guide.yOrigin, 500 / 4 - PageMetrics.height + PageMetrics.top);
    EXPECT_EQ(guide.boxWidth, remote->m_boxWidth);
    EXPECT_EQ(guide.boxHeight, 500);
    EXPECT_EQ(guide.baseX, 0);
    EXPECT_EQ(guide.baseY, 500 - 125);
    // Whole-number division: a box that would only partly fit on the page is not counted.
    EXPECT_EQ(guide.boxesAcross, PageMetrics.width / remote->m_boxWidth);
    EXPECT_EQ(guide.boxesDown, PageMetrics.height / 500);
    EXPECT_EQ(guide.middleHeight, 0);
    EXPECT_EQ(remote->GetToolBar().GetButtonImage(ID_REMOTE_GUIDES), 0);

    remote->m_boxWidth = 0; // a box width that a small setting gives
    // The reset makes the view set the guide again from its present box width; changing the field
    // alone would not reach the document.
    remote->OnUpdate(nullptr, HintReset, nullptr);
    EXPECT_TRUE(document->m_activeGuide.IsEmpty());
    remote->UpdateWindow(); // no ticks to draw, and no end to them

    Click(ID_REMOTE_GUIDES);
    EXPECT_FALSE(remote->AreGuidesOn());
    EXPECT_TRUE(document->m_activeGuide.IsEmpty());
    EXPECT_EQ(remote->GetToolBar().GetButtonImage(ID_REMOTE_GUIDES), 1);
    // One packet for each of the two clicks. The reset in between emptied the guide but told the
    // peers nothing.
    EXPECT_EQ(GuidesPacketsSent(), 2);
}

TEST_F(CRemoteViewTest, SizeStepsStayWithinTheirBoundsAndTheButtonsGreyThere) {
    Open();
    Click(ID_REMOTE_EXPAND);
    // With the bar expanded, the size buttons have joined Guides and Expand.
    ASSERT_EQ(remote->GetToolBar().GetCount(), 6);
    EXPECT_TRUE(remote->GetToolBar().GetButton(ID_REMOTE_EXPAND)->isChecked());
    // At the minimum (half an inch) only plus is on; the box buttons wait for the guides.
    EXPECT_EQ(remote->m_lineHeight, CRemoteView::MinimumLineHeight);
    EXPECT_FALSE(Enabled(ID_REMOTE_LINE_DOWN));
    EXPECT_TRUE(Enabled(ID_REMOTE_LINE_UP));
    EXPECT_FALSE(Enabled(ID_REMOTE_BOX_UP));
    EXPECT_FALSE(Enabled(ID_REMOTE_BOX_DOWN));
    // The button is grey here, so the step is called directly to see that the bound is kept by
    // StepSize as well.
    remote->StepSize(FALSE, FALSE);
    EXPECT_EQ(remote->m_lineHeight, CRemoteView::MinimumLineHeight);

    const int drawHeight = Height(remote->GetDrawArea());
    // Each click adds 10 pixels until the line fills the draw area, and the last step is cut short
    // to end exactly there. The limit of 100 ends the loop if the button never greys.
    for (int i = 0; i < 100 && Enabled(ID_REMOTE_LINE_UP); ++i)
        Click(ID_REMOTE_LINE_UP);
    EXPECT_EQ(remote->m_lineHeight, drawHeight);
    EXPECT_TRUE(Enabled(ID_REMOTE_LINE_DOWN));
    Click(ID_REMOTE_LINE_DOWN);
    EXPECT_EQ(remote->m_lineHeight, drawHeight - 10);

    Click(ID_REMOTE_GUIDES);
    // The rows build on each other, and the widths are in document units. One click down from 500
    // gives 490; 32 more reach 170, and the next stops at 166, the whole part of 500 / 3. The
    // clicks end early when the button greys.
    const struct {
        UINT button;
        int clicks;
        int width;
        bool upOn, downOn;
    } steps[] = {
        {ID_REMOTE_BOX_UP, 100, 500, false, true},      // up to the line spacing
        {ID_REMOTE_BOX_DOWN, 1, 490, true, true},       // by 10
        {ID_REMOTE_BOX_DOWN, 100, 500 / 3, true, false} // down to a third of it
    };
    for (const auto& step : steps) {
        for (int i = 0; i < step.clicks && Enabled(step.button); ++i)
            Click(step.button);
        EXPECT_EQ(remote->m_boxWidth, step.width);
        EXPECT_EQ(Enabled(ID_REMOTE_BOX_UP), step.upOn);
        EXPECT_EQ(Enabled(ID_REMOTE_BOX_DOWN), step.downOn);
        // The guide in the document has to follow every change of the width, not only the
        // switching on.
        EXPECT_EQ(document->m_activeGuide.boxWidth, step.width);
    }
    Net().hasPen = FALSE; // another station writes: every button greys
    for (const UINT id : {ID_REMOTE_GUIDES, ID_REMOTE_EXPAND, ID_REMOTE_LINE_UP,
                          ID_REMOTE_LINE_DOWN, ID_REMOTE_BOX_UP})
        EXPECT_FALSE(Enabled(id)) << id;
}

// --- Settings --------------------------------------------------------------------------------

TEST_F(CRemoteViewTest, SettingsOfZeroOrBelowGiveTheDefaultsForBoth) {
    // One bad value discards the good one too: a box of 0 with a line of 80 gives 20 and 50, not
    // 20 and 80. Closing then writes the defaults over the bad pair.
    const struct { std::int16_t box, line; } cases[] = {{0, 80}, {30, 0}, {-5, 60}, {30, -1}};
    for (const auto& c : cases) {
        SaveRemoteSettings(c.box, c.line);
        Open();
        EXPECT_EQ(remote->m_lineHeight, 48) << c.box << " " << c.line;
        Close();
        EXPECT_EQ(LoadRemoteSettings(), (RemoteViewSettings{20, 50}));
    }
}

TEST_F(CRemoteViewTest, SettingsReadAndWrittenBackLeaveTheProfileAsItWas) {
    for (const int dpi : {72, 96, 120}) {
        SaveRemoteSettings(20, 50);
        const std::string before = ProfileText();
        // Converting pixels back on each exit would wear the settings down: a box of 20 is 14
        // pixels at 72 per inch, and 14 pixels are only 19 hundredths. An untouched size must
        // therefore be written back as it was read, and several runs would show any drift.
        for (int run = 0; run < 3; ++run) { // three program runs
            Open(dpi);
            Close();
        }
        EXPECT_EQ(ProfileText(), before) << dpi;
    }
    // A size stepped by the user is converted to the nearest hundredth: 36 + 10 pixels at 72.
    SaveRemoteSettings(20, 50);
    Open(72);
    remote->StepSize(TRUE, FALSE);
    Close();
    // 46 x 100 / 72 is 63.9 and is rounded to 64. The box was not stepped, so its 20 stays.
    EXPECT_EQ(LoadRemoteSettings(), (RemoteViewSettings{20, 64}));
}

// --- Focus and the tool bar ------------------------------------------------------------------

TEST_F(CRemoteViewTest, AClickOnAButtonOfTheUnfocusedViewActsOnce) {
    Open();
    Activate();
    // The guides start off. The first click turns them on and sends one packet, the second changes
    // nothing because the pen is elsewhere, and the third turns them off with a second packet. A
    // click that acted twice would leave the guides as they were.
    const struct {
        BOOL hasPen;
        bool guidesAfter;
        int packets;
    } cases[] = {{TRUE, true, 1}, {FALSE, true, 1}, {TRUE, false, 2}};
    for (const auto& c : cases) {
        Net().hasPen = c.hasPen;
        remote->UpdateBars();
        // The press over button 0 gives the view the focus, then the command follows.
        remote->cursor = POINT{19, 13};
        QTest::mouseClick(remote->GetToolBar().GetButton(ID_REMOTE_GUIDES), Qt::LeftButton);
        ProcessEvents();
        EXPECT_EQ(remote->AreGuidesOn(), c.guidesAfter);
        EXPECT_EQ(GuidesPacketsSent(), c.packets);
        // The guard must be down again after every click, including the one that the missing pen
        // made useless.
        EXPECT_EQ(remote->m_clickGuard, 0);
        EXPECT_EQ(QApplication::focusWidget(), local->GetWidget());
    }
    // Over Expand the same, once.
    Net().hasPen = TRUE;
    // The second button begins 38 pixels further right.
    remote->cursor = POINT{38 + 19, 13};
    QTest::mouseClick(remote->GetToolBar().GetButton(ID_REMOTE_EXPAND), Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(remote->m_expanded, 1);
}

TEST_F(CRemoteViewTest, BoxInputButtonsTypeInTheLocalViewAndTheFocusEndsThere) {
    // Saved before Open, because the bar takes its characters from the settings; the x lands on
    // the first character button, 148.
    app->SaveSettings(0, SettingKind::boxInputCharacters, CString("x"));
    Open();
    Activate();
    remote->GetWidget()->setFocus();
    ProcessEvents();
    EXPECT_EQ(QApplication::focusWidget(), local->GetWidget()); // the remote view hands it on
    EXPECT_EQ(document->m_tool, ToolPen);

    for (const UINT id : {kBoxDelete, kBoxLeft, kBoxRight, kBoxEnter, kBoxBackspace, 148u})
        Click(id);
    // Delete and the arrows arrive as key presses, while Enter and Backspace arrive as the
    // characters 13 and 8. The order is that of the clicks.
    EXPECT_EQ(local->keys.entries,
              (std::vector<std::string>{"down " + std::to_string(VK_DELETE),
                                        "down " + std::to_string(VK_LEFT),
                                        "down " + std::to_string(VK_RIGHT), "char 13", "char 8",
                                        "char " + std::to_string('x')}));
    EXPECT_TRUE(remote->keys.entries.empty());
    EXPECT_EQ(QApplication::focusWidget(), local->GetWidget());
    // The caret is the local view's: the remote view makes none of its own.
    EXPECT_FALSE(remote->HasInputFocus());
}

// --- Hints, scrolling and pixels -------------------------------------------------------------

TEST_F(CRemoteViewTest, HintsInvalidateTheirRectanglesAndOthersNothing) {
    Open();
    const RECT drawArea = remote->GetDrawArea();
    remote->OnUpdate(nullptr, HintReset, nullptr);
    // One rectangle for the whole draw area; the bars are not repainted with it.
    EXPECT_EQ(remote->invalidated, (std::vector<RECT>{drawArea}));

    remote->invalidated.clear();
    ViewHintArg device(RECT{10, 100, 20, 120});
    remote->OnUpdate(nullptr, HintDeviceRect, &device);
    // Right and bottom come out one larger, because a RECT leaves out its last column and row and
    // the pixels on the hint's own edges have to be repainted too.
    EXPECT_EQ(remote->invalidated, (std::vector<RECT>{{10, 100, 21, 121}}));

    ScopedCurrentDocument current(document.get());
    const LRect shown = Area().GetLogicalRect();
    // Lies well inside the shown part, so no edge of the view cuts the results below.
    const LRect inside{shown.left + 500, shown.top + 200, shown.left + 1000, shown.top + 400};
    const RECT mapped = Area().LogToDevRect(inside, FALSE);

    remote->invalidated.clear();
    CRectObList object;
    object.GetBoundsRect() = inside;
    object.GetFrameRect() = inside;
    ViewHintArg objectArg(&object);
    remote->OnUpdate(nullptr, HintObject, &objectArg);
    // The margin round an object is the larger of two: its handles, which are measured in pixels,
    // and its redraw margin, which is multiplied by ten and then converted to pixels.
    const int grow =
        std::max<int>(object.GetHandleSize(), Area().LogToDevLength(object.GetRedrawMargin() * 10));
    ASSERT_EQ(remote->invalidated.size(), 1u);
    EXPECT_EQ(remote->invalidated[0], (RECT{static_cast<std::int16_t>(mapped.left - grow),
                                            static_cast<std::int16_t>(mapped.top - grow),
                                            static_cast<std::int16_t>(mapped.right + 1 + grow),
                                            static_cast<std::int16_t>(mapped.bottom + 1 + grow)}));
    const RECT objectRect = remote->invalidated[0];

    remote->invalidated.clear();
    const RectHint rectHint(inside, 10);
    ViewHintArg rectArg(&rectHint);
    remote->OnUpdate(nullptr, HintRect, &rectArg);
    // The hint's margin of 10 is multiplied by ten as well, which makes 100 document units. The
    // two checks only set a least size, so a rectangle that is slightly larger through rounding
    // passes.
    const int margin = Area().LogToDevLength(100);
    ASSERT_EQ(remote->invalidated.size(), 1u);
    EXPECT_LE(remote->invalidated[0].left, mapped.left - margin);
    EXPECT_GE(remote->invalidated[0].bottom, mapped.bottom + margin);

    // An object's old place, remembered and then repainted, and a logical rectangle.
    remote->invalidated.clear();
    remote->OnUpdate(nullptr, HintRememberObject, &objectArg);
    EXPECT_TRUE(remote->invalidated.empty());
    ViewHintArg flush(HintValue{1});
    // Only the flush repaints the remembered place, and it must give the same rectangle as the
    // object hint did.
    remote->OnUpdate(nullptr, HintFlushRemembered, &flush);
    ViewHintArg logical(inside);
    remote->OnUpdate(nullptr, HintLogRect, &logical);
    ASSERT_EQ(remote->invalidated.size(), 2u);
    EXPECT_EQ(remote->invalidated[0], objectRect);
    // A logical rectangle is repainted without a margin; only the one extra pixel at right and
    // bottom is added.
    EXPECT_EQ(remote->invalidated[1],
              (RECT{mapped.left, mapped.top, static_cast<std::int16_t>(mapped.right + 1),
                    static_cast<std::int16_t>(mapped.bottom + 1)}));

    remote->invalidated.clear();
    // These come with a null argument, so the view has to pass over them without looking at it.
    for (const LPARAM other : {HintScrollRanges, HintRuledLines, HintNothing, HintCursor})
        remote->OnUpdate(nullptr, other, nullptr);
    EXPECT_TRUE(remote->invalidated.empty());
}

TEST_F(CRemoteViewTest, ScrollCodesClampToTheBarsRange) {
    Open();
    int low = 0;
    int high = 0;
    remote->m_horzBar.GetScrollRange(low, high);
    ASSERT_EQ(low, 0);
    // The table below needs room for at least one step to the right that does not already reach
    // the end.
    ASSERT_GE(high, 2);
    // Each row starts where the row before it ended. A page is 4 positions, so from 1 a page down
    // reaches 5 or the end. Thumb positions outside the range are pulled back to it, and
    // SB_THUMBTRACK moves nothing: the view follows only when the thumb is let go.
    const struct {
        UINT code;
        int position;
        int expected;
    } steps[] = {
        {SB_LINEUP, 0, 0},
        {SB_LINEDOWN, 0, 1},
        {SB_PAGEDOWN, 0, std::min(5, high)},
        {SB_THUMBPOSITION, 99, high},
        {SB_LINEDOWN, 0, high},
        {SB_PAGEUP, 0, high - 4 > 0 ? high - 4 : 0},
        {SB_THUMBPOSITION, -3, 0},
        {SB_THUMBTRACK, 2, 0},
    };
    for (const auto& step : steps) {
        remote->ScrollView(1, step.code, step.position);
        EXPECT_EQ(remote->m_horzBar.GetScrollPos(), step.expected) << step.code;
        // One scroll position is 500 document units, so position 2 shows the page from 1000 units
        // right of its left margin.
        EXPECT_EQ(Area().GetLogicalRect().left, PageMetrics.left + step.expected * 500);
    }
    remote->ScrollView(2, SB_LINEDOWN, 0); // the vertical axis is not the remote view's
    EXPECT_EQ(Area().GetLogicalRect().top, PageMetrics.top - PageMetrics.height);
}

TEST_F(CRemoteViewTest, RuledLinesTicksAndDottedLinesInHalfTheWindowColour) {
    Open();
    Click(ID_REMOTE_GUIDES);
    remote->InvalidateAll(TRUE);
    remote->UpdateWindow();
    // The pixels are read from the view's own picture, so it does not matter what the window
    // shows.
    const QImage store = remote->GetStore();
    // 255 / 2 is 127 in each channel; the comparison is exact, so the line must not be blended
    // with its background.
    const QColor line(127, 127, 127);
    ScopedCurrentDocument current(document.get());
    const CCoordMapper& area = Area();
    const LRect shown = area.GetLogicalRect();
    const RECT drawArea = remote->GetDrawArea();
    const auto at = [&](std::int32_t x, std::int32_t y) { return area.LogToDevPoint({x, y}); };
    const auto isLine = [&](int x, int y) { return store.pixelColor(x, y) == line; };

    // The first ruled line, solid across.
    const POINT ruled = at(shown.left, shown.top + 500);
    for (int x = drawArea.left + 5; x < drawArea.right - 5; x += 37)
        EXPECT_TRUE(isLine(x, ruled.y)) << x;
    // Six pixels above the line and away from any tick there must be background, or a filled area
    // would pass as a line.
    EXPECT_FALSE(isLine(drawArea.left + 5, ruled.y - 6));
    // Ticks rise from it at every box width, and nowhere between.
    const std::int32_t box = remote->m_boxWidth;
    // Each tick is looked for two pixels above the line, and the same height is checked half a box
    // further on, where it must be clear.
    for (int j = 1; j <= 3; ++j) {
        const POINT tick = at(shown.left + j * box, shown.top + 500);
        const POINT between = at(shown.left + j * box + box / 2, shown.top + 500);
        EXPECT_TRUE(isLine(tick.x, tick.y - 2)) << j;
        EXPECT_FALSE(isLine(between.x, between.y - 2)) << j;
    }
    // The dotted line a quarter of a line spacing below the top: some of it drawn, not all.
    const POINT dotted = at(shown.left, shown.top + 125);
    int drawn = 0;
    int width = 0;
    for (int x = drawArea.left + 5; x < drawArea.right - 5; ++x, ++width)
        drawn += isLine(x, dotted.y) ? 1 : 0;
    // Wide bounds, so the test does not fix the exact pattern of the dots: a solid line fails the
    // upper one and a missing line the lower one.
    EXPECT_GT(drawn, width / 5);
    EXPECT_LT(drawn, width * 4 / 5);
}

// --- The box-input bar and the small keyboard -----------------------------------------------

class CBoxCharBarTest : public CRemoteViewTest {
protected:
    // Taps the key of the small keyboard that has character (in its current shift state).
    void Tap(int key) {
        // The keyboard has a widget only while the bar is being edited, so a Tap at another time
        // fails here.
        QWidget* keyboard = remote->GetMiniKeyboard().GetWidget();
        ASSERT_NE(keyboard, nullptr);
        // The rectangles are those the keyboard itself uses, with the key number as the index, and
        // the click goes to the centre of the key.
        const RECT r = (*remote->GetMiniKeyboard().GetKeys())[static_cast<std::size_t>(key)];
        QTest::mouseClick(keyboard, Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        ProcessEvents();
    }
    // Reads what the application has stored, not what the bar shows, so it tells whether an edit
    // was really saved.
    CString Saved() {
        CString saved;
        app->LoadSettings(0, SettingKind::boxInputCharacters, saved);
        return saved;
    }
    // The button is not checked for null, so id must be one that the bar has.
    QString Text(UINT id) { return remote->GetBoxBar().GetButton(id)->text(); }
};
using CMiniKeyboardTest = CBoxCharBarTest;

TEST_F(CBoxCharBarTest, EditingGivesAButtonACharacterAndSavesTheButtonsWithoutGaps) {
    app->SaveSettings(0, SettingKind::boxInputCharacters, CString("ab"));
    // Immediate recognition is what gives the bar its second row, with the character buttons; it
    // is set before Open so that the view starts that way.
    document->m_immediateRecognition = 1;
    Open();
    CBoxCharBar& bar = remote->GetBoxBar();
    EXPECT_EQ(bar.GetWindowHeight(), bar.GetBarHeight(TRUE)); // two rows
    EXPECT_EQ(bar.GetBarHeight(TRUE), 2 * bar.GetBarHeight(FALSE));
    EXPECT_EQ(bar.GetBarHeight(FALSE), bar.GetButton(kBoxEnter)->height() + 2);
    // The saved string fills the buttons from 148 on: a on 148, b on 149, and 150 stays free for
    // the character given to it below.
    EXPECT_EQ(Text(148), "a");
    Click(kBoxEdit);
    ASSERT_NE(remote->GetMiniKeyboard().GetWidget(), nullptr);
    // The keyboard lies directly below the tool bar's 26 pixels and both rows of the box-input
    // bar.
    EXPECT_EQ(remote->GetMiniKeyboard().GetWidget()->y(), 26 + bar.GetWindowHeight());
    EXPECT_EQ(bar.m_keyboardShown, 1);
    EXPECT_TRUE(bar.GetButton(kBoxEdit)->isChecked());
    // While editing, a click on a character button picks it as the one the next key will fill.
    Click(150);
    EXPECT_TRUE(bar.GetButton(150)->isChecked());
    Tap(14); // q
    EXPECT_EQ(Text(150), "q");
    EXPECT_TRUE(local->keys.entries.empty()); // editing types nothing
    Click(kBoxEdit);
    // Leaving the edit mode saves the buttons. The same button that was filled before now types
    // its character in the local view.
    EXPECT_EQ(Saved(), CString("abq"));
    EXPECT_EQ(remote->GetMiniKeyboard().GetWidget(), nullptr);
    EXPECT_EQ(bar.m_keyboardShown, 0);
    EXPECT_FALSE(bar.GetButton(kBoxEdit)->isChecked());
    Click(150);
    EXPECT_EQ(local->keys.entries, (std::vector<std::string>{"char " + std::to_string('q')}));
}

TEST_F(CBoxCharBarTest, AnAmpersandShowsAsOneAndIsSavedAsOne) {
    document->m_immediateRecognition = 1;
    Open();
    Click(kBoxEdit);
    Click(148);
    Tap(kMiniCapsKey);
    Tap(7);                     // & on the shifted layout
    EXPECT_EQ(Text(148), "&&"); // a button shows "&&" as one ampersand
    Click(kBoxEdit);
    // The doubling is for display only and must be undone on saving, or the character would come
    // back as two.
    EXPECT_EQ(Saved(), CString("&"));
}

TEST_F(CBoxCharBarTest, AButtonWithoutTextIsDisabledInUseModeAndGivesABlank) {
    document->m_immediateRecognition = 1;
    Open();
    EXPECT_FALSE(Enabled(151));
    EXPECT_TRUE(Enabled(kBoxEnter));
    // An empty button answers with a blank, so a caller always has a printable character.
    EXPECT_EQ(remote->GetBoxBar().GetButtonChar(151), ' ');
    Click(kBoxEdit);
    // While editing, an empty button has to be enabled, since it could not be given a character
    // otherwise.
    EXPECT_TRUE(Enabled(151));
}

TEST_F(CBoxCharBarTest, TheKeyboardGoesWhenNeitherGuidesNorImmediateRecognitionAreOn) {
    document->m_immediateRecognition = 1;
    Open();
    CBoxCharBar& bar = remote->GetBoxBar();
    Click(kBoxEdit);
    ASSERT_NE(remote->GetMiniKeyboard().GetWidget(), nullptr);
    document->m_immediateRecognition = 0;
    // The field was changed directly and the view has not heard of it, so the bar is told here.
    // The guides were never turned on, so nothing is left that needs the second row.
    remote->ShowBoxBar(FALSE);
    EXPECT_EQ(remote->GetMiniKeyboard().GetWidget(), nullptr);
    EXPECT_EQ(bar.m_keyboardShown, 0);
    EXPECT_EQ(bar.GetWindowHeight(), bar.GetBarHeight(FALSE));
    EXPECT_EQ(remote->GetDrawArea().top, 26 + bar.GetBarHeight(FALSE));
}

TEST_F(CMiniKeyboardTest, ShiftStaysOnUntilCapsIsTappedAgain) {
    document->m_immediateRecognition = 1;
    Open();
    Click(kBoxEdit);
    Click(148);
    // An empty text means that nothing is compared after that tap, because the caps key fills no
    // button. Q and W in a row show that the shift outlasts one key, and e shows that the second
    // tap ends it.
    const struct {
        int key;
        const char* text;
    } taps[] = {{kMiniCapsKey, ""}, {14, "Q"}, {15, "W"}, {kMiniCapsKey, ""}, {16, "e"}};
    for (const auto& tap : taps) {
        Tap(tap.key);
        if (*tap.text) {
            EXPECT_EQ(Text(148), tap.text);
        }
    }
    EXPECT_EQ(remote->GetMiniKeyboard().GetShift(), 0);
    // -1 means no key is held down; the release of the last tap must have cleared it.
    EXPECT_EQ(remote->GetMiniKeyboard().GetPressedKey(), -1);
}

// --- In the program's own frame ------------------------------------------------------------

class CRemoteViewFrameTest : public VornAppFixture {
protected:
    // Starts the program with a new document and shows its remote pane.
    void ShowRemotePane() {
        ASSERT_TRUE(Start(""));
        frame = dynamic_cast<CVornFrame*>(Frame().MDIGetActive());
        ASSERT_NE(frame, nullptr);
        document = dynamic_cast<CVornDoc*>(frame->GetActiveDocument());
        ASSERT_NE(document, nullptr);
        // The pane is opened by the document's own command, so the path from the document to its
        // frame is tried as well.
        document->OnShowRemoteView();
        ProcessEvents();
        remote = dynamic_cast<CRemoteView*>(frame->GetRemoteView());
        ASSERT_NE(remote, nullptr);
    }

    // All three belong to the program, and they are valid only after ShowRemotePane has come to
    // its end.
    CVornFrame* frame = nullptr;
    CVornDoc* document = nullptr;
    CRemoteView* remote = nullptr;
};

TEST_F(CRemoteViewFrameTest, TheDocumentsCommandsReachTheRemotePaneOfItsFrame) {
    // A failed ASSERT in the helper leaves only the helper. This stops the test too, before it
    // uses a pointer that is still null.
    ASSERT_NO_FATAL_FAILURE(ShowRemotePane());
    EXPECT_EQ(document->GetFrame()->GetRemoteView(), remote);
    CBoxCharBar& bar = remote->GetBoxBar();
    EXPECT_EQ(bar.GetWindowHeight(), bar.GetBarHeight(FALSE));

    // The bar has two rows while recognition or the guides are on. Each command is a switch,
    // called here twice: recognition on, guides on, recognition off, guides off, and only the last
    // brings back the single row.
    document->OnImmediateRecognition();
    EXPECT_EQ(bar.GetWindowHeight(), bar.GetBarHeight(TRUE));
    document->OnShowGuides();
    EXPECT_TRUE(remote->AreGuidesOn());
    EXPECT_FALSE(document->m_activeGuide.IsEmpty());
    document->OnImmediateRecognition();
    EXPECT_EQ(bar.GetWindowHeight(), bar.GetBarHeight(TRUE)); // the guides keep two rows
    document->OnShowGuides();
    EXPECT_EQ(bar.GetWindowHeight(), bar.GetBarHeight(FALSE));
    EXPECT_TRUE(document->m_activeGuide.IsEmpty());
}

// Only the local view has rulers: the remote view's tool bar and box-input bar take the place
// they would cover, and nothing lies over the bar's buttons.
TEST_F(CRemoteViewFrameTest, TheRemotePaneHasNoRulersOverItsBars) {
    ASSERT_NO_FATAL_FAILURE(ShowRemotePane());
    auto* local = dynamic_cast<CVornView*>(frame->GetLocalView());
    ASSERT_NE(local, nullptr);
    // The local view's rulers are checked first, so their absence in the remote view cannot come
    // from rulers being off in general.
    EXPECT_TRUE(local->AreRulersShown());
    EXPECT_FALSE(remote->AreRulersShown());
    QWidget* bar = remote->GetBoxBar().GetWidget();
    ASSERT_NE(bar, nullptr);
    // Only direct children have geometry in the same coordinates as the bar's, so only these can
    // be compared with it; hidden ones cover nothing.
    for (QWidget* child : remote->GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != bar && child->isVisible()) {
            EXPECT_FALSE(child->geometry().intersects(bar->geometry()))
                << child->metaObject()->className() << " covers the box-input bar";
        }
}

} // namespace
