/*
 * Checks the shell's built-in resources and the cursors made from them. FindResourceBytes supplies
 * raw bytes, which the first tests decode as XPM images or read as text. The cursor tests go
 * through CQtCursors, which hands out handles and turns them into QCursor objects, and XpmHotSpot
 * is tried alone on literal headers.
 */
#include "ShellTestSupport.h"
#include "platform/Resources.h"
#include "platform/WaitCursor.h"
#include "platform/qt/QtCursors.h"
#include "shell/ToolBar.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <string>

namespace {

// A missing resource and bytes that do not decode both give a null image of size 0 x 0, so a
// caller's size check fails for either.
QImage ImageOf(WORD type, WORD id) {
    const auto bytes = FindResourceBytes(type, id);
    QImage image;
    if (bytes)
        image.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "XPM");
    return image;
}

TEST(ShellResourcesTest, TheBarStripsHoldTheirImages) {
    EnsureQApplication();
    struct Case {
        WORD id;
        int images;
    };
    for (const Case c : {Case{2, 29}, Case{180, 9}}) {
        const QImage strip = ImageOf(RT_BITMAP, c.id);
        EXPECT_EQ(strip.width(), c.images * CToolBar::kImageWidth) << c.id;
        EXPECT_EQ(strip.height(), CToolBar::kImageHeight) << c.id;
    }
    EXPECT_EQ(ImageOf(RT_ICON, 128).size(), QSize(32, 32));
}

TEST(ShellResourcesTest, TheStringsGiveTheDocumentTypeAndThePointSizes) {
    const auto text = [](WORD id) {
        const auto bytes = FindResourceBytes(RT_STRING, id);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
    };
    EXPECT_EQ(text(3), "Tandrel document\n.qvx");
    EXPECT_EQ(text(5), "8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72");
}

TEST(CQtCursorsTest, EveryToolCursorLoadsWithItsHotSpot) {
    EnsureQApplication();
    CQtCursors cursors;
    EXPECT_EQ(&Cursors(), &cursors);
    for (WORD id : {142, 143, 144, 145, 146, 147, 148, 154, 159, 160, 164, 165, 175, 30982}) {
        const HCURSOR cursor = cursors.LoadCursor(id);
        ASSERT_TRUE(cursor) << id;
        EXPECT_EQ(cursors.LoadCursor(id), cursor); // loaded once
        EXPECT_EQ(cursors.ToQCursor(cursor).pixmap().size(), QSize(32, 32)) << id;
    }
    EXPECT_EQ(cursors.ToQCursor(cursors.LoadCursor(142)).hotSpot(), QPoint(0, 31));
    EXPECT_EQ(cursors.ToQCursor(cursors.LoadCursor(143)).hotSpot(), QPoint(15, 15));
    EXPECT_FALSE(cursors.LoadCursor(149)); // not a resource: the hourglass is the system's
    EXPECT_EQ(cursors.ToQCursor(cursors.LoadSystemCursor(IDC_WAIT)).shape(), Qt::WaitCursor);
    EXPECT_EQ(cursors.ToQCursor(cursors.LoadSystemCursor(1234)).shape(), Qt::ArrowCursor);
}

TEST(CQtCursorsTest, TheWaitCursorNestsAndABrokenCursorIsRefused) {
    EnsureQApplication();
    CQtCursors cursors;
    {
        CWaitCursor outer;
        CWaitCursor inner;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // An override left on Qt's stack would keep overrideCursor() non-null, so this shows that the
    // nested pair ended balanced.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ScopedResourceOverride resources;
    // This cursors object has not loaded 142 yet. A load before the replacement would have kept
    // its handle, and the broken bytes would not be read.
    resources.Replace(RT_CURSOR, 142, {'n', 'o', 'p', 'e'});
    EXPECT_FALSE(cursors.LoadCursor(142));
}

TEST(XpmHotSpotTest, ReadsTheHeaderAndRefusesSpotsOutsideTheImage) {
    struct Case {
        const char* xpm;
        std::optional<QPoint> spot;
    };
    // Coordinates run from 0 to one less than the image size: with 32 columns the last is 31, so
    // 32 is refused just as -1 is. A header of four numbers carries no hot spot.
    const Case cases[] = {
        {"static char* a[] = {\"32 32 2 1 3 4\",", QPoint(3, 4)},
        {"\"32 32 2 1\"", std::nullopt},
        {"\"32 32 2 1 32 0\"", std::nullopt},
        {"\"32 32 2 1 -1 0\"", std::nullopt},
        {"no header", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string text = c.xpm;
        EXPECT_EQ(XpmHotSpot({reinterpret_cast<const BYTE*>(text.data()), text.size()}), c.spot)
            << c.xpm;
    }
}

} // namespace
