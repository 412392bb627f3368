// The picture and sound browser's decisions over temporary directories of small generated
// pictures and sounds, on the Qt imaging kit: scrolling, the preview cache, picking, the profile
// values and the file dialog's choices.
#include "imagelib/ImageDlgModel.h"

#include "platform/SoundPlayer.h"
#include "platform/qt/QtImagingKit.h"
#include "tests/support/TempDir.h"

#include <QColor>
#include <QImage>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Works on real files in a temporary directory with the Qt kit, and records sounds played and
// settings written instead of performing them. A test usually writes files, fills the model with
// their names and looks at the four cells.
class CImageDlgTest : public ::testing::Test {
protected:
    // Runs once the members are built, so the imaging kit is already installed when the model is
    // initialised.
    void SetUp() override { model.Initialise(true); }

    // A width x height BMP of one colour.
    fs::path Picture(const std::string& name, int width = 40, int height = 20,
                     QColor color = Qt::red, const char* format = "BMP") {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const fs::path path = dir / name;
        // EXPECT, because ASSERT returns without a value and fits only void functions. The format
        // is passed to save, so the file's name plays no part in choosing it.
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }
    // Pictures p00.bmp, p01.bmp, ... and their names.
    std::vector<std::string> Pictures(int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // The zero in front keeps the names in numeric order when sorted, up to 99.
            names.push_back("p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp");
            Picture(names.back(), 10 + i, 10);
        }
        return names;
    }
    void Fill(int count) { model.FillFromList(Pictures(count), dir.Path()); }
    // What the cells show: the file name of each complete cell's picture, "-" for the others.
    std::vector<std::string> Shown() const {
        // The stem hides whether a cell was loaded from the picture or from its preview: p00.bmp
        // and p00.bm~ both give p00. Tests that care about the difference ask GetFileName.
        std::vector<std::string> shown;
        for (int i = 0; i < CImageDlgModel::kCellCount; ++i) {
            const CDIB* picture = model.Cell(i).GetPicture();
            shown.push_back(
                picture && picture->IsComplete() ? picture->GetFileName().stem().string() : "-");
        }
        return shown;
    }
    // The middle of the cell's picture, to be passed to Press. The casts are there because braces
    // refuse a narrowing conversion.
    POINT CellCentre(int i) const {
        const RECT r = model.PictureArea(i);
        return POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
                     static_cast<std::int16_t>((r.top + r.bottom) / 2)};
    }
    // The same for one of the arrow buttons.
    POINT ButtonCentre(CImageDlgModel::Mode button) const {
        const RECT r = model.ButtonRect(button);
        return POINT{static_cast<std::int16_t>((r.left + r.right) / 2),
                     static_cast<std::int16_t>((r.top + r.bottom) / 2)};
    }
    // Sets the age of a file, so that a test can choose which of picture and preview is newer
    // without waiting. A larger number is older.
    static void SetTime(const fs::path& path, int secondsAgo) {
        fs::last_write_time(path,
                            fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
    }

    // Members are destroyed in reverse order: the model and its pictures go first, then the
    // directory, the player and the kit.
    CQtImagingKit kit;
    ScopedImagingKit installed{kit};
    CRecordingSoundPlayer player;
    TempDir dir;
    CImageDlgModel model{ImageDlgMetrics{}};
    std::vector<std::pair<WORD, std::string>> written;
    // Stands in for the profile: each setting the model writes is appended in order, so a test can
    // check both the values and that nothing was written.
    ImageSettingWriter write = [this](WORD kind, const std::string& value) {
        written.emplace_back(kind, value);
    };
};

using Mode = CImageDlgModel::Mode;

TEST_F(CImageDlgTest, SizesFollowTheMetrics) {
    EXPECT_EQ(model.GetCellWidth(), 100); // 12 x 8 + 4
    // Half the window is two cells of 100, an arrow column of 18 and 1 more, so the whole is 438
    // wide.
    EXPECT_EQ(model.GetWindowWidth(), 2 * (200 + 18 + 1));
    EXPECT_EQ(model.GetWindowHeight(), 2 + 84 + 20 + 20);
    // Narrow characters: at least 64.
    EXPECT_EQ(CImageDlgModel(ImageDlgMetrics{18, 1, 20, 3, 1024}).GetCellWidth(), 64);
    // A narrow screen shrinks the cell once: 438 - 400 + 4 = 42, / 4 = 10.
    const CImageDlgModel narrow(ImageDlgMetrics{18, 1, 20, 8, 400});
    // The division drops the remainder, 42 / 4 = 10, so the cell goes from 100 to 90.
    EXPECT_EQ(narrow.GetCellWidth(), 90);
    // 398, which now fits the screen of 400.
    EXPECT_EQ(narrow.GetWindowWidth(), 2 * (180 + 19));
}

// The left column is 18 wide and its buttons keep 2 free on each side, so they reach from 2 to 16.
// The right column starts after it and four cells of 100, at 418.
TEST_F(CImageDlgTest, ArrowButtonsStandInTheColumns) {
    const RECT pageLeft = model.ButtonRect(Mode::PageLeft);
    const RECT stepLeft = model.ButtonRect(Mode::StepLeft);
    const RECT stepRight = model.ButtonRect(Mode::StepRight);
    EXPECT_EQ(pageLeft.left, 2);
    EXPECT_EQ(pageLeft.right, 16);
    EXPECT_EQ(pageLeft.bottom - pageLeft.top, 38);
    EXPECT_LT(pageLeft.bottom, stepLeft.top); // page above the middle, step below
    EXPECT_EQ(stepRight.left, 18 + 400 + 2);
    EXPECT_EQ(stepRight.top, stepLeft.top);
}

// --- Scrolling ------------------------------------------------------------------------------

struct ScrollCase {
    // Also the name of the generated test, so it may hold only letters, digits and underscores.
    const char* name;
    int files;
    std::vector<Mode> presses; // each pressed and released
    std::vector<std::string> shown;
    // The list index of the entry in the leftmost cell.
    int first;
    bool left; // steps and pages to the left allowed afterwards
    bool right;
};

// Each case runs as a test of its own, with a new model and directory, so no scroll position
// carries over.
class CImageDlgScrollTest : public CImageDlgTest,
                            public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(CImageDlgScrollTest, Presses) {
    const ScrollCase& c = GetParam();
    Fill(c.files);
    for (const Mode press : c.presses) {
        model.Press(ButtonCentre(press));
        // False because an arrow button, unlike a cell, starts no placement.
        EXPECT_FALSE(model.Release(false));
    }
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(model.GetFirstIndex(), c.first);
    EXPECT_EQ(model.IsAllowed(Mode::StepLeft), c.left);
    EXPECT_EQ(model.IsAllowed(Mode::PageLeft), c.left);
    EXPECT_EQ(model.IsAllowed(Mode::StepRight), c.right);
    EXPECT_EQ(model.IsAllowed(Mode::PageRight), c.right);
    // Depends on the number of files alone, not on the position: more files than the four cells.
    EXPECT_EQ(model.HasMore(), c.files > 4);
}

// With ten files the first index ends at 10 - 4 = 6, so the second page goes from 4 to 6 and not
// to 8. A page left from 1 is held at 0 in the same way. Three files fit the cells, so no
// direction is allowed and the presses change nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CImageDlgScrollTest,
    ::testing::Values(ScrollCase{"ThreeFiles",
                                 3,
                                 {Mode::StepRight, Mode::PageRight, Mode::StepLeft},
                                 {"p00", "p01", "p02", "-"},
                                 0,
                                 false,
                                 false},
                      ScrollCase{"PageRightTwice",
                                 10,
                                 {Mode::PageRight, Mode::PageRight},
                                 {"p06", "p07", "p08", "p09"},
                                 6,
                                 true,
                                 false},
                      ScrollCase{"StepPastTheRightEnd",
                                 10,
                                 {Mode::PageRight, Mode::PageRight, Mode::StepRight},
                                 {"p06", "p07", "p08", "p09"},
                                 6,
                                 true,
                                 false},
                      ScrollCase{"StepBackFromTheEnd",
                                 10,
                                 {Mode::PageRight, Mode::PageRight, Mode::StepLeft},
                                 {"p05", "p06", "p07", "p08"},
                                 5,
                                 true,
                                 true},
                      ScrollCase{"StepAtTheLeftEnd",
                                 10,
                                 {Mode::StepLeft, Mode::StepRight, Mode::StepLeft, Mode::StepLeft},
                                 {"p00", "p01", "p02", "p03"},
                                 0,
                                 false,
                                 true},
                      ScrollCase{"PageLeftHeldAtZero",
                                 10,
                                 {Mode::StepRight, Mode::PageLeft},
                                 {"p00", "p01", "p02", "p03"},
                                 0,
                                 false,
                                 true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Compares addresses: the cell that leaves on one side is used again on the other and loads the
// new entry, while the other three keep their pictures. A pointer to a cell therefore stays with
// the object, not with the position.
TEST_F(CImageDlgTest, AStepMovesOneCellObjectAcross) {
    Fill(10);
    CImage* first = &model.Cell(0);
    CImage* second = &model.Cell(1);
    model.Step(1);
    EXPECT_EQ(&model.Cell(0), second);
    EXPECT_EQ(&model.Cell(3), first); // now showing entry 4
    EXPECT_EQ(Shown(), (std::vector<std::string>{"p01", "p02", "p03", "p04"}));
    model.Step(-1);
    EXPECT_EQ(&model.Cell(0), first);
}

// Where the strip starts, which file is asked for, and where the strip must then begin.
struct ScrollToCase {
    const char* name;
    int startFirst; // paged and stepped to first
    const char* file;
    int first;
};

class CImageDlgScrollToTest : public CImageDlgTest,
                              public ::testing::WithParamInterface<ScrollToCase> {};

TEST_P(CImageDlgScrollToTest, ScrollsToTheFile) {
    const ScrollToCase& c = GetParam();
    Fill(20);
    // Fill leaves the strip at 0, so single steps reach the start exactly.
    for (int i = 0; i < c.startFirst; ++i)
        model.Step(1);
    model.ScrollToFile(c.file);
    EXPECT_EQ(model.GetFirstIndex(), c.first);
    const std::vector<std::string> shown = Shown();
    // The picture in each cell must be the one its name says; this finds a strip that moved its
    // index without reloading the cells.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shown[static_cast<std::size_t>(i)], fs::path(*model.CellName(i)).stem().string());
}

// A file just outside is brought in with the least movement: from 5 the cells show 5 to 8, so p09
// gives 6 and p11 gives 8, each in the last cell. A file far to the right goes to the first cell
// instead, p12 to 12, but not past 20 - 4 = 16. A name not in the list moves nothing.
INSTANTIATE_TEST_SUITE_P(Table, CImageDlgScrollToTest,
                         ::testing::Values(ScrollToCase{"Inside", 5, "p07.bmp", 5},
                                           ScrollToCase{"JustAfter", 5, "p09.bmp", 6},
                                           ScrollToCase{"ThreeAfter", 5, "p11.bmp", 8},
                                           ScrollToCase{"JustBefore", 5, "p04.bmp", 4},
                                           ScrollToCase{"ThreeBefore", 5, "p02.bmp", 2},
                                           ScrollToCase{"FarAfter", 0, "p12.bmp", 12},
                                           ScrollToCase{"FarNearTheEnd", 0, "p18.bmp", 16},
                                           ScrollToCase{"FarBefore", 10, "p01.bmp", 1},
                                           ScrollToCase{"NotListed", 5, "none.bmp", 5}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The 5000 files do not exist. They count as entries, but only the first four, which do exist, are
// needed for the cells.
TEST_F(CImageDlgTest, FillFromFiveThousandNamesLoadsFourCells) {
    std::vector<std::string> names = Pictures(4);
    for (int i = 0; i < 5000; ++i)
        names.push_back("missing" + std::to_string(i) + ".bmp");
    model.FillFromList(names, dir.Path());
    EXPECT_EQ(model.GetFileCount(), 5004);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"p00", "p01", "p02", "p03"}));
    // Filling also takes over the directory, both as the title and in the pair that is saved
    // later.
    EXPECT_EQ(model.GetTitle(), dir.Path());
    EXPECT_EQ(model.PicturePair().directory, dir.Path());
}

TEST_F(CImageDlgTest, AnEmptyDirectoryShowsFourEmptyCells) {
    model.FillFromList({}, dir.Path());
    EXPECT_EQ(model.GetFileCount(), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "-", "-", "-"}));
    // A cell without an entry cannot be pressed, although its area is there.
    EXPECT_EQ(model.Press(CellCentre(0)), Mode::None);
}

// --- Bad input ------------------------------------------------------------------------------

TEST_F(CImageDlgTest, WhatIsNoPictureShowsNotImageFormat) {
    Picture("good.bmp");
    // The explicit length leaves out the zero at the end of the literal.
    dir.Write("text.bmp", std::span<const char>("no picture", 10));
    dir.Write("empty.bmp", std::span<const char>());
    // ASSERT, because without the FIFO the test would pass and prove nothing about it.
    ASSERT_EQ(::mkfifo((dir / "pipe.bmp").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.bmp");
    // A name that starts with a dash and holds a comma and blanks must load like any other.
    Picture("-dash, with blanks.bmp", 8, 8);
    model.FillFromList({"good.bmp", "text.bmp", "pipe.bmp", "folder.bmp"}, dir.Path());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"good", "-", "-", "-"}));
    // The FIFO was neither opened (no writer: that would hang) nor given a preview.
    EXPECT_FALSE(fs::exists(dir / "pipe.bm~"));
    EXPECT_FALSE(fs::exists(dir / "folder.bm~"));
    // A second list, since only four entries are shown at a time.
    model.FillFromList({"empty.bmp", "-dash, with blanks.bmp"}, dir.Path());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"-", "-dash, with blanks", "-", "-"}));
}

// The same cell object is filled twice. When the second entry fails to load, the sound of the
// first must be gone, or a press would play it under the wrong name.
TEST_F(CImageDlgTest, AFailedCellKeepsNoSoundOfTheEntryBefore) {
    dir.Write("tone.wav", std::span<const char>("RIFF....WAVE", 12));
    dir.Write("text.bmp", std::span<const char>("no picture", 10));
    model.FillFromList({"tone.wav", "text.bmp"}, dir.Path());
    // Makes sure that there was a sound to lose.
    ASSERT_TRUE(model.Cell(0).GetSound()->HasData());
    model.FillFromList({"text.bmp"}, dir.Path());
    EXPECT_FALSE(model.Cell(0).GetSound()->HasData());
    model.Press(CellCentre(0));
    model.Release(false);
    EXPECT_EQ(player.PlayCount(), 0);
}

// --- The preview cache ----------------------------------------------------------------------

TEST_F(CImageDlgTest, PreviewFreshness) {
    const fs::path photo = Picture("photo.bmp", 400, 200);
    const fs::path preview = dir / "photo.bm~";
    // Older than the preview about to be built, which is therefore fresh at the next fill.
    SetTime(photo, 100);

    // Missing: built, the picture area shrunk by 2 (96 x 80) keeping the aspect.
    model.FillFromList({"photo.bmp"}, dir.Path());
    ASSERT_TRUE(fs::is_regular_file(preview));
    // 400x200 in 96x80: the width decides, 96 / 400 of 200 gives 48.
    EXPECT_EQ(QImage(QString::fromStdString(preview.string())).size(), QSize(96, 48));
    // The cell that had its preview built names the picture itself. Only a later fill, which reads
    // the preview, names the preview; the steps below tell the two ways apart by this.
    EXPECT_EQ(model.Cell(0).GetPicture()->GetFileName(), photo);

    // Fresh: loaded instead of the picture.
    model.FillFromList({"photo.bmp"}, dir.Path());
    EXPECT_EQ(model.Cell(0).GetPicture()->GetFileName(), preview);
    EXPECT_EQ(model.Cell(0).GetPicture()->GetWidth(), 96);

    // The picture changed after its preview: a new one.
    Picture("photo.bmp", 200, 200, Qt::blue);
    // The picture was written just now, so a preview 50 seconds old is out of date.
    SetTime(preview, 50);
    model.FillFromList({"photo.bmp"}, dir.Path());
    EXPECT_EQ(model.Cell(0).GetPicture()->GetFileName(), photo);
    // The square picture is limited by the height of 80 instead.
    EXPECT_EQ(QImage(QString::fromStdString(preview.string())).size(), QSize(80, 80));

    // A zero-length preview is built again.
    fs::resize_file(preview, 0);
    model.FillFromList({"photo.bmp"}, dir.Path());
    // Truncating made the preview the newer file, so its time alone would pass it as fresh; the
    // length has to count too.
    EXPECT_GT(fs::file_size(preview), 0u);
    EXPECT_TRUE(model.Cell(0).GetPicture()->IsComplete());

    // A damaged preview newer than its picture is made again, not shown as no picture.
    SetTime(photo, 100);
    // Neither the time nor the length gives this one away. It is found only when decoding fails,
    // and the model must then go back to the picture.
    std::FILE* file = std::fopen(preview.c_str(), "wb");
    std::fputs("garbage", file);
    std::fclose(file);
    model.FillFromList({"photo.bmp"}, dir.Path());
    EXPECT_TRUE(model.Cell(0).GetPicture()->IsComplete());
    EXPECT_FALSE(QImage(QString::fromStdString(preview.string())).isNull());
}

TEST_F(CImageDlgTest, PickingAPreviewAnswersItsPicture) {
    // The name is in capitals, so the answer below must come back as PHOTO.BMP, not with an ending
    // put together from the preview's name.
    Picture("PHOTO.BMP");
    model.FillFromList({"PHOTO.BMP"}, dir.Path());
    model.FillFromList({"PHOTO.BMP"}, dir.Path()); // now from the preview
    // The rest means something only if the cell really shows the preview.
    ASSERT_EQ(model.Cell(0).GetPicture()->GetFileName().extension(), ".bm~");
    EXPECT_EQ(model.Press(CellCentre(0)), Mode::Cell);
    EXPECT_TRUE(model.Release(false)); // placement starts
    std::string name;
    EXPECT_EQ(model.GetSelectedFile(&name), &model.Cell(0));
    EXPECT_EQ(name, (dir / "PHOTO.BMP").string());

    // A file that is gone drops the pick.
    fs::remove(dir / "PHOTO.BMP");
    // The preview goes too, so that it cannot take the place of the missing picture.
    fs::remove(dir / "PHOTO.bm~");
    // Asking for the file is what notices that it is gone, and the same call clears the pick.
    EXPECT_EQ(model.GetSelectedFile(&name), nullptr);
    EXPECT_EQ(model.GetPickedCell(), nullptr);
}

TEST_F(CImageDlgTest, ASoundCellPlaysOnPressAndPlacesOnlyWithoutTheFileDialog) {
    const std::vector<char> wave{'R', 'I', 'F', 'F', 1, 2, 3, 4};
    dir.Write("tone.wav", std::span<const char>(wave));
    // With pictures off, the directory goes to the sound pair instead of the picture pair.
    model.SetPictureMode(false);
    model.FillFromList({"tone.wav"}, dir.Path());
    EXPECT_EQ(model.SoundPair().directory, dir.Path());
    EXPECT_EQ(model.Press(CellCentre(0)), Mode::Cell);
    // ASSERT, because the next line takes the last event and there must be one.
    ASSERT_EQ(player.PlayCount(), 1);
    // The player gets the whole file, all eight bytes.
    EXPECT_EQ(player.Events().back().wave.size(), wave.size());
    EXPECT_FALSE(model.Release(true)); // the file dialog is open: no placement, no pick
    EXPECT_EQ(model.GetPickedCell(), nullptr);
    // The release above dropped the pick, so the cell has to be pressed again.
    model.Press(CellCentre(0));
    EXPECT_TRUE(model.Release(false));
    std::string name;
    EXPECT_NE(model.GetSelectedFile(&name), nullptr);
    EXPECT_EQ(name, (dir / "tone.wav").string());
    // A cell past the list picks nothing.
    EXPECT_EQ(model.Press(CellCentre(1)), Mode::None);
    EXPECT_FALSE(model.Release(false));
}

// The setting reaches the cells that already exist; they need not be filled again.
TEST_F(CImageDlgTest, KeepAspectFollowsTheBox) {
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(model.Cell(i).GetImageFlags() & CImage::FlagKeepAspect);
    model.SetKeepAspect(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(model.Cell(i).GetImageFlags() & CImage::FlagKeepAspect);
}

// --- Paths and profile values ---------------------------------------------------------------

TEST(CImageDlgPathTest, PreviewPath) {
    // The last ending of the file name is replaced by .bm~. A dot in a directory's name does not
    // count, and a file without an ending has no preview.
    const struct {
        const char* path;
        const char* preview; // "" none
    } cases[] = {
        {"/pics/photo.bmp", "/pics/photo.bm~"},
        {"/pics/photo.tar.jpg", "/pics/photo.tar.bm~"},
        {"/pics.old/photo", ""}, // not /pics.bm~
        {"/pics/photo", ""},
        {"/pics/photo.bm~", ""}, // a preview has none of its own
        {"/my pics, 2/a b.JPG", "/my pics, 2/a b.bm~"},
    };
    for (const auto& c : cases) {
        const auto preview = CImageDlgModel::PreviewPath(c.path);
        // No preview is compared as an empty string, so the table needs no second column for it.
        EXPECT_EQ(preview ? preview->string() : "", c.preview) << c.path;
    }
}

// A setting is the directory, a comma and the pattern. It is split at the last comma, so a
// directory with commas of its own survives the way out and back.
TEST(CImageDlgPathTest, SettingValues) {
    const struct {
        ImageFilePair pair;
        const char* value;
    } written[] = {
        {{"*.bmp", "/home/a/My Pictures"}, "/home/a/My Pictures, *.bmp"},
        {{"*.jpg", "/home/a/one, two; three"}, "/home/a/one, two; three, *.jpg"},
        {{"*.wav", "C:\\SOUNDS"}, "C:\\SOUNDS, *.wav"},
    };
    for (const auto& c : written) {
        EXPECT_EQ(c.pair.SettingValue(), c.value);
        // The default differs from the patterns in the table, so it would show if the value's own
        // pattern were not found.
        const ImageFilePair back = ImageFilePair::FromSetting(c.value, "*.xxx");
        EXPECT_EQ(back.directory, c.pair.directory);
        EXPECT_EQ(back.pattern, c.pair.pattern);
    }
    // Without a comma, or with nothing behind it, the pattern is the default given by the caller.
    // Blanks around both parts are dropped, while those inside a directory name stay.
    const struct {
        const char* value;
        const char* directory;
        const char* pattern;
    } read[] = {
        {"/pics", "/pics", "*.bmp"},              // written by hand: all directory
        {"  /pics ,  *.BMP  ", "/pics", "*.BMP"}, // trimmed
        {"/pics,", "/pics", "*.bmp"},
        {"", "", "*.bmp"},
        {"/a b/c,d, *.png", "/a b/c,d", "*.png"},
    };
    for (const auto& c : read) {
        const ImageFilePair pair = ImageFilePair::FromSetting(c.value, "*.bmp");
        EXPECT_EQ(pair.directory, c.directory) << c.value;
        EXPECT_EQ(pair.pattern, c.pattern) << c.value;
    }
}

// --- The file dialog ------------------------------------------------------------------------

TEST_F(CImageDlgTest, InitialNameAndFileType) {
    // A pattern that is a plain word is replaced by the default of the mode, *.bmp or *.wav, and
    // the replacement is stored in the pair as well. Other patterns stay as written, in their own
    // case.
    const struct {
        bool pictures;
        const char* pattern;
        const char* name;
        const char* patternAfter;
        const char* type; // the selected file type's text
    } cases[] = {
        {true, "*.jpg", "*.jpg", "*.jpg", "JPEG files (*.JPG)"},
        {true, "*.BMP", "*.BMP", "*.BMP", "Bitmaps (*.BMP)"},
        {true, "photos", "*.bmp", "*.bmp", "Bitmaps (*.BMP)"},
        {true, "*.*", "*.*", "*.*", "All files (*.*)"},
        {true, "*.pcx", "*.pcx", "*.pcx", "CX   files (*.PCX)"},
        {false, "sounds", "*.wav", "*.wav", "Sound files (*.WAV)"},
    };
    for (const auto& c : cases) {
        model.SetPictureMode(c.pictures);
        // CurrentPair answers the pair of the mode just set, by reference, so this changes the
        // model.
        model.CurrentPair().pattern = c.pattern;
        EXPECT_EQ(model.InitialFileName(), c.name) << c.pattern;
        EXPECT_EQ(model.CurrentPair().pattern, c.patternAfter);
        // The type is found without regard to case: *.jpg matches the entry with *.JPG.
        const int type = model.FileTypeIndex(model.CurrentPair().pattern);
        // Stops before the index is used: -1 cast to size_t would reach far outside the list.
        ASSERT_GE(type, 0) << c.pattern;
        EXPECT_EQ(model.FileTypes()[static_cast<std::size_t>(type)].text, c.type);
    }
    model.SetPictureMode(true);
    EXPECT_EQ(model.FileTypes().size(), 12u);
    EXPECT_EQ(model.FileTypes()[0].pattern, "*.BMP");
    // -1 for a pattern that no type has. The user can still type it, as the OK test does with a
    // .png name.
    EXPECT_EQ(model.FileTypeIndex("*.png"), -1);
}

// A notice of a directory change leads to a new fill only if the number of files or the directory
// differs from what the strip already has.
TEST_F(CImageDlgTest, ListNotifications) {
    Fill(3);
    EXPECT_FALSE(model.DirectoryChangeRefills(3, dir.Path()));
    EXPECT_TRUE(model.DirectoryChangeRefills(4, dir.Path()));
    EXPECT_TRUE(model.DirectoryChangeRefills(3, dir.Path().parent_path()));
    EXPECT_FALSE(model.ChangeFileType("*.BMP")); // the same without case
    EXPECT_TRUE(model.ChangeFileType("*.JPG"));
    // The new pattern is stored as it was given, in capitals.
    EXPECT_EQ(model.PicturePair().pattern, "*.JPG");
    // The pattern is the part in brackets; a text without one gives an empty string.
    EXPECT_EQ(CImageDlgModel::PatternOfType("JPEG files (*.JPG)"), "*.JPG");
    EXPECT_EQ(CImageDlgModel::PatternOfType("no pattern"), "");
}

TEST_F(CImageDlgTest, OkDecisions) {
    using Ok = CImageDlgModel::OkAction;
    Picture("one.bmp");
    // Blanks and a word without a dot that names no file do nothing. An existing file ends the
    // dialog, as does the current pattern while the strip has files. Any other name with an ending
    // becomes a pattern to list: other.png, which does not exist, gives *.png.
    const struct {
        const char* name;
        bool jpegs; // a JPEG in the directory
        int filled; // the strip's files before OK
        const char* typed;
        Ok action;
        bool closesAfterListing; // for ListPattern: the strip then has files
        const char* pattern;     // the current pattern afterwards
        bool writes;
    } cases[] = {
        {"Empty", false, 1, "   ", Ok::Nothing, false, "*.bmp", false},
        {"NoDotNoFile", false, 1, "photos", Ok::Nothing, false, "*.bmp", false},
        {"ThePatternWithFiles", false, 1, "*.bmp", Ok::End, false, "*.bmp", true},
        {"ThePatternWithoutFiles", false, 0, " *.bmp", Ok::DefaultOk, false, "*.bmp", true},
        {"AnExistingFile", false, 1, "one.bmp", Ok::End, false, "*.bmp", true},
        {"JpegsThere", true, 1, "*.jpg", Ok::ListPattern, true, "*.jpg", true},
        {"NoJpegs", false, 1, "*.jpg", Ok::ListPattern, false, "*.jpg", false},
        {"AMissingName", false, 1, "other.png", Ok::ListPattern, false, "*.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one model and one directory, so the written settings, the JPEG and the
        // pattern are put back first. Removing a file that is not there is no error.
        written.clear();
        fs::remove(dir / "shot.jpg");
        if (c.jpegs)
            Picture("shot.jpg", 20, 20, Qt::green, "JPG");
        model.PicturePair().pattern = "*.bmp";
        model.FillFromList(c.filled ? std::vector<std::string>{"one.bmp"}
                                    : std::vector<std::string>{},
                           dir.Path());
        // Ok may write the setting at once, but for ListPattern it only changes the pattern and
        // leaves the decision to AfterPatternListed.
        const Ok action = model.Ok(c.typed, write);
        EXPECT_EQ(action, c.action);
        if (action == Ok::ListPattern) {
            // The window lists the directory with the typed pattern; here: the JPEG or none.
            model.FillFromList(c.jpegs ? std::vector<std::string>{"shot.jpg"}
                                       : std::vector<std::string>{},
                               dir.Path());
            // The dialog closes, and the setting is written, only when the listing found
            // something. With no JPEG there, *.jpg stays the current pattern but is not saved.
            EXPECT_EQ(model.AfterPatternListed(write), c.closesAfterListing);
        }
        EXPECT_EQ(model.PicturePair().pattern, c.pattern);
        if (c.writes) {
            // Exactly one entry: OK must not write twice, nor write the sound pair along with the
            // pictures.
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].first, kImagesSettingKind);
            EXPECT_EQ(written[0].second, dir.Path().string() + ", " + c.pattern);
        } else {
            EXPECT_TRUE(written.empty());
        }
    }
}

// Fill gave a directory to the picture pair only. The sound pair has none and is left out, so a
// single setting is written.
TEST_F(CImageDlgTest, SaveDirectoriesWritesThePairsWithADirectory) {
    Fill(2);
    model.SaveDirectories(write);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::make_pair(kImagesSettingKind, dir.Path().string() + ", *.bmp"));
    // Saving also lets go of the cells and the pick, so a caller must read the selected file
    // before it.
    EXPECT_FALSE(model.HasCells());
    EXPECT_EQ(model.GetPickedCell(), nullptr);
}

} // namespace
