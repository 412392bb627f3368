/*
 * Checks how model objects are created, destroyed and recorded for undo, both with a current
 * document and without one. Small classes that count their destruction or throw while being built
 * are passed to the lifetime functions. Scoped helpers stand in for the document, the diagnostics
 * and the message box, so each must be in place before the call it observes.
 */
#include "model/ObjectLifetime.h"

#include "FakeDocument.h"
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// Shared by the tests, so each one that reads it sets it to 0 first; otherwise the result would
// depend on the order they run in.
int g_destroyed = 0;

class CCounted : public CObject {
    DECLARE_DYNCREATE(CCounted)

public:
    ~CCounted() override { ++g_destroyed; }
};
IMPLEMENT_DYNCREATE(CCounted, CObject)

// Classes whose construction throws.
class CHungry : public CObject {
    DECLARE_DYNCREATE(CHungry)

public:
    CHungry() { throw std::bad_alloc(); }
};
IMPLEMENT_DYNCREATE(CHungry, CObject)

class CFaulty : public CObject {
    DECLARE_DYNCREATE(CFaulty)

public:
    CFaulty() { throw std::runtime_error("faulty"); }
};
IMPLEMENT_DYNCREATE(CFaulty, CObject)

TEST(DeleteWithUndoTest, DestroysAtOnce) {
    CFakeDocument document;
    g_destroyed = 0;
    DeleteWithUndo(new CCounted);
    EXPECT_EQ(g_destroyed, 1);
    DeleteWithUndo(nullptr);
    EXPECT_EQ(g_destroyed, 1);
    DeleteWithUndo(new CStroke); // LeakSanitizer sees the rest
    DeleteWithUndo(new CRectObList);
}

TEST(DeleteWithUndoTest, WithoutACurrentDocumentFailsOnceAndStillDestroys) {
    CNoCurrentDocument none;
    CDiagnosticCapture capture;
    g_destroyed = 0;
    DeleteWithUndo(new CCounted);
    EXPECT_EQ(g_destroyed, 1);
    // The missing document costs one assertion, yet the object is still destroyed. The null
    // pointer below adds no second assertion, so the count stays at 1.
    EXPECT_EQ(capture.AssertionCount(), 1u);
    DeleteWithUndo(nullptr);
    EXPECT_EQ(capture.AssertionCount(), 1u);
}

TEST(RecordUndoTest, AcceptsTheJournalsSizes) {
    struct Case {
        std::size_t size;
        const char* trace;
    };
    const Case cases[] = {
        {2, ""}, {4, ""}, {8, ""}, {16, ""}, {6, "6 is undefined size\n"},
    };
    CFakeDocument document;
    // As long as the largest size in the table, so no case reaches past the array.
    const unsigned char member[16] = {};
    for (const Case& c : cases) {
        // A new capture for each size keeps one case's trace and assertions out of the next.
        CDiagnosticCapture capture;
        RecordUndo(member, c.size);
        EXPECT_EQ(capture.TraceText(), c.trace) << c.size;
        // The expected trace also decides the count: an empty one means no assertion, while size 6
        // gives its text and exactly one.
        EXPECT_EQ(capture.AssertionCount(), *c.trace ? 1u : 0u) << c.size;
    }
    CDiagnosticCapture capture;
    const LRect bounds;
    const LSize offset;
    const std::int16_t flag = 0;
    RecordUndo(bounds);
    RecordUndo(offset);
    RecordUndo(flag);
    EXPECT_EQ(capture.AssertionCount(), 0u);
}

TEST(RecordUndoTest, NeedsACurrentDocument) {
    CNoCurrentDocument none;
    CDiagnosticCapture capture;
    const std::int32_t member = 0;
    RecordUndo(member);
    EXPECT_EQ(capture.AssertionCount(), 1u);
}

TEST(SafeCreateObjectTest, CreatesByClass) {
    CRecordingMessageBox boxes;
    std::unique_ptr<CObject> list(SafeCreateObject(RUNTIME_CLASS(CRectObList)));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsKindOf(RUNTIME_CLASS(CRectObList)));
    std::unique_ptr<CObject> like(CreateObjectLike(list.get()));
    ASSERT_NE(like, nullptr);
    EXPECT_EQ(like->GetRuntimeClass(), RUNTIME_CLASS(CRectObList));
    std::unique_ptr<CObject> stroke(SafeCreateObject(RUNTIME_CLASS(CStroke)));
    ASSERT_NE(stroke, nullptr);
    // The schema MFC gives a class that supports dynamic creation but not serialization.
    EXPECT_EQ(stroke->GetRuntimeClass()->m_wSchema, 0xFFFF);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(SafeCreateObjectTest, OutOfMemoryIsReportedAndAnswersNull) {
    CRecordingMessageBox boxes;
    {
        // Ends with this block, so the later CHungry failure comes from its own constructor.
        ScopedCreateFailure failure;
        EXPECT_EQ(SafeCreateObject(RUNTIME_CLASS(CRectObList)), nullptr);
        CRectObList model;
        EXPECT_EQ(CreateObjectLike(&model), nullptr);
    }
    EXPECT_EQ(SafeCreateObject(RUNTIME_CLASS(CHungry)), nullptr);
    // Two failures inside the block and one from CHungry, each with its own box.
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    for (const CRecordingMessageBox::Box& box : boxes.Boxes()) {
        EXPECT_EQ(box.text, "No heap memory !");
        EXPECT_EQ(box.type, MB_OK | MB_ICONSTOP);
    }
}

TEST(SafeCreateObjectTest, OtherExceptionsPassThrough) {
    CRecordingMessageBox boxes;
    // Only running out of memory is turned into a box and null; the caller gets this exception
    // unchanged.
    EXPECT_THROW(SafeCreateObject(RUNTIME_CLASS(CFaulty)), std::runtime_error);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(SafeCreateObjectTest, AClassWithoutCreationIsAProgrammingError) {
    CRecordingMessageBox boxes;
    CDiagnosticCapture capture;
    EXPECT_EQ(SafeCreateObject(RUNTIME_CLASS(CObject)), nullptr);
    EXPECT_EQ(CreateObjectLike(nullptr), nullptr);
    // One for CObject, which has no dynamic creation, and one for the null model.
    EXPECT_EQ(capture.AssertionCount(), 2u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
