#include "platform/Document.h"

#include "platform/MessageBox.h"
#include "platform/RecordingView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Owner final : public CDocumentOwner {
public:
    void RemoveDocument(CDocument* document) override {
        // The stored pointer dangles after the delete below, so tests may compare it but never
        // dereference it.
        removed.push_back(document);
        delete document;
    }
    BOOL PromptSaveAsName(CDocument&, CString& path) override {
        ++prompts;
        path = promptAnswer;
        // An empty promptAnswer plays a user who cancels the name prompt.
        return promptAnswer.IsEmpty() ? FALSE : TRUE;
    }
    void AddToRecentFiles(const CString& path) override { recent.push_back(path.Std()); }

    std::vector<CDocument*> removed;
    std::vector<std::string> recent;
    CString promptAnswer;
    int prompts = 0;
};

class TestDocument final : public CDocument {
public:
    explicit TestDocument(std::vector<std::string>& log) : m_log(log) {}
    // The destructor still writes to the log, so the log must outlive the document.
    ~TestDocument() override { m_log.push_back("destroyed"); }
    void DeleteContents() override { m_log.push_back("delete contents"); }
    BOOL OnSaveDocument(const char* path) override {
        // Logged before the outcome is decided, so a failed save shows up in the log as well.
        m_log.push_back(std::string("save ") + path);
        if (!saveSucceeds)
            return FALSE;
        return CDocument::OnSaveDocument(path);
    }
    bool saveSucceeds = true;

private:
    std::vector<std::string>& m_log;
};

class CDocumentTest : public ::testing::Test {
protected:
    // The caller gets a bare pointer and must bring about a close, either directly or by
    // destroying the last view; Owner then deletes the document.
    TestDocument* MakeDocument() {
        auto* document = new TestDocument(log);
        document->SetOwner(&owner);
        return document;
    }
    std::vector<std::string> log;
    Owner owner;
};

TEST_F(CDocumentTest, UpdateAllViewsReachesEveryViewButTheSender) {
    TestDocument* document = MakeDocument();
    CRecordingView first(document), second(document), third(document);
    // The hint object is only compared by address, so any CObject will do.
    CObject* object = &first;
    document->UpdateAllViews(&second, 9, object);
    EXPECT_EQ(first.updates, (std::vector<CRecordingView::Update>{{&second, 9, object}}));
    EXPECT_TRUE(second.updates.empty());
    EXPECT_EQ(third.updates.size(), 1u);
    document->UpdateAllViews(nullptr);
    EXPECT_EQ(second.updates, (std::vector<CRecordingView::Update>{{nullptr, 0, nullptr}}));
    EXPECT_EQ(document->GetViewCount(), 3);
    document->OnCloseDocument();
}

TEST_F(CDocumentTest, CloseDestroysEachFrameOnceAndEndsInTheOwnersHands) {
    TestDocument* document = MakeDocument();
    CRecordingView first(document), second(document);
    document->OnCloseDocument();
    EXPECT_EQ(first.frameCloses, 1);
    EXPECT_EQ(second.frameCloses, 1);
    // The views outlive the document here, so closing has to clear their pointer before their own
    // destructors run.
    EXPECT_EQ(first.GetDocument(), nullptr);
    EXPECT_EQ(owner.removed, (std::vector<CDocument*>{document}));
    EXPECT_EQ(log, (std::vector<std::string>{"delete contents", "destroyed"}));
}

TEST_F(CDocumentTest, RemovingTheLastViewClosesTheDocument) {
    TestDocument* document = MakeDocument();
    {
        CRecordingView only(document);
        CRecordingView moved(document);
        // Detaching this view leaves one attached, so the document stays open. At the end of the
        // scope the detached view goes first, then the remaining one, whose destruction triggers
        // the close.
        moved.SetDocument(nullptr);
        EXPECT_TRUE(owner.removed.empty());
    }
    EXPECT_EQ(owner.removed.size(), 1u);
    EXPECT_EQ(log.back(), "destroyed");
}

TEST_F(CDocumentTest, SaveModifiedAsksAndCancelStopsTheClose) {
    struct Case {
        const char* path;
        int answer;
        bool saveSucceeds;
        const char* promptAnswer;
        BOOL result;
        std::vector<std::string> saves;
    };
    const Case cases[] = {
        {"/d/a.qvx", IDYES, true, "", TRUE, {"save /d/a.qvx"}},
        {"/d/a.qvx", IDYES, false, "", FALSE, {"save /d/a.qvx"}}, // a failed save stops it
        {"/d/a.qvx", IDNO, true, "", TRUE, {}},
        {"/d/a.qvx", IDCANCEL, true, "", FALSE, {}},
        {"", IDYES, true, "/d/new.qvx", TRUE, {"save /d/new.qvx"}}, // untitled: asks a name
        {"", IDYES, true, "", FALSE, {}},                           // ... and the user cancels
    };
    for (const Case& c : cases) {
        TestDocument document(log);
        // The document lives on the stack, so it must not be deleted by a close.
        document.m_bAutoDelete = FALSE;
        document.SetOwner(&owner);
        if (*c.path)
            document.SetPathName(c.path, false);
        document.SetModifiedFlag();
        document.saveSucceeds = c.saveSucceeds;
        owner.promptAnswer = c.promptAnswer;
        CRecordingMessageBox boxes;
        boxes.QueueAnswer(c.answer);
        // Drops the "destroyed" entry that the previous round's document left behind.
        log.clear();
        EXPECT_EQ(document.SaveModified(), c.result) << c.path << " " << c.answer;
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(log, c.saves);
        // Only a successful save clears the flag. With IDNO the result is TRUE, yet the document
        // stays modified because nothing was written.
        EXPECT_EQ(document.IsModified(), !(c.result && c.answer == IDYES) ? TRUE : FALSE);
    }
}

TEST_F(CDocumentTest, AnUnmodifiedDocumentClosesWithoutAQuestion) {
    TestDocument document(log);
    document.m_bAutoDelete = FALSE;
    CRecordingMessageBox boxes;
    EXPECT_TRUE(document.SaveModified());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(CDocumentTest, ThePathNamesTheTitleAndGoesToTheRecentFiles) {
    TestDocument document(log);
    document.m_bAutoDelete = FALSE;
    document.SetOwner(&owner);
    document.SetPathName("/home/u/notes.qvx");
    EXPECT_EQ(document.GetTitle(), CString("notes.qvx"));
    EXPECT_TRUE(document.DoSave("/home/u/other.qvx"));
    EXPECT_EQ(document.GetPathName(), CString("/home/u/other.qvx"));
    // Both routes report to the owner: SetPathName adds the first path and DoSave the second, in
    // that order.
    EXPECT_EQ(owner.recent, (std::vector<std::string>{"/home/u/notes.qvx", "/home/u/other.qvx"}));
}

TEST_F(CDocumentTest, ANewTitleReachesEveryViewsFrame) {
    TestDocument* document = MakeDocument();
    CRecordingView first(document), second(document);
    document->SetTitle("export");
    document->SetPathName("/home/u/notes.qvx");
    // One update comes from SetTitle and one from SetPathName, which derives a title from the
    // path.
    EXPECT_EQ(first.titleUpdates, 2);
    EXPECT_EQ(second.titleUpdates, 2);
    document->OnCloseDocument();
}

} // namespace
