/*
 * Exercises the tool bar, status bar and side bar on a real main frame, with a generated image
 * strip in place of the stored bitmap. The tool and status bars are filled from tables first and
 * then brought up to date through the frame, which decides what is enabled, checked or shown. The
 * expectations after OnUpdateCmdUI therefore depend on the commands the test application handles,
 * not on the tables alone. The side bar is checked by asking the Qt window where its dock lies.
 */
#include "ShellTestSupport.h"
#include "platform/Resources.h"
#include "shell/SideBar.h"
#include "shell/StatusBar.h"
#include "shell/ToolBar.h"

#include <QAction>
#include <QBuffer>
#include <QDockWidget>
#include <QImage>
#include <gtest/gtest.h>

namespace {

constexpr WORD kStripId = 900;

// Lays the images side by side in one picture, so the count can be had from the width. The plain
// grey is enough, since only the presence of an icon is tested.
std::vector<BYTE> PngStrip(int images) {
    QImage strip(images * CToolBar::kImageWidth, CToolBar::kImageHeight, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "PNG");
    // The braces still select the range constructor: the iterators are pointers, which cannot turn
    // into BYTE elements.
    return {bytes.begin(), bytes.end()};
}

class CToolBarTest : public ShellFixture {
protected:
    CToolBarTest() {
        // The strip is replaced for as long as resources lives; each test decides for itself when
        // to load it.
        resources.Replace(RT_BITMAP, kStripId, PngStrip(3));
        bar.Create(*app->MainFrame(), AFX_IDW_TOOLBAR);
    }
    ScopedResourceOverride resources;
    CToolBar bar;
};

TEST_F(CToolBarTest, BuildsButtonsSeparatorsAndSlotsFromTheTable) {
    ASSERT_TRUE(bar.LoadBitmap(kStripId));
    EXPECT_EQ(bar.GetImageCount(), 3);
    // Separators and slots take up positions like buttons do, so the indexes below are simply
    // places in this table, 0 to 5.
    const ToolBarButton buttons[] = {
        ToolBarButton::Button(ID_FILE_NEW, 0), ToolBarButton::Separator(6),
        ToolBarButton::Slot(32828, 24),        ToolBarButton::Button(kCmdNobody, 2),
        ToolBarButton::Button(kCmdChecked, 1), ToolBarButton::Button(ID_FILE_SAVE, 7),
    };
    bar.SetButtons(buttons);
    ASSERT_EQ(bar.GetCount(), 6);
    EXPECT_EQ(bar.CommandToIndex(32828), 2);
    EXPECT_EQ(bar.CommandToIndex(12345), -1);
    ASSERT_NE(bar.GetSlot(2), nullptr);
    EXPECT_EQ(bar.GetSlot(2)->width(), 24);
    EXPECT_EQ(bar.GetSlot(1)->width(), 6);
    // A separator has a widget with a width but no action to trigger.
    EXPECT_EQ(bar.GetAction(1), nullptr);
    EXPECT_FALSE(bar.GetAction(0)->icon().isNull());
    EXPECT_TRUE(bar.GetAction(5)->icon().isNull()); // image 7 is not in the strip

    // This is the first document; New, triggered below, makes the second.
    ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
    bar.OnUpdateCmdUI(*app->MainFrame());
    EXPECT_TRUE(bar.GetAction(0)->isEnabled());
    EXPECT_FALSE(bar.GetAction(3)->isEnabled());
    EXPECT_TRUE(bar.GetAction(4)->isChecked());

    bar.GetAction(0)->trigger(); // New
    EXPECT_EQ(app->GetOpenDocumentCount(), 2);
}

TEST_F(CToolBarTest, AMissingOrBrokenStripIsRefused) {
    resources.Remove(RT_BITMAP, kStripId);
    EXPECT_FALSE(bar.LoadBitmap(kStripId));
    // Three bytes that are no picture: the resource is found this time, but decoding it fails.
    resources.Replace(RT_BITMAP, kStripId, {1, 2, 3});
    EXPECT_FALSE(bar.LoadBitmap(kStripId));
}

using CStatusBarTest = ShellFixture;

TEST_F(CStatusBarTest, PanesShowTheirTextWhileTheirCommandIsEnabled) {
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(*app->MainFrame(), AFX_IDW_STATUS_BAR));
    const StatusPane panes[] = {
        {0, 1, "Ready"}, {kPaneText, 0, " Page : 1 of 1 "}, {ID_INDICATOR_CAPS, 0, "CAP"}};
    bar.SetIndicators(panes);
    EXPECT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_CAPS), 2);
    bar.SetPaneText(0, "Connected");
    bar.SetPaneText(7, "nowhere"); // ignored
    // The update overwrites the table's text of the kPaneText pane with what its handler supplies,
    // while pane 0 keeps the text set by hand.
    bar.OnUpdateCmdUI(*app->MainFrame());
    EXPECT_EQ(bar.GetPaneText(0), CString("Connected"));
    EXPECT_EQ(bar.GetPaneText(1), CString("Page 3"));
    EXPECT_EQ(bar.GetShownText(1), CString("Page 3"));
    EXPECT_EQ(bar.GetShownText(2), CString("")); // nobody handles it: disabled and blank
    // Disabling blanks only what is shown; the stored text stays for when the command is enabled
    // again.
    EXPECT_EQ(bar.GetPaneText(2), CString("CAP"));
}

using CSideBarTest = ShellFixture;

TEST_F(CSideBarTest, DocksLeftOrRight) {
    CSideBar bar;
    ASSERT_TRUE(bar.Create(*app->MainFrame(), 164, CSideBar::Side::Right));
    QMainWindow* window = app->MainFrame()->GetMainWindow();
    // The cast is unchecked and relies on the side bar's widget being a QDockWidget.
    auto* dock = static_cast<QDockWidget*>(bar.GetWidget());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    // The side can change after creation, and the same dock widget moves over, so the pointer
    // taken above stays valid.
    bar.SetSide(CSideBar::Side::Left);
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar.GetSide(), CSideBar::Side::Left);
}

} // namespace
