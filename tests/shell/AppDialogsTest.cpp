// The preferences, font and find bar dialogs on their real widgets offscreen.
#include "document/ProfileSettings.h"
#include "platform/AppValues.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "platform/qt/ComputerBrowseDialog.h"
#include "shell/DefaultFontDialog.h"
#include "shell/FindReplaceBar.h"
#include "shell/FindReplaceDlg.h"
#include "shell/PenDialog.h"
#include "shell/PreferencesDialog.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace {

// The members build on one another in the order of declaration: the folder, the profile file in
// it, then the settings over that file. They are destroyed in reverse, so the folder goes last.
class PreferencesDialogTest : public ::testing::Test {
protected:
    PreferencesDialogTest() { EnsureQApplication(); }
    // Reads the file from disk rather than through the settings, so comparing two results shows
    // every changed byte. A file not yet written gives an empty string.
    std::string Text() const {
        std::ifstream in(dir.File("tandrel.ini"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TempDir dir;
    CProfileFile file{dir.File("tandrel.ini")};
    CProfileSettings settings{file};
    CRecordingMessageBox boxes;
};

TEST_F(PreferencesDialogTest, StoredViewsOpenCheckedAndOkWritesThemBack) {
    settings.SaveSettings(0, SettingKind::viewsConfiguration,
                          static_cast<std::int16_t>(kViewsRemoteFirst | kViewsVertical | 1));
    settings.SaveSettings(0, SettingKind::penBarSide, kPenBarLeft);
    settings.SaveSettings(kSettingRemoteWriting, 0, std::int16_t{1});
    settings.SaveSettings(kSettingImmediateRecognition, 0, std::int16_t{0});
    // The snapshot is taken after the settings are stored and before the dialog exists, so OK has
    // to leave exactly the same text, including the bits of the views value that have no box
    // checked here.
    const std::string before = Text();
    PreferencesDialog dialog(nullptr, settings, kOptionRemoteWriting | kOptionSavePosition, 100,
                             1000);
    EXPECT_TRUE(dialog.Box(IDC_REMOTE_FIRST)->isChecked());
    EXPECT_TRUE(dialog.Box(IDC_VIEWS_VERTICAL)->isChecked());
    EXPECT_TRUE(dialog.Box(IDC_PEN_BAR_LEFT)->isChecked());
    EXPECT_TRUE(dialog.Box(IDC_REMOTE_WRITING)->isChecked());
    EXPECT_TRUE(dialog.Box(IDC_SAVE_POSITION)->isChecked());
    EXPECT_FALSE(dialog.Box(IDC_IMMEDIATE_RECOGNITION)->isChecked());
    // The label is compared letter for letter, with its ampersand, so any change of its spelling
    // in the dialog fails here.
    EXPECT_EQ(dialog.Box(IDC_IMMEDIATE_RECOGNITION)->text(), "&Immidiate Recognition");
    dialog.show();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(dialog.GetOptions(), kOptionRemoteWriting | kOptionSavePosition);
}

TEST_F(PreferencesDialogTest, TimeoutsOutsideTheirRangeAreRefusedAndWriteNothing) {
    // The accepted rows are the two limits themselves, which shows that the range includes both
    // ends.
    const struct {
        const char* timeout;
        bool accepted;
    } rows[] = {{"100", false}, {"40000", false}, {"200", true}, {"30000", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.timeout);
        // Taken anew for each row, because an accepted row changes the file for those after it.
        const std::string before = Text();
        PreferencesDialog dialog(nullptr, settings, 0, 50, 1000);
        dialog.show();
        // The boxes are changed before OK so that a dialog which stored them before checking the
        // timeout would be noticed in the file.
        dialog.Box(IDC_PEN_BAR_LEFT)->setChecked(false);
        dialog.Box(IDC_REMOTE_WRITING)->setChecked(true);
        dialog.TimeoutField()->setText(row.timeout);
        dialog.accept();
        // A refused OK leaves the dialog open for correction; only an accepted one closes it.
        EXPECT_EQ(dialog.isVisible(), !row.accepted);
        if (row.accepted) {
            EXPECT_EQ(dialog.GetTimeout(), QString(row.timeout).toInt());
            // Starting from the opposite value proves that the 0 below was really loaded and is
            // not just the initial value.
            std::int16_t side = kPenBarLeft;
            EXPECT_TRUE(settings.LoadSettings(0, SettingKind::penBarSide, side));
            EXPECT_EQ(side, 0);
            EXPECT_EQ(dialog.GetOptions() & kOptionRemoteWriting, kOptionRemoteWriting);
            continue;
        }
        EXPECT_EQ(boxes.Boxes().back().text, "Please enter an integer between 200 and 30000.");
        dialog.reject();
        EXPECT_EQ(Text(), before); // neither OK nor the Cancel after it wrote anything
    }
    PreferencesDialog dialog(nullptr, settings, 0, 50, 1000);
    dialog.show();
    // The timeout is left as the dialog opened with it, so the message can only concern the scale,
    // where 5 is below the minimum of 10.
    dialog.ScaleField()->setText("5");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(boxes.Boxes().back().text, "Please enter an integer between 10 and 100.");
}

LOGFONT Font(const char* face, std::int16_t height, std::int16_t weight, bool italic) {
    LOGFONT font;
    font.SetFaceName(face);
    // A negative height is the character height in pixels without the internal leading, so points
    // are the absolute value times 72 over the dpi: 16 * 72 / 96 = 12.
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    return font;
}

TEST(DefaultFontDialogTest, TheLabelNamesTheDefaultWithTheSizeBoxText) {
    EnsureQApplication();
    const LOGFONT current = Font("Arial", -16, 400, false);        // 12 points at 96 dpi
    const LOGFONT byDefault = Font("Courier New", -32, 700, true); // 24 points
    DefaultFontDialog dialog(current, CF_SCREENFONTS | CF_EFFECTS, nullptr, byDefault, 96);
    EXPECT_EQ(dialog.SizeBox()->currentText(), "12");
    // The face and style are those of the default font, but the 12 is the text of the size box;
    // the default itself is 24 points high.
    EXPECT_EQ(dialog.Label()->text().toStdString(), "DefaultFont: Courier New 12pt, Bold, Italic");
    LOGFONT out;
    // FALSE means that no new default was chosen. The font is filled in all the same, with the one
    // given to the constructor.
    EXPECT_FALSE(dialog.GetDefaultFont(out));
    EXPECT_EQ(out.lfHeight, -32);

    // 18 points at 96 dpi are 18 * 96 / 72 = 24 pixels, the -24 expected below. Style 0 is the
    // regular one, so the label loses its Bold and Italic.
    dialog.SizeBox()->setEditText("18");
    dialog.StyleBox()->setCurrentIndex(0);
    QTest::mouseClick(
        dynamic_cast<QPushButton*>(FindDialogControl(dialog, IDC_USE_AS_DEFAULT_FONT)),
        Qt::LeftButton);
    EXPECT_EQ(dialog.Label()->text().toStdString(), "DefaultFont: Arial 18pt");
    EXPECT_TRUE(dialog.GetDefaultFont(out));
    EXPECT_EQ(out.FaceName(), "Arial");
    EXPECT_EQ(out.lfHeight, -24);
    EXPECT_EQ(out.lfWeight, 400);
    EXPECT_EQ(dialog.GetCurrentFont().lfHeight, -24);
}

TEST(DefaultFontDialogTest, Bit22HidesTheColourBoxAndItsLabel) {
    EnsureQApplication();
    const LOGFONT font = Font("Arial", -16, 400, false);
    for (const DWORD flags : {DWORD{CF_EFFECTS}, DWORD{CF_EFFECTS | CF_NOCOLOURS}}) {
        DefaultFontDialog dialog(font, flags, nullptr, font, 96);
        // Without show the controls would report themselves invisible under either flag, as a
        // child of a hidden window is never visible.
        dialog.show();
        const bool shown = (flags & CF_NOCOLOURS) == 0;
        EXPECT_EQ(FindDialogControl(dialog, IDC_FONT_COLOUR)->isVisible(), shown);
        EXPECT_EQ(FindDialogControl(dialog, IDC_FONT_COLOUR_LABEL)->isVisible(), shown);
    }
}

TEST(CQtComputerBrowserTest, RefusesABackslashAndAnswersTheName) {
    EnsureQApplication();
    CRecordingMessageBox boxes;
    CQtComputerBrowser browser;
    bool ran = false;
    // Browse blocks in its own event loop until the dialog closes, so the steps are queued
    // beforehand and run inside that loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>("computerName");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->maxLength(), 15);
        field->setText("a\\b");
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ok->click();
        // The backslash costs one message and keeps the dialog open, so the same field and button
        // can be used again for a valid name.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        field->setText("STATION7");
        ok->click();
        // A failed assertion above returns from the lambda only, so the flag tells the test
        // whether all the steps were carried out.
        ran = true;
    });
    std::string name;
    EXPECT_EQ(browser.Browse(HWND(), name), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(name, "STATION7");
}

} // namespace
