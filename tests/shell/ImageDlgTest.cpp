// The picture and sound browser's window offscreen: what it shows of a directory, the mouse on
// its cells, its file dialog beside it, and closing.
#include "shell/ImageDlg.h"

#include "platform/Messages.h"
#include "platform/SoundPlayer.h"
#include "platform/qt/QtImagingKit.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr UINT kWmChar = 0x0102; // the on-screen keyboard's character message

// The main frame as the browser sees it, recording what it is asked.
class CRecordingImageDlgHost final : public CImageDlgHost {
public:
    // Calls are appended, so a test sees their number and order: {1} is a single start of
    // placement, {0} a single end.
    void SetImagePlacement(BOOL on) override { placements.push_back(on); }
    void WriteImageSetting(WORD kind, const std::string& value) override {
        settings.emplace_back(kind, value);
    }
    // Keeps the latest pointer without owning it; a null here after OK shows that the browser took
    // its dialog back.
    void SetImageFileDialog(CKeyboardCharTarget* dialog) override { fileDialog = dialog; }
    void OnImageDlgClosed() override { ++closed; }
    void FocusMainWindow() override {}

    std::vector<BOOL> placements;
    std::vector<std::pair<WORD, std::string>> settings;
    CKeyboardCharTarget* fileDialog = nullptr;
    int closed = 0;
};

// Members are built in the order declared and destroyed in reverse, so the application, the kit
// and the host exist before the browser and outlast it. Keep the browser last.
class CImageDlgWindowTest : public ::testing::Test {
protected:
    CImageDlgWindowTest() { browser.Create(nullptr); }
    // The body runs before the members are destroyed, so events still pending find the browser and
    // the host alive.
    ~CImageDlgWindowTest() override { ProcessEvents(); }

    // Writes a plain 60 x 30 picture. A failed save ends only this helper, not the test that
    // called it, and the name's extension does not choose the format.
    void Picture(const std::string& name, QColor color, const char* format = "BMP") {
        QImage image(60, 30, QImage::Format_RGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString((dir / name).string()), format));
    }
    QPoint CellCentre(int i) {
        const RECT r = browser.Model().PictureArea(i);
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Whether the rectangle holds a pixel darker than the cells' face (text).
    static bool HasDarkPixel(const QImage& image, const RECT& r) {
        // Two pixels on each side are left out so that a cell's edge does not count as text. Use
        // it only where no picture is drawn: pure blue has a grey value of 255 * 5 / 32 = 39,
        // which is under 64.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (qGray(image.pixel(x, y)) < 64)
                    return true;
        return false;
    }

    struct Application {
        Application() { EnsureQApplication(); }
    } application; // before the widgets
    CQtImagingKit kit;
    ScopedImagingKit installed{kit};
    CRecordingSoundPlayer player;
    TempDir dir;
    CRecordingImageDlgHost host;
    CImageDlg browser{host, ImageDlgMetrics{}};
};

TEST_F(CImageDlgWindowTest, ThreePicturesAndNotImageFormat) {
    Picture("red.bmp", QColor(255, 0, 0));
    Picture("green.bmp", QColor(0, 255, 0));
    Picture("blue.jpg", QColor(0, 0, 255), "JPG");
    // The list's order decides the cells: blue goes to cell 0, green to 1 and red to 2, as in the
    // expected colours below.
    browser.FillFromList({"blue.jpg", "green.bmp", "red.bmp"}, dir.Path());
    EXPECT_EQ(browser.windowTitle().toStdString(), dir.Path().string());
    // RGB32 pixels are opaque, so whole colours can be compared without alpha making a difference.
    const QImage shot = browser.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* out = std::getenv("TANDREL_SCREENSHOTS"))
        shot.save(QString(out) + "/image-browser.png");
    const CImageDlgModel& model = browser.Model();
    const QColor expected[] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QColor centre = shot.pixelColor(CellCentre(i));
        // JPEG is lossy, so each channel of the blue picture may come back slightly changed; 8
        // allows for that.
        EXPECT_NEAR(centre.red(), expected[i].red(), 8);
        EXPECT_NEAR(centre.green(), expected[i].green(), 8);
        EXPECT_NEAR(centre.blue(), expected[i].blue(), 8);
        EXPECT_TRUE(HasDarkPixel(shot, model.NameBand(i))); // the name
        // Fitted with its aspect (2:1 in a 96 x 80 area): face above and below the picture.
        const RECT area = model.PictureArea(i);
        // Fitted to the width, the picture is at most 96 x 48, which leaves at least (80 - 48) / 2
        // = 16 rows of face above it. Row 4 would have the picture's colour only if it were
        // stretched to fill the area.
        EXPECT_NE(shot.pixelColor((area.left + area.right) / 2, area.top + 4), expected[i]);
    }
    // Cell 3: no name, and "not image format".
    EXPECT_FALSE(HasDarkPixel(shot, model.NameBand(3)));
    EXPECT_TRUE(HasDarkPixel(shot, model.PictureArea(3)));
    EXPECT_NE(shot.pixelColor(CellCentre(3)), QColor(255, 0, 0));
}

TEST_F(CImageDlgWindowTest, PressOnASoundPlaysAndReleaseStartsPlacementWithoutFileDialog) {
    const char wave[] = "RIFF-wave-bytes";
    // The size leaves out the literal's closing zero, so 15 bytes are written.
    dir.Write("tone.wav", std::span<const char>(wave, sizeof wave - 1));
    browser.Model().SetPictureMode(false);
    browser.FillFromList({"tone.wav"}, dir.Path());
    QTest::mousePress(&browser, Qt::LeftButton, {}, CellCentre(0));
    // Checked between press and release, to show that the sound starts with the press and does not
    // wait for the button to come up.
    EXPECT_EQ(player.PlayCount(), 1);
    QTest::mouseRelease(&browser, Qt::LeftButton, {}, CellCentre(0));
    EXPECT_EQ(host.placements, std::vector<BOOL>{1});

    // With the file dialog open no placement starts, and the pick is dropped.
    browser.BrowseSounds();
    ASSERT_NE(browser.GetFileDialog(), nullptr);
    // Drops the 1 from the first release and anything reported while the dialog opened, so the
    // check below concerns the second click alone.
    host.placements.clear();
    QTest::mousePress(&browser, Qt::LeftButton, {}, CellCentre(0));
    QTest::mouseRelease(&browser, Qt::LeftButton, {}, CellCentre(0));
    EXPECT_TRUE(host.placements.empty());
    EXPECT_EQ(browser.GetSelectedFile(nullptr), nullptr);
    // The press still plays with the file dialog open; only what follows the release is held back.
    EXPECT_EQ(player.PlayCount(), 2);
}

TEST_F(CImageDlgWindowTest, TheArrowButtonsScroll) {
    for (int i = 0; i < 10; ++i)
        Picture("p" + std::to_string(i) + ".bmp", QColor(20 * i, 0, 0));
    // The pattern is in capitals and the file names are not, so the count of ten also shows that
    // matching ignores case.
    browser.RefillFrom(dir.Path(), "*.BMP");
    ASSERT_EQ(browser.Model().GetFileCount(), 10);
    const RECT page = browser.Model().ButtonRect(CImageDlgModel::Mode::PageRight);
    const QPoint at((page.left + page.right) / 2, (page.top + page.bottom) / 2);
    QTest::mouseClick(&browser, Qt::LeftButton, {}, at);
    EXPECT_EQ(browser.Model().GetFirstIndex(), 4);
    QTest::mouseClick(&browser, Qt::LeftButton, {}, at);
    // A page is four cells, so a second full step would reach 8. It stops at 10 - 4 = 6, where the
    // last four pictures fill the strip.
    EXPECT_EQ(browser.Model().GetFirstIndex(), 6);
    EXPECT_TRUE(host.placements.empty());
}

TEST_F(CImageDlgWindowTest, TheFileDialogFollowsIntoTheStrip) {
    Picture("photo.BMP", Qt::red);
    Picture("shot.jpg", Qt::green, "JPG");
    browser.Model().PicturePair().directory = dir.Path();
    browser.RefillFrom(dir.Path(), "*.bmp");
    ASSERT_EQ(browser.Model().GetNames(), std::vector<std::string>{"photo.BMP"});
    browser.OnImage();
    CImageFileDialog* dialog = browser.GetFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(host.fileDialog, dialog);
    EXPECT_EQ(host.placements, std::vector<BOOL>{0}); // placement ends first
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.Path().string());
    // The strip's pattern *.bmp selects this type although the case differs.
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("Bitmaps (*.BMP)"));
    // Qt shows the types with their blanks run together.
    EXPECT_EQ(dialog->nameFilters().size(), 12);
    EXPECT_TRUE(dialog->nameFilters().contains(QStringLiteral("CX files (*.PCX)")));
    EXPECT_FALSE(dialog->isModal());

    // A file-type change refills the strip.
    emit dialog->filterSelected(QStringLiteral("JPEG files (*.JPG)"));
    // Emitting the dialog's signal stands in for the user's choice; the strip changes from
    // photo.BMP to shot.jpg while the dialog stays open.
    EXPECT_EQ(browser.Model().GetNames(), std::vector<std::string>{"shot.jpg"});
    EXPECT_EQ(browser.Model().PicturePair().pattern, "*.JPG");

    // The on-screen keyboard types into the file-name field.
    ASSERT_NE(dialog->FileNameEdit(), nullptr);
    // Empties the field first, so that the text compared below is only what was forwarded.
    dialog->FileNameEdit()->clear();
    for (const char ch : std::string("ab"))
        EXPECT_TRUE(dialog->ForwardChar(kWmChar, static_cast<UINT>(ch)));
    EXPECT_EQ(dialog->FileNameEdit()->text(), QStringLiteral("ab"));

    // OK on an existing file writes the pair and ends the dialog; the browser forgets it.
    dialog->FileNameEdit()->setText(QStringLiteral("shot.jpg"));
    // QFileDialog keeps accept() protected, so the slot is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    ProcessEvents();
    EXPECT_EQ(browser.GetFileDialog(), nullptr);
    EXPECT_EQ(host.fileDialog, nullptr);
    // Must stop the test when nothing was written, since back() on an empty vector is undefined.
    ASSERT_FALSE(host.settings.empty());
    // The pattern is the one picked by the type change, not the *.bmp that the strip was first
    // filled with.
    EXPECT_EQ(host.settings.back().second, dir.Path().string() + ", *.JPG");
}

TEST_F(CImageDlgWindowTest, CloseWritesBothDirectorySettings) {
    // The directory's own name has a comma, and it is written as it stands: the text ends in
    // "pictures, old, *.png", so its first comma does not separate the directory from the pattern.
    browser.Model().PicturePair() = {"*.png", dir.Path() / "pictures, old"};
    browser.Model().SoundPair() = {"*.wav", dir.Path() / "sounds"};
    browser.KeepAspectBox()->setChecked(false);
    // The box acts on the cell at once, even with no picture loaded.
    EXPECT_FALSE(browser.Model().Cell(0).GetImageFlags() & CImage::FlagKeepAspect);
    browser.CloseButton()->click();
    // One close writes two settings, pictures before sounds, and the indexes below depend on that
    // order.
    ASSERT_EQ(host.settings.size(), 2u);
    EXPECT_EQ(
        host.settings[0],
        std::make_pair(kImagesSettingKind, (dir.Path() / "pictures, old").string() + ", *.png"));
    EXPECT_EQ(host.settings[1],
              std::make_pair(kSoundSettingKind, (dir.Path() / "sounds").string() + ", *.wav"));
    EXPECT_EQ(host.closed, 1);
    // Closing ends placement even though this test never started one.
    EXPECT_EQ(host.placements, std::vector<BOOL>{0});
    // The browser is a member of the fixture, so closing hides the window and the object can still
    // be asked.
    EXPECT_TRUE(browser.isHidden());
}

} // namespace
