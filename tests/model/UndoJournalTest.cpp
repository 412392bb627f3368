/*
 * Exercises the journal's list wrappers from outside: the tests link stack objects into lists,
 * then look at marks, order, assertion counts and destructions. The fixture holds two lists that
 * differ only in SetJournaled, and that flag decides whether an insertion marks and a removal
 * checks. A plain AddTail on the journaled list is how the tests get an unmarked object into it.
 * The lists hold bare pointers to locals, so a list that outlives its objects is emptied before
 * they go.
 */
#include "model/UndoJournal.h"

#include "FakeDocument.h"
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "platform/Diagnostics.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Counts its destructions, so that a test sees whether anything deleted it.
class CCountedList final : public CRectObList {
public:
    explicit CCountedList(int& destroyed) : m_destroyed(destroyed) {}
    ~CCountedList() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

std::vector<CObject*> Contents(const CObList& list) {
    return {list.begin(), list.end()};
}

class UndoJournalTest : public ::testing::Test {
protected:
    UndoJournalTest() { document.SetJournaled(1); }

    CRectObList document;  // a list of the document tree
    CRectObList selection; // a reference list outside it
};

TEST_F(UndoJournalTest, AddingMarksTheWholeSubtreeOnlyInAJournaledList) {
    for (const bool journaledTarget : {true, false}) {
        CRectObList word;
        CStroke first, second;
        // The strokes go in by plain AddTail while word stands alone, so any mark they carry later
        // comes from JournalAddTail walking down from word.
        word.AddTail(&first);
        word.AddTail(&second);
        CRectObList& target = journaledTarget ? document : selection;
        JournalAddTail(&word, target);
        EXPECT_EQ(IsJournaled(&word), journaledTarget);
        EXPECT_EQ(IsJournaled(&first), journaledTarget);
        EXPECT_EQ(IsJournaled(&second), journaledTarget);
        target.RemoveAll();
    }
}

TEST_F(UndoJournalTest, EveryInsertingWrapperMarks) {
    CRectObList a, b, c, d, e;
    CRectObList others;
    others.AddTail(&d);
    others.AddTail(&e);
    const POSITION head = JournalAddHead(&a, document);
    JournalInsertAfter(head, &b, document);
    JournalAddTailList(others, document);
    // head still names the first node after the later insertions, so c replaces a in place: a,
    // then a b, then a b d e, then c b d e.
    JournalSetAt(head, &c, document);
    for (CRectObList* object : {&b, &c, &d, &e})
        EXPECT_TRUE(IsJournaled(object));
    EXPECT_EQ(Contents(document), (std::vector<CObject*>{&c, &b, &d, &e}));
    EXPECT_EQ(Contents(others), (std::vector<CObject*>{&d, &e}));
    document.RemoveAll();
}

TEST_F(UndoJournalTest, AddHeadListKeepsTheOtherListsOrder) {
    CRectObList a, b, c, x;
    CRectObList abc;
    for (CRectObList* object : {&a, &b, &c})
        abc.AddTail(object);
    JournalAddTail(&x, selection);
    // Adding the members one by one at the head would give c, b, a, x instead.
    JournalAddHeadList(abc, selection);
    EXPECT_EQ(Contents(selection), (std::vector<CObject*>{&a, &b, &c, &x}));
    selection.RemoveAll();
}

TEST_F(UndoJournalTest, TakingOutAnUnjournaledObjectFailsOnceAndStillRemoves) {
    struct Case {
        const char* name;
        void (*takeOut)(CRectObList&, POSITION);
    };
    const Case cases[] = {
        {"RemoveHead", [](CRectObList& l, POSITION) { JournalRemoveHead(l); }},
        {"RemoveTail", [](CRectObList& l, POSITION) { JournalRemoveTail(l); }},
        {"RemoveAt", [](CRectObList& l, POSITION p) { JournalRemoveAt(p, l); }},
        {"SetAt",
         [](CRectObList& l, POSITION p) {
             static CRectObList replacement;
             JournalSetAt(p, &replacement, l);
             // SetAt leaves one object in the list, so it is emptied here to meet the IsEmpty
             // check that all cases share.
             l.RemoveAll();
         }},
    };
    for (const Case& c : cases) {
        CRectObList stray; // put in without the journal
        // With a single object in the list, head, tail and position all mean stray, so one set of
        // checks fits every case.
        const POSITION position = document.AddTail(&stray);
        CDiagnosticCapture capture;
        c.takeOut(document, position);
        EXPECT_EQ(capture.AssertionCount(), 1u) << c.name;
        EXPECT_TRUE(document.IsEmpty()) << c.name;
        if (capture.AssertionCount()) {
            EXPECT_EQ(capture.Assertions()[0].file, "UndoJournal.cpp");
        }
    }
}

TEST_F(UndoJournalTest, RemoveAtChecksTheFollowingObjectToo) {
    CRectObList journaled, stray;
    const POSITION first = JournalAddTail(&journaled, document);
    document.AddTail(&stray);
    {
        CDiagnosticCapture capture;
        // The object taken out is marked, so the one assertion can come only from its unmarked
        // neighbour.
        JournalRemoveAt(first, document);
        EXPECT_EQ(capture.AssertionCount(), 1u);
    }
    EXPECT_EQ(Contents(document), std::vector<CObject*>{&stray});
    document.RemoveAll();

    // Outside the document nothing is checked.
    selection.AddTail(&stray);
    JournalRemoveAll(selection);
    EXPECT_TRUE(selection.IsEmpty());
}

TEST_F(UndoJournalTest, NoWrapperDeletes) {
    int destroyed = 0;
    {
        CCountedList a(destroyed), b(destroyed), c(destroyed);
        JournalAddTail(&a, document);
        JournalAddTail(&b, document);
        JournalAddTail(&c, document);
        EXPECT_EQ(JournalRemoveHead(document), &a);
        EXPECT_EQ(JournalRemoveTail(document), &c);
        JournalRemoveAll(document);
        EXPECT_TRUE(document.IsEmpty());
        EXPECT_EQ(destroyed, 0);
    }
    // Each object dies once, at the end of the block; a delete inside a wrapper would have raised
    // the count before that.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(UndoJournalTest, MarksOfOtherKindsOfObject) {
    CDiagnosticCapture capture;
    EXPECT_TRUE(IsJournaled(nullptr));
    CObList plain;
    EXPECT_FALSE(IsJournaled(&plain));
    MarkJournaled(&plain);
    // The capture spans the whole test, so a count of one also shows that neither IsJournaled call
    // asserts, with null or with a plain CObList.
    EXPECT_EQ(capture.AssertionCount(), 1u);
}

TEST(UndoJournalStateTest, NeverHasAStepToUndo) {
    CFakeDocument document;
    UndoJournal& journal = document.m_journal;
    EXPECT_FALSE(journal.CanUndo());
    int member = 0;
    journal.Record(&member, sizeof member);
    journal.EndStep();
    EXPECT_FALSE(journal.CanUndo());
    journal.Undo();
    journal.Clear();
    EXPECT_FALSE(journal.CanUndo());
}

} // namespace
