// The find and replace dialogs on the program's real document frame, used with the mouse and
// keys: a document file with words, a word typed and found, Replace All, Cancel, and the
// replaced text saved and read back.
#include "shell/FindReplaceDlg.h"

#include "document/VornDoc.h"
#include "model/Logos.h"
#include "shell/FindReplaceBar.h"
#include "shell/VornView.h"
#include "tests/shell/VornAppFixture.h"
#include "tests/support/TestData.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

namespace {

class FindReplaceDlgTest : public VornAppFixture {
protected:
    CVornDoc* OpenWords() {
        if (!Start(""))
            return nullptr;
        return dynamic_cast<CVornDoc*>(
            app->OpenDocumentFile(TestDataPath("find-words.qvx").string().c_str()));
    }
    CFindReplaceDlg* Dialog() { return dynamic_cast<CFindReplaceDlg*>(*app->GetFindDialogRef()); }
    // The document's text, blocks apart by "/".
    static std::string Text(CVornDoc& document) {
        std::string text;
        for (CObject* block : document.GetRootList()) {
            CString line;
            CRectObList::AsList(block)->AppendText(line, 1, 0); // ends with a line break
            text += (text.empty() ? "" : "/") + line.Left(line.GetLength() - 1).Std();
        }
        return text;
    }
    static std::string Selection(CVornDoc& document) {
        CString text;
        document.m_selection.AppendText(text, 1, 0);
        return text.Std();
    }
};

TEST_F(FindReplaceDlgTest, ATypedWordIsFoundAndCancelClosesTheDialog) {
    CVornDoc* document = OpenWords();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(Text(*document), "the quick brown fox/a fox and another fox/jumps over the lazy dog");
    document->GetCaret().Reset();
    document->ShowFindDialog();
    CFindReplaceDlg* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ReplaceField(), nullptr);
    EXPECT_FALSE(dialog->Button(IDFINDNEXT)->isEnabled());

    QTest::keyClicks(dialog->FindField(), "LAZY");
    QTest::mouseClick(dialog->Button(IDFINDNEXT), Qt::LeftButton);
    EXPECT_EQ(Selection(*document), "lazy");
    EXPECT_STREQ(app->GetFindTextRef()->c_str(), "LAZY");
    // The find bar stands for the dialog after the first find.
    EXPECT_NE(dynamic_cast<FindReplaceBar*>(*app->GetFindBarRef()), nullptr);
    EXPECT_FALSE(dialog->isVisible());
    dialog->ShowAndActivate();

    // Match case: LAZY is not in the document, and the selection stays.
    QTest::mouseClick(dialog->MatchCaseBox(), Qt::LeftButton);
    QTest::mouseClick(dialog->Button(IDFINDNEXT), Qt::LeftButton);
    EXPECT_EQ(Selection(*document), "lazy");

    // Cancel closes the dialog and the bar that stood for it.
    QTest::mouseClick(dialog->Button(IDCANCELFIND), Qt::LeftButton);
    EXPECT_EQ(*app->GetFindDialogRef(), nullptr);
    EXPECT_EQ(*app->GetFindBarRef(), nullptr);
    EXPECT_FALSE(dialog->isVisible());
    ProcessEvents();
    // The next Find makes a new dialog, seeded from the selection and the last flags.
    document->ShowFindDialog();
    CFindReplaceDlg* again = Dialog();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->FindField()->text(), QStringLiteral("lazy"));
    EXPECT_TRUE(again->MatchCaseBox()->isChecked());
    Close();
}

TEST_F(FindReplaceDlgTest, ReplaceAllReplacesBelowTheCaretAndTheFileKeepsIt) {
    CVornDoc* document = OpenWords();
    ASSERT_NE(document, nullptr);
    // The caret at the start of the second line: the fox above it is not replaced. (Selecting
    // the first fox would not do here: the file's lines were laid out with other fonts, so
    // that "fox" stands closer to "brown" than a piece of a split word, and clearing that
    // selection would join the two.)
    auto* second =
        CRectObList::AsList(document->GetRootList().GetAt(document->GetRootList().FindIndex(1)));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(document->GetCaret().MoveToWord(CRectObList::AsList(second->GetHead())));
    ASSERT_TRUE(document->FindText("fox", TRUE, FALSE, TRUE)); // the second fox
    document->ShowReplaceDialog();
    CFindReplaceDlg* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->FindField()->text(), QStringLiteral("fox"));
    dialog->ReplaceField()->clear();
    QTest::keyClicks(dialog->ReplaceField(), "cat");
    QTest::mouseClick(dialog->Button(IDREPLACEALL), Qt::LeftButton);
    EXPECT_EQ(Text(*document), "the quick brown fox/a cat and another cat/jumps over the lazy dog");
    // Replace All that replaced closes the dialog.
    EXPECT_EQ(*app->GetFindDialogRef(), nullptr);
    ProcessEvents();

    const std::string path = dir.File("replaced.qvx");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    const std::string copy = dir.File("copy.qvx"); // not the open document's own file
    std::filesystem::copy_file(path, copy);
    auto* reopened = dynamic_cast<CVornDoc*>(app->OpenDocumentFile(copy.c_str()));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, document);
    EXPECT_EQ(Text(*reopened), "the quick brown fox/a cat and another cat/jumps over the lazy dog");
    Close();
}

TEST_F(FindReplaceDlgTest, FindReplaceBarSendsEachCommandOnceAndDoneClosesTheDialog) {
    CVornDoc* document = OpenWords();
    ASSERT_NE(document, nullptr);
    document->GetCaret().Reset();
    document->ShowReplaceDialog();
    CFindReplaceDlg* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    dialog->FindField()->setText("fox");
    dialog->ReplaceField()->setText("cat");
    QTest::mouseClick(dialog->Button(IDFINDNEXT), Qt::LeftButton);
    auto* bar = dynamic_cast<FindReplaceBar*>(*app->GetFindBarRef());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->windowTitle(), "Replace");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Selection(*document), "fox");

    QTest::mouseClick(bar->Button(IDREPLACE), Qt::LeftButton);
    EXPECT_EQ(Text(*document), "the quick brown cat/a fox and another fox/jumps over the lazy dog");
    QTest::mouseClick(bar->Button(IDFINDNEXT), Qt::LeftButton);
    EXPECT_EQ(Text(*document), "the quick brown cat/a fox and another fox/jumps over the lazy dog");

    QTest::mouseClick(bar->Button(IDCANCELFIND), Qt::LeftButton);
    EXPECT_EQ(*app->GetFindBarRef(), nullptr);
    EXPECT_EQ(*app->GetFindDialogRef(), nullptr);
    ProcessEvents(); // both windows go from the loop
    Close();
}

} // namespace
