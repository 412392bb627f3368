// The Open dialog with its preview and the Save As prompt, on the real program offscreen, with
// small documents made by the test; and the dialogs the application installs at start-up.
#include "shell/PreviewOpenDialog.h"

#include "document/VornDoc.h"
#include "model/Diagram.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "shell/PageSettingDialog.h"
#include "shell/PrintLoop.h"
#include "shell/QtDocDialogs.h"
#include "tests/shell/VornAppFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The frame takes the message number as a plain value, so the test names it here and passes it on
// without including a platform header for it.
constexpr UINT kCharMessage = 0x0102; // WM_CHAR

// The three helpers divide the work: SaveDocument leaves a finished file on disk, RunOpen drives
// the dialog through its real modal loop, and Documents gives a snapshot to compare before and
// after.
class PreviewOpenDialogTest : public VornAppFixture {
protected:
    // A saved document whose content ends at bottom (thousandths of an inch; a page is 11000).
    std::string SaveDocument(const char* name, std::int32_t bottom) {
        // A null path asks for a new, empty document. If none comes back the helper returns an
        // empty string, which a caller can test for.
        auto* document = dynamic_cast<CVornDoc*>(app->OpenDocumentFile(nullptr));
        if (!document)
            return {};
        document->MakeCurrent();
        auto* drawing = new CDiagram;
        auto* shape = new CRectangle;
        // The shape ends 500 above the bottom of the content. With bottom 22000 it runs from 20000
        // to 21500 and with 16500 from 14500 to 16000, so both times it lies on the second page;
        // with 5000 it stays on the first.
        shape->GetBoundsRect() = LRect(1000, bottom - 2000, 4000, bottom - 500);
        shape->SetFrameRect(shape->GetBoundsRect());
        JournalAddTail(shape, *drawing);
        // The bounds are worked out after the shape has joined the drawing, and the frame is then
        // taken from them; in the other order the frame would not take in the shape.
        drawing->RecalcBounds();
        drawing->SetFrameRect(drawing->GetBoundsRect());
        JournalAddTail(drawing, document->GetRootList());
        // The frame of the root list reaches down to bottom itself, 500 further than the shape
        // does.
        document->GetRootList().SetFrameRect(LRect(0, 0, 8500, bottom));
        const std::string path = dir.File(name);
        document->OnSaveDocument(path.c_str());
        // Whatever the steps above did to the flag, the document is closed as an unmodified one.
        document->SetModifiedFlag(FALSE);
        // The pointer is not used after the close. The caller gets only the path, so whatever it
        // shows later has to be read from the file.
        document->OnCloseDocument();
        return path;
    }
    // Runs File Open; during its modal loop, during(dialog) and then OK or Cancel.
    void RunOpen(const std::function<void(PreviewOpenDialog&)>& during, bool ok) {
        bool ran = false;
        // OnFileOpen does not return before the dialog ends, so the work is queued first. The zero
        // timer fires once the dialog's own event loop runs.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<PreviewOpenDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ran = true;
            during(*dialog);
            // accept is called through QDialog, where it is public. It is virtual, so the override
            // of the dialog's own class still runs.
            if (ok)
                static_cast<QDialog*>(dialog)->accept();
            else
                dialog->reject();
        });
        app->OnFileOpen();
        // Without this check a test whose dialog never came up would pass with none of its
        // expectations tried.
        EXPECT_TRUE(ran);
    }
    // The pointers come in list order, so comparing two results checks the order as well as the
    // members. GetNext hands out the element and moves the position on, to null after the last.
    std::vector<CVornDoc*> Documents() const {
        std::vector<CVornDoc*> documents;
        for (POSITION at = app->GetDocumentList().GetHeadPosition(); at;)
            documents.push_back(static_cast<CVornDoc*>(app->GetDocumentList().GetNext(at)));
        return documents;
    }
};

TEST_F(PreviewOpenDialogTest, PagesOfATwoPageAndOfAOneAndAHalfPageDocument) {
    ASSERT_TRUE(Start());
    // Both rows expect two pages: 22000 is exactly twice 11000 and must not add a third, while
    // 16500 is one and a half and must be rounded up.
    const struct {
        const char* name;
        std::int32_t bottom;
    } rows[] = {{"two.qvx", 22000}, {"half.qvx", 16500}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = SaveDocument(row.name, row.bottom);
        ASSERT_FALSE(path.empty());
        // The dialog is shown but not run, so there is no modal loop here, and the test calls the
        // selection handler itself.
        PreviewOpenDialog dialog(nullptr, 0);
        dialog.show();
        dialog.OnSelectionChange(QString::fromStdString(path));
        ASSERT_EQ(dialog.GetPreviewedPath(), path);
        EXPECT_EQ(dialog.PageLine(), "1 of 2 page(s)");
        EXPECT_TRUE(dialog.NextButton()->isEnabled());
        EXPECT_FALSE(dialog.PrevButton()->isEnabled());
        dialog.OnNext();
        EXPECT_EQ(dialog.PageLine(), "2 of 2 page(s)");
        EXPECT_FALSE(dialog.NextButton()->isEnabled());
        EXPECT_TRUE(dialog.PrevButton()->isEnabled());
        // The second page shows the rectangle: black pixels in the preview window.
        const QImage image = dialog.GetPreviewWindow()->Render();
        // Columns left of BindingWidth are left out, so nothing drawn in that strip can pass for
        // the rectangle. The outer loop ends after the first row with an opaque black pixel.
        bool black = false;
        for (int y = 0; y < image.height() && !black; ++y)
            for (int x = dialog.GetPreviewWindow()->BindingWidth(); x < image.width(); ++x)
                black = black || image.pixel(x, y) == 0xFF000000u;
        EXPECT_TRUE(black);
        dialog.OnPrev();
        EXPECT_EQ(dialog.PageLine(), "1 of 2 page(s)");
    }
    Close();
}

TEST_F(PreviewOpenDialogTest, TheModificationDateMonthFirstAndNoBirthTimeWithoutOne) {
    ASSERT_TRUE(Start());
    const std::string path = SaveDocument("dated.qvx", 5000);
    std::tm march{};
    // tm_year counts from 1900 and tm_mon from 0, so 96 and 2 mean March 1996. Day 5 and month 3
    // differ, which makes a swapped order show in the text.
    march.tm_year = 96;
    march.tm_mon = 2;
    march.tm_mday = 5;
    // Noon is far from both ends of the day, and -1 below leaves it to mktime to find out whether
    // summer time applies.
    march.tm_hour = 12;
    march.tm_isdst = -1;
    const utimbuf times{std::mktime(&march), std::mktime(&march)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
    PreviewOpenDialog dialog(nullptr, 0);
    dialog.OnSelectionChange(QString::fromStdString(path));
    EXPECT_EQ(dialog.GetModificationText(), "Last modified : 03/05/1996.");
    std::string created;
    std::string modified;
    PreviewOpenDialog::FileDateTexts("/proc/version", created, modified); // no birth times
    EXPECT_EQ(created, "");
    Close();
}

TEST_F(PreviewOpenDialogTest, FilesThatAreNoDocumentsShowNoPreviewAndChangeNothing) {
    ASSERT_TRUE(Start());
    auto* mine = dynamic_cast<CVornDoc*>(app->OpenDocumentFile(nullptr));
    ASSERT_NE(mine, nullptr);
    mine->MakeCurrent();
    const std::string good = SaveDocument("good.qvx", 5000);
    // SaveDocument made its own document current and then closed it, so mine has to be made
    // current again before the loop compares CurrentDocument with it.
    mine->MakeCurrent();
    const std::string text = dir.File("notes.txt");
    std::ofstream(text) << "not a document\n";
    const std::string cut = dir.File("cut.qvx");
    std::filesystem::copy_file(good, cut);
    // The first half of a good file has the right name and a proper beginning, so the reader only
    // finds out part of the way through that it is no whole document.
    std::filesystem::resize_file(cut, std::filesystem::file_size(good) / 2);
    // A plain open of a pipe for reading waits until somebody writes to it. Nobody does here, so a
    // dialog that tried it would hang the test.
    const std::string fifo = dir.File("pipe.qvx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<CVornDoc*> before = Documents();
    PreviewOpenDialog dialog(nullptr, static_cast<int>(before.size()));
    // One dialog takes all the paths in turn, so each refusal must also leave it fit for the next
    // selection.
    for (const std::string& path :
         {text, cut, fifo, dir.Path().string(), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        dialog.OnSelectionChange(QString::fromStdString(path));
        EXPECT_EQ(dialog.GetPreviewedPath(), "");
        EXPECT_EQ(dialog.GetPageCount(), 0);
        EXPECT_FALSE(dialog.NextButton()->isEnabled());
        EXPECT_EQ(Documents(), before);
        EXPECT_EQ(CurrentDocument, mine);
    }
    Close();
}

TEST_F(PreviewOpenDialogTest, CancelLeavesTheListAndTheCurrentDocument) {
    ASSERT_TRUE(Start());
    const std::string path = SaveDocument("two.qvx", 22000);
    auto* mine = dynamic_cast<CVornDoc*>(app->OpenDocumentFile(nullptr));
    ASSERT_NE(mine, nullptr);
    mine->MakeCurrent();
    CVornDoc* joined = nullptr;
    RunOpen(
        [&](PreviewOpenDialog& dialog) {
            dialog.OnSelectionChange(QString::fromStdString(path));
            EXPECT_TRUE(app->IsFileOpenDialogRunning());
            // The previewed document is loaded at this point, yet it must not have become the
            // current one.
            EXPECT_EQ(CurrentDocument, mine);
            // A document joins while the dialog runs (as one made for a peer would).
            joined = dynamic_cast<CVornDoc*>(app->OpenDocumentFile(nullptr));
            mine->MakeCurrent();
            // A name that does not exist and then the real one again: the preview is dropped and
            // loaded anew before the dialog is cancelled.
            dialog.OnSelectionChange(QString::fromStdString(path + "x"));
            dialog.OnSelectionChange(QString::fromStdString(path));
        },
        false);
    ASSERT_NE(joined, nullptr);
    // The list holds the document from before the dialog and the one that joined during it, in
    // that order, and none of the previews.
    EXPECT_EQ(Documents(), (std::vector<CVornDoc*>{mine, joined}));
    EXPECT_EQ(CurrentDocument, mine);
    EXPECT_FALSE(app->IsFileOpenDialogRunning());
    Close();
}

TEST_F(PreviewOpenDialogTest, OkOpensThePreviewedDocumentOrTheTypedFile) {
    ASSERT_TRUE(Start());
    const std::string two = SaveDocument("two.qvx", 22000);
    const std::string other = SaveDocument("other.qvx", 5000);
    CVornDoc* previewed = nullptr;
    RunOpen(
        [&](PreviewOpenDialog& dialog) {
            // selectFile sets the name that OK will use, and the direct call of the handler loads
            // the preview without waiting for a signal.
            dialog.selectFile(QString::fromStdString(two));
            dialog.OnSelectionChange(QString::fromStdString(two));
            previewed = dialog.GetPreviewDocument();
            // An on-screen keyboard character reaches the file-name field.
            Frame().RouteKeyboardChar(kCharMessage, 'x');
            EXPECT_TRUE(dialog.FileNameField()->text().endsWith('x'));
            // The character typed above has spoilt the file name, so it is set again before OK.
            dialog.selectFile(QString::fromStdString(two));
        },
        true);
    ASSERT_NE(previewed, nullptr);
    ASSERT_EQ(Documents().size(), 1u);
    CVornDoc* opened = Documents().front();
    EXPECT_EQ(opened, previewed); // not read again
    EXPECT_EQ(opened->GetTitle().Std(), "two");
    EXPECT_EQ(opened->GetPathName().Std(), two);
    EXPECT_EQ(Frame().m_openFileDialog, nullptr);

    RunOpen(
        [&](PreviewOpenDialog& dialog) {
            dialog.OnSelectionChange(QString::fromStdString(two));
            ASSERT_NE(dialog.GetPreviewDocument(), nullptr);
            // The preview still holds the first file while the field names the other one. OK must
            // go by the field, so the list grows by one document, and that is not the preview.
            dialog.FileNameField()->setText(QString::fromStdString(other));
        },
        true);
    ASSERT_EQ(Documents().size(), 2u);
    EXPECT_EQ(Documents().back()->GetPathName().Std(), other);
    EXPECT_EQ(Documents().back()->GetTitle().Std(), "other");
    Close();
}

class PromptSaveAsNameTest : public VornAppFixture {};

TEST_F(PromptSaveAsNameTest, ThePointerIsSetWhileItRunsAndAPdfNameComesBackAsTyped) {
    ASSERT_TRUE(Start());
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ran = true;
        // The application and the frame each keep a pointer to the running dialog. Both must be
        // null again once the prompt returns.
        EXPECT_NE(app->m_saveAsDialog, nullptr);
        EXPECT_NE(Frame().m_saveAsDialog, nullptr);
        // The name typed below has no directory, so this is the one it is completed with.
        dialog->setDirectory(QString::fromStdString(dir.Path().string()));
        dialog->selectNameFilter("Portable Format (*.pdf)");
        // This is the object name of the line edit in Qt's own file dialog; a dialog of the
        // desktop would have no such child.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("notes.pdf");
        static_cast<QDialog*>(dialog)->accept();
    });
    CString path;
    EXPECT_TRUE(app->PromptSaveAsName(path));
    EXPECT_TRUE(ran);
    EXPECT_EQ(path.Std(), dir.File("notes.pdf"));
    EXPECT_EQ(app->m_saveAsDialog, nullptr);
    EXPECT_EQ(Frame().m_saveAsDialog, nullptr);
    Close();
}

} // namespace

namespace {

class CVornAppDialogsTest : public VornAppFixture {};

TEST_F(CVornAppDialogsTest, StartUpInstallsTheDialogsAndExitRemovesThem) {
    ASSERT_TRUE(Start());
    EXPECT_NE(dynamic_cast<CQtDocDialogs*>(&DocDialogs()), nullptr);
    EXPECT_NE(JobPrinter(), nullptr);
    // The page dialog through the document's seam: OK without edits gives the values back.
    PageDialogValues values;
    // Most of these lengths differ from each other, so a value that came back in the wrong field
    // would mostly show.
    const std::int32_t lengths[10] = {11000, 8500, 750, 750, 1000, 150, 375, 375, 500, 0};
    std::copy(std::begin(lengths), std::end(lengths), values.lengths);
    values.colourScheme = 3;
    QTimer::singleShot(0, [this] {
        if (auto* dialog = dynamic_cast<PageSettingDialog*>(QApplication::activeModalWidget())) {
            // On-screen keys go to this target while the page dialog runs, and after it ends the
            // pointer must be null, as checked below.
            EXPECT_EQ(Frame().m_modalKeyboardTarget, dialog);
            dialog->accept();
        }
    });
    EXPECT_EQ(DocDialogs().RunPageDialog(values), IDOK);
    EXPECT_TRUE(std::equal(std::begin(lengths), std::end(lengths), values.lengths));
    EXPECT_EQ(values.colourScheme, 3);
    EXPECT_EQ(Frame().m_modalKeyboardTarget, nullptr);
    // This test calls Finish where the others call Close, because the checks after it look at what
    // is left once the application has gone.
    Finish();
    EXPECT_EQ(dynamic_cast<CQtDocDialogs*>(&DocDialogs()), nullptr);
    EXPECT_EQ(JobPrinter(), nullptr);
}

} // namespace
