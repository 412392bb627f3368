// The main frame's picture browser and Mail command in the running program: the stored
// directories, placement of a pick, the keyboard's route, and mail through a recording
// xdg-email first on the PATH.
#include "document/VornDoc.h"
#include "platform/SoundPlayer.h"
#include "tests/shell/VornAppFixture.h"
#include "tests/support/ObjectTreeDump.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

class MainFrameBrowserTest : public VornAppFixture {
protected:
    MainFrameBrowserTest() {
        const char* path = std::getenv("PATH");
        // Copied into a string at once, because a later setenv may invalidate the pointer getenv
        // returned.
        m_path = path ? path : "";
        const char* tmp = std::getenv("TMPDIR");
        // An unset TMPDIR is kept apart from an empty one, so the destructor can unset it again
        // instead of leaving an empty value behind.
        m_tmp = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    }
    ~MainFrameBrowserTest() override {
        // The program is closed before the variables go back, so it ends under the same PATH and
        // TMPDIR it ran with.
        Close();
        setenv("PATH", m_path.c_str(), 1);
        if (m_tmp)
            setenv("TMPDIR", m_tmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    void Picture(const fs::path& path, QColor color) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(color);
        // A fatal assertion in a helper leaves the helper alone; the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
    }
    CVornDoc* Document() { return dynamic_cast<CVornDoc*>(Frame().GetActiveDocument()); }
    void Trigger(UINT id) {
        QAction* item = Frame().FindMenuAction(id);
        ASSERT_NE(item, nullptr);
        CCmdUI ui(id);
        // The command's update handler runs first because QAction::trigger does nothing on a
        // disabled action; a greyed command thus fails here and not later as a missing effect.
        ui.DoUpdate(Frame());
        ASSERT_TRUE(ui.IsEnabled());
        item->trigger();
        ProcessEvents();
    }
    // A recording xdg-email, first on the PATH: it writes its arguments, one a line, to
    // args.txt beside it and exits with status.
    fs::path RecordingMailer(int status) {
        const fs::path bin = dir / "bin";
        fs::create_directories(bin);
        const fs::path script = bin / "xdg-email";
        // The script writes args.tmp and then renames it within the same directory, so a test
        // waiting for args.txt cannot read a half-written list. The stream is a temporary and
        // closes at the end of the statement, before chmod and before the script can be run.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << (bin / "args.tmp").string() << "'\nmv '"
                              << (bin / "args.tmp").string() << "' '" << (bin / "args.txt").string()
                              << "'\nexit " << status << "\n";
        ::chmod(script.c_str(), 0755);
        // Built from the saved PATH and not the current one, so a second call does not stack
        // another bin in front.
        setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
        return bin / "args.txt";
    }
    static std::vector<std::string> Lines(const fs::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // A temporary directory whose name holds a blank.
    fs::path BlankTemp() {
        // The blanks show whether the attachment's path reaches the mailer as one argument; split
        // at them, it would add lines to args.txt.
        const fs::path tmp = dir / "tmp with blank";
        fs::create_directories(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        return tmp;
    }

    std::string m_path;
    std::optional<std::string> m_tmp;
};

TEST_F(MainFrameBrowserTest, OpenImageShowsTheStoredDirectoryAndPlacesThePick) {
    // The name holds a comma and a blank, the same characters that part directory and pattern in
    // the setting. "my pictures, 2, *.bmp" therefore has to be split at its last comma.
    const fs::path pictures = dir / "my pictures, 2";
    fs::create_directories(pictures);
    Picture(pictures / "a.bmp", Qt::red);
    Picture(pictures / "B.BMP", Qt::blue);
    Profile("[Image and sound directory]\nImages=" + pictures.string() + ", *.bmp\n");
    ASSERT_TRUE(Start(""));
    ASSERT_NE(Document(), nullptr);
    Trigger(ID_OPEN_IMAGE);
    CImageDlg* browser = Frame().GetImageDlg();
    ASSERT_NE(browser, nullptr);
    // The pattern *.bmp also takes B.BMP, and the order ignores case: by plain byte values "B.BMP"
    // would come before "a.bmp".
    EXPECT_EQ(browser->Model().GetNames(), (std::vector<std::string>{"a.bmp", "B.BMP"}));
    EXPECT_EQ(browser->Model().PicturePair().directory, pictures);
    CCmdUI ui(ID_OPEN_IMAGE);
    ui.DoUpdate(Frame());
    EXPECT_FALSE(ui.IsEnabled()); // one browser at a time

    // A pick, released: the document places it.
    const RECT cell = browser->Model().PictureArea(1);
    // The middle of the cell with index 1, which is B.BMP in the order checked above.
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mousePress(browser, Qt::LeftButton, {}, at);
    QTest::mouseRelease(browser, Qt::LeftButton, {}, at);
    EXPECT_EQ(Document()->m_tool, ToolPicturePlacement);
    CString name;
    EXPECT_NE(Frame().GetPickedImage(&name), nullptr);
    EXPECT_EQ(name.Std(), (pictures / "B.BMP").string());

    // Closing it ends the placement and stores both directories.
    browser->CloseButton()->click();
    ProcessEvents();
    EXPECT_EQ(Frame().GetImageDlg(), nullptr);
    EXPECT_NE(Document()->m_tool, ToolPicturePlacement);
    EXPECT_EQ(Frame().GetPickedImage(nullptr), nullptr);
    const std::string profile = ProfileText();
    EXPECT_NE(profile.find("Images=" + pictures.string() + ", *.bmp"), std::string::npos);
    // The profile written at the start had no Sound entry, so this one comes from the browser's
    // closing.
    EXPECT_NE(profile.find("Sound="), std::string::npos);
}

TEST_F(MainFrameBrowserTest, AnEmptySettingShowsTheWorkingDirectory) {
    ASSERT_TRUE(Start(""));
    Trigger(ID_OPEN_IMAGE);
    ASSERT_NE(Frame().GetImageDlg(), nullptr);
    // No Images entry was stored here, so the directory falls back to the process's current one
    // and the pattern to *.bmp.
    EXPECT_EQ(Frame().GetImageDlg()->Model().PicturePair().directory, fs::current_path());
    EXPECT_EQ(Frame().GetImageDlg()->Model().PicturePair().pattern, "*.bmp");
}

TEST_F(MainFrameBrowserTest, TheKeyboardReachesTheBrowsersFileDialog) {
    ASSERT_TRUE(Start(""));
    Trigger(ID_OPEN_IMAGE);
    CImageDlg* browser = Frame().GetImageDlg();
    ASSERT_NE(browser, nullptr);
    browser->ImageButton()->click();
    CImageFileDialog* dialog = browser->GetFileDialog();
    ASSERT_NE(dialog, nullptr);
    QLineEdit* edit = dialog->FileNameEdit();
    ASSERT_NE(edit, nullptr);
    // Emptied first, so the text compared below can come from the routed character alone.
    edit->clear();
    Frame().RouteKeyboardChar(0x0102, 'x');
    EXPECT_EQ(edit->text(), QStringLiteral("x"));
}

TEST_F(MainFrameBrowserTest, MailHandsTheCopyToXdgEmailAndRemovesItOnClose) {
    // The mailer and the temporary directory are in place before Start, so the program finds both
    // in its environment from its first step.
    const fs::path args = RecordingMailer(0);
    const fs::path tmp = BlankTemp();
    ASSERT_TRUE(Start(""));
    CVornDoc* document = Document();
    ASSERT_NE(document, nullptr);
    Trigger(ID_MAIL);
    ASSERT_TRUE(RunUntil([&] { return fs::exists(args); }));
    const std::vector<std::string> lines = Lines(args);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "--attach");
    const fs::path copy = lines[1];
    EXPECT_EQ(copy.parent_path(), tmp);
    EXPECT_EQ(Frame().GetMailCopies(), std::vector<std::string>{copy.string()});
    // The condition is never met, so this waits out the whole time limit and gives a late failure
    // box the chance to appear.
    RunUntil([] { return false; }); // the status arrives; a success shows nothing
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_TRUE(fs::exists(copy));

    // The copy is the same document.
    CDocument* opened = app->OpenDocumentFile(copy.c_str());
    auto* reopened = dynamic_cast<CVornDoc*>(opened);
    ASSERT_NE(reopened, nullptr);
    // Comparing dumps of both object trees shows that the attachment is a complete, readable
    // document and not just a file of the right name.
    EXPECT_EQ(DumpObjectTree(reopened->GetRootList()), DumpObjectTree(document->GetRootList()));
    Close();
    EXPECT_FALSE(fs::exists(copy));
}

TEST_F(MainFrameBrowserTest, AFailedMailKeepsTheCopyAndNamesIt) {
    // Two ways to fail: the mailer cannot be started at all, or it starts and exits with a status
    // other than zero. Both must end in the same message and leave the copy in place.
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "xdg-email missing" : "xdg-email exits with 3");
        const fs::path tmp = BlankTemp();
        const fs::path args = RecordingMailer(3);
        // Replaces PATH as a whole instead of putting a directory in front, so an xdg-email
        // installed on the machine is not found either.
        if (missing)
            setenv("PATH", (dir / "nowhere").c_str(), 1);
        ASSERT_TRUE(Start(""));
        Trigger(ID_MAIL);
        ASSERT_TRUE(RunUntil([&] { return !boxes->Boxes().empty(); }));
        const std::string text = boxes->Boxes()[0].text;
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(tmp))
            copies.push_back(entry.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_NE(text.find(copies[0].string()), std::string::npos) << text;
        // The copy is off the frame's list, which is why Close leaves it on disk below.
        EXPECT_TRUE(Frame().GetMailCopies().empty());
        Close();
        EXPECT_TRUE(fs::exists(copies[0])); // kept for the user
        // Both rounds share one temporary directory; a copy left from the first would make the
        // second count two.
        fs::remove(copies[0]);
        fs::remove(args);
    }
}

} // namespace
