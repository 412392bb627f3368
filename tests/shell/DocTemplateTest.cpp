/*
 * Drives the document template through the application object and the real window messages,
 * following documents from creation or opening to saving and closing. The test document writes its
 * operations to a shared log, so the tests can check which ones ran as well as the resulting
 * document, window and recent file counts. The message box answers are queued before the message
 * that asks for them.
 */
#include "ShellTestSupport.h"
#include "platform/MessageBox.h"

#include <QMdiArea>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using CDocTemplateTest = ShellFixture;

TEST_F(CDocTemplateTest, NewMakesTheDocumentItsFrameAndViewAndRunsTheNewOperation) {
    CDocument* document = app->OpenDocumentFile(nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(app->Template().GetDocumentCount(), 1);
    EXPECT_EQ(app->MainFrame()->GetActiveDocument(), document);
    EXPECT_EQ(document->GetTitle(), CString("Untitled"));
    EXPECT_EQ(SubWindowCount(), 1);
    EXPECT_TRUE(Logged("OnNewDocument"));
    EXPECT_TRUE(Logged("activate view"));
}

// The open operation is reached and then fails, so the half-made document is destroyed directly:
// the log shows its destruction but no close operation. The failed path must not enter the recent
// files either.
TEST_F(CDocTemplateTest, AFailedOpenDestroysWhatItMadeWithoutTheCloseOperation) {
    TestDocument::s_failOpen = true;
    EXPECT_EQ(app->OpenDocumentFile("/d/broken.qvx"), nullptr);
    EXPECT_EQ(app->Template().GetDocumentCount(), 0);
    EXPECT_EQ(SubWindowCount(), 0);
    EXPECT_TRUE(Logged("OnOpenDocument /d/broken.qvx"));
    EXPECT_TRUE(Logged("document destroyed"));
    EXPECT_FALSE(Logged("OnCloseDocument"));
    EXPECT_EQ(app->GetRecentFileList().GetCount(), 0);
}

TEST_F(CDocTemplateTest, AnAdoptedDocumentGetsItsFrameAndPathWithoutBeingReadAgain) {
    // Made outside the template, which becomes its owner on adoption. The path is set and listed
    // as recent although the log shows no open operation.
    auto* document = new TestDocument;
    ASSERT_EQ(app->Template().AdoptDocument(document, "/d/read.qvx"), document);
    EXPECT_EQ(app->Template().GetDocumentCount(), 1);
    EXPECT_EQ(SubWindowCount(), 1);
    EXPECT_EQ(document->GetPathName(), CString("/d/read.qvx"));
    EXPECT_EQ(document->GetOwner(), &app->Template());
    EXPECT_FALSE(Logged("OnOpenDocument /d/read.qvx"));
    ASSERT_EQ(app->GetRecentFileList().GetCount(), 1);
}

TEST_F(CDocTemplateTest, AnOpenedFileNamesItsDocumentAndGoesToTheRecentFiles) {
    CDocument* document = app->OpenDocumentFile("/d/notes.qvx");
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetPathName(), CString("/d/notes.qvx"));
    EXPECT_EQ(document->GetTitle(), CString("notes.qvx"));
    ASSERT_EQ(app->GetRecentFileList().GetCount(), 1);
    EXPECT_EQ(app->GetRecentFileList()[0], CString("/d/notes.qvx"));
}

TEST_F(CDocTemplateTest, ClosingAModifiedDocumentAsksYesNoOrCancel) {
    struct Case {
        int answer;
        const char* saveAsName;
        bool closed;
        bool saved;
    };
    // The documents here are untitled, so Yes also needs a name: with one the document is saved
    // and closed, and with an empty one the close is abandoned, just as with Cancel.
    const Case cases[] = {
        {IDCANCEL, "", false, false},
        {IDNO, "", true, false},
        {IDYES, "/d/saved.qvx", true, true},
        {IDYES, "", false, false}, // the name prompt was cancelled
    };
    for (const Case& c : cases) {
        // Entries left from the previous case would otherwise satisfy the checks for destruction
        // and saving.
        TestLog().clear();
        CDocument* document = app->OpenDocumentFile(nullptr);
        ASSERT_NE(document, nullptr);
        document->SetModifiedFlag();
        app->saveAsName = c.saveAsName;
        // SendMessage returns only after the close has been handled, so the answer has to be
        // waiting before it is sent.
        boxes->QueueAnswer(c.answer);
        auto* frame = app->MainFrame()->MDIGetActive();
        ASSERT_NE(frame, nullptr);
        SendMessage(frame->GetSafeHwnd(), WM_CLOSE);
        EXPECT_EQ(Logged("document destroyed"), c.closed) << c.answer;
        EXPECT_EQ(Logged("OnSaveDocument /d/saved.qvx"), c.saved) << c.answer;
        EXPECT_EQ(boxes->Boxes().back().type, MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancelled cases leave the document open. Clearing its modified flag lets the second
        // close go through without a question, so the next case starts with no documents. In the
        // closed cases the pointer is already dead and must not be used.
        if (!c.closed) {
            document->SetModifiedFlag(FALSE);
            SendMessage(frame->GetSafeHwnd(), WM_CLOSE);
        }
        EXPECT_EQ(app->Template().GetDocumentCount(), 0);
    }
}

TEST_F(CDocTemplateTest, SaveWithAPathRunsTheSaveOperation) {
    CDocument* document = app->OpenDocumentFile("/d/a.qvx");
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag();
    // The command goes to the main window, not to the document, so this also covers its routing to
    // the active document.
    SendMessage(app->m_pMainWnd->GetSafeHwnd(), WM_COMMAND, ID_FILE_SAVE);
    EXPECT_TRUE(Logged("OnSaveDocument /d/a.qvx"));
    EXPECT_FALSE(document->IsModified());
}

TEST_F(CDocTemplateTest, CloseAllClosesEachDocumentOnce) {
    app->OpenDocumentFile(nullptr);
    app->OpenDocumentFile("/d/b.qvx");
    app->CloseAllDocuments();
    // Exact counts, one for each of the two documents, catch a repeated close as well as a missed
    // one.
    EXPECT_EQ(std::count(TestLog().begin(), TestLog().end(), "OnCloseDocument"), 2);
    EXPECT_EQ(std::count(TestLog().begin(), TestLog().end(), "document destroyed"), 2);
    EXPECT_EQ(SubWindowCount(), 0);
}

} // namespace
