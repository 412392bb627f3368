/*
 * Checks what CRectObList does by itself: the answers of a list without children, how it passes
 * calls to its children and combines what they return, and how it keeps flags, bounds and hit
 * codes. Most tests put CProbe children into a plain list, call one method on the list, and then
 * compare its return value and each probe's call log with what is expected. The larger tests are
 * tables of named lambdas run in a loop, so one body covers many methods. The run-end and hit
 * objects are looked up through static functions of the class, and a long random run compares
 * those lookups with the state of each object.
 */
#include "model/RectObList.h"

#include "model/Abzatz.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A child that records the operations reaching it and answers them with its answer.
class CProbe final : public CRectObList {
public:
    // By default a probe agrees (1) and has no content, so it is passed over by the leaf and
    // content walks unless a test asks for content.
    explicit CProbe(std::int16_t answer = 1, std::int16_t content = 0)
        : m_answer(answer), m_content(content) {}

    // Names in order of arrival. Repeated calls are kept, so a child reached twice can be told
    // from one reached once.
    std::vector<std::string> calls;
    CString text; // what AppendText appends

    // The name is logged before the answer is returned, so a probe that answers 0 still shows that
    // it was asked. The void overrides use it for the log alone and drop the answer.
    std::int16_t Note(const char* name) {
        calls.emplace_back(name);
        return m_answer;
    }

    // Passed on by the base.
    std::int16_t RecalcLayout(CDC*, std::int32_t, std::int16_t) override {
        return Note("RecalcLayout");
    }
    void SetLogFont(const LOGFONT&) override { Note("SetLogFont"); }
    void SetFontIndex(std::int16_t) override { Note("SetFontIndex"); }
    void SetAlignment(std::int16_t, CObList*) override { Note("SetAlignment"); }
    void SelectInto(CRectObList*) override { Note("SelectInto"); }
    void CollectRunMarks(CRectObList*, CRectObList*) override { Note("CollectRunMarks"); }
    void CollectRunEnds(CRectObList*, CRectObList*, CRectObList*) override {
        Note("CollectRunEnds");
    }
    void CollectHints(CObList*) override { Note("CollectHints"); }
    void CountImages(std::int16_t&, CRectObList*&, const LRect*, std::int16_t) override {
        Note("CountImages");
    }
    void SetStrokeWidth(std::int16_t) override { Note("SetStrokeWidth"); }
    void SetStrokeColor(COLORREF) override { Note("SetStrokeColor"); }
    std::int16_t ApplyResize(const ResizeDescription&) override { return Note("ApplyResize"); }

    // AND answers.
    std::int16_t SetBold(std::int16_t) override { return Note("SetBold"); }
    std::int16_t SetItalic(std::int16_t) override { return Note("SetItalic"); }
    std::int16_t SetStrikeOut(std::int16_t) override { return Note("SetStrikeOut"); }
    std::int16_t SetUnderline(std::int16_t) override { return Note("SetUnderline"); }
    std::int16_t IsBold() override { return Note("IsBold"); }
    std::int16_t IsItalic() override { return Note("IsItalic"); }
    std::int16_t IsStrikeOut() override { return Note("IsStrikeOut"); }
    std::int16_t IsUnderline() override { return Note("IsUnderline"); }
    std::int16_t ChangeFontSize(std::int16_t) override { return Note("ChangeFontSize"); }
    std::int16_t IsAlignedLeft() override { return Note("IsAlignedLeft"); }
    std::int16_t IsAlignedRight() override { return Note("IsAlignedRight"); }
    std::int16_t IsCentered() override { return Note("IsCentered"); }
    std::int16_t ApplyFormat(CRectObList*, CObList*) override { return Note("ApplyFormat"); }

    // A leaf with content, as a word is.
    std::int16_t HasContent() const override { return m_content; }
    // The four leaf queries return the probe itself or null and log nothing, so the walks can be
    // tested by pointer alone and leave the call logs untouched.
    CRectObList* GetFirstLeaf() override { return m_content ? this : nullptr; }
    CRectObList* GetLastLeaf() override { return m_content ? this : nullptr; }
    CRectObList* GetFirstLeafOnLine(std::int16_t) override { return m_content ? this : nullptr; }
    CRectObList* GetLastLeafOnLine(std::int16_t) override { return m_content ? this : nullptr; }

    // A nonzero separator goes in front of the text, so the combined string shows which children
    // the list gave a separator to. The text is appended even when the answer is 0.
    std::int16_t AppendText(CString& out, std::int16_t separator, std::int16_t) override {
        if (separator)
            out += static_cast<char>(separator);
        out += text;
        return Note("AppendText");
    }

    // A fixed point, away from the origin, so that the expected differences in the relative
    // reference point test can be worked out by hand.
    void GetRefPoint(LPoint& out) override { out = {5000, 7000}; }
    // Logs its arguments as well as its name, because the test has to see what the list hands down
    // to the next level and not just that it asked.
    std::int16_t HasMarkedChild(std::int16_t directOnly, std::int16_t which) override {
        calls.push_back("HasMarkedChild " + std::to_string(directOnly) + " " +
                        std::to_string(which));
        return m_answer;
    }

private:
    std::int16_t m_answer;
    std::int16_t m_content;
};

// A list that reports a leading space, as text blocks do.
class CSpacedList final : public CRectObList {
public:
    explicit CSpacedList(std::int16_t space) : m_space(space) {}
    std::int16_t GetLeadingSpace() override { return m_space; }

private:
    std::int16_t m_space;
};

const std::vector<std::string> None;
// Comparing a whole log with this one-element vector demands exactly one call of that name and no
// other call before or after it.
std::vector<std::string> Once(const char* name) {
    return {name};
}

TEST(CRectObListTest, FreshListHasNoGeometryAndIsCreatedByClass) {
    const CRuntimeClass* record = RUNTIME_CLASS(CRectObList);
    EXPECT_STREQ(record->m_lpszClassName, "CRectObList");
    EXPECT_EQ(record->m_wSchema, 1);
    EXPECT_EQ(record->m_pBaseClass, RUNTIME_CLASS(CObList));
    // CreateObject hands back a new heap object through the CObject base. The unique_ptr deletes
    // it, and the ASSERT ends the test before a null result would be dereferenced.
    std::unique_ptr<CObject> created(record->CreateObject());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetRuntimeClass(), record);

    // A const list, so these getters must also be callable on a const object.
    const CRectObList list;
    EXPECT_EQ(list.GetBoundsRect(), EmptyLRect);
    EXPECT_EQ(list.GetFrameRect(), EmptyLRect);
    EXPECT_EQ(list.GetMoveOffset(), LSize(0, 0));
    EXPECT_EQ(list.GetFlags(), 0);
    EXPECT_EQ(list.GetJournaled(), 0);
    EXPECT_EQ(list.GetLastHit(), CRectObList::HitMiss);
}

TEST(CRectObListTest, AsListAnswersEveryObjectListAndNothingElse) {
    CProbe probe; // a class of its own without a record of its own
    CRectObList plain;
    CAbzatz block;
    CLogos word;
    // The casts give the braced list a single element type. With CProbe*, CAbzatz* and CLogos*
    // mixed in, the type of the range could not be deduced.
    for (CRectObList* list :
         {static_cast<CRectObList*>(&probe), &plain, static_cast<CRectObList*>(&block),
          static_cast<CRectObList*>(&word)}) {
        // Held as CObject*, the static type no longer says what the object is, so AsList has to
        // find out at run time. Both the const and the non-const overload must return the same
        // address.
        CObject* object = list;
        EXPECT_EQ(CRectObList::AsList(object), list);
        EXPECT_EQ(CRectObList::AsList(static_cast<const CObject*>(object)), list);
    }
    // CObList is the base class of CRectObList, so being a list is not enough to pass: a plain
    // CObList gives null, just as a stroke or a null pointer does.
    CObList cells;
    CStroke stroke;
    EXPECT_EQ(CRectObList::AsList(&cells), nullptr);
    EXPECT_EQ(CRectObList::AsList(&stroke), nullptr);
    EXPECT_EQ(CRectObList::AsList(static_cast<CObject*>(nullptr)), nullptr);
}

// Pins the defaults that a derived class inherits when it does not override a method. Changing one
// of these values changes every such class, so a failure here is a reason to look at the derived
// classes too.
TEST(CRectObListTest, NeutralAnswersOfAFreshList) {
    // Answers are widened to long so that integers, booleans and pointer comparisons fit one
    // table. The name is there for the failure message.
    struct Case {
        const char* name;
        std::function<long(CRectObList&)> answer;
        long expected;
    };
    CRectObList other;
    LSize extent;
    CRectObList* word = nullptr;
    const LRect gesture(0, 0, 100, 100);
    const Case cases[] = {
        {"GetFontIndex", [](CRectObList& l) { return l.GetFontIndex(); }, -1},
        {"GetDefaultLine", [](CRectObList& l) { return l.GetDefaultLine(); }, -32767},
        {"GetFirstIndent", [](CRectObList& l) { return l.GetFirstIndent(1); }, 0},
        {"IsEmpty", [](CRectObList& l) { return l.IsEmpty(); }, 1},
        {"IsVoid", [](CRectObList& l) { return l.IsVoid(); }, 1},
        {"HasContent", [](CRectObList& l) { return l.HasContent(); }, 0},
        {"HasMarkedChild", [](CRectObList& l) { return l.HasMarkedChild(0, 0); }, 0},
        {"CanHoldChild", [&](CRectObList& l) { return l.CanHoldChild(&other); }, 0},
        {"AddChild", [&](CRectObList& l) { return l.AddChild(&other); }, 0},
        {"GetRedrawMargin", [](CRectObList& l) { return l.GetRedrawMargin(); }, 0},
        {"GetHandleSize", [](CRectObList& l) { return l.GetHandleSize(); }, 0},
        {"MarkSelectedRuns", [](CRectObList& l) { return l.MarkSelectedRuns(); }, 0},
        {"SplitToStrokes", [&](CRectObList& l) { return l.SplitToStrokes(&other); }, 0},
        {"Reflow", [](CRectObList& l) { return l.Reflow(nullptr, nullptr, 1, 1, 0, 0); }, 0},
        {"AdjustProportions",
         [](CRectObList& l) {
             LRect r;
             return l.AdjustProportions(r);
         },
         0},
        {"KeepsProportions", [](CRectObList& l) { return l.KeepsProportions(); }, 0},
        {"ScalesWithFrame", [](CRectObList& l) { return l.ScalesWithFrame(); }, 1},
        {"IsImage", [](CRectObList& l) { return l.IsImage(); }, 0},
        {"IsRectangular", [](CRectObList& l) { return l.IsRectangular(); }, 0},
        {"IsInkCluster", [](CRectObList& l) { return l.IsInkCluster(); }, 0},
        {"IsWord", [](CRectObList& l) { return l.IsWord(); }, 0},
        {"IsTextEmpty", [](CRectObList& l) { return l.IsTextEmpty(); }, 1},
        {"CharIndexFromPoint",
         [](CRectObList& l) {
             return l.CharIndexFromPoint({1, 1});
         },
         0},
        {"GetFirstCharIndex", [](CRectObList& l) { return l.GetFirstCharIndex(); }, 0},
        {"GetLastCharIndex", [](CRectObList& l) { return l.GetLastCharIndex(); }, 0},
        {"InsertChar", [](CRectObList& l) { return l.InsertChar(0, 'a', nullptr, nullptr); }, 1},
        {"DeleteChar", [](CRectObList& l) { return l.DeleteChar(0, nullptr, nullptr); }, 1},
        {"SplitAtChar", [&](CRectObList& l) { return l.SplitAtChar(1, word); }, 0},
        {"JoinWord", [&](CRectObList& l) { return l.JoinWord(&other, nullptr, 0, 0); }, 0},
        {"GetLeadingSpace", [](CRectObList& l) { return l.GetLeadingSpace(); }, 0},
        {"RecalcLayout", [](CRectObList& l) { return l.RecalcLayout(nullptr, 0, 0); }, 1},
        {"ApplyResize", [](CRectObList& l) { return l.ApplyResize({}); }, 1},
        {"GestureSelectToEnd",
         [&](CRectObList& l) { return l.GestureSelectToEnd({}, gesture, &other, extent); }, 0},
        {"GestureSelectCovered",
         [&](CRectObList& l) { return l.GestureSelectCovered({}, gesture, &other); }, 0},
        {"GestureSelectRect",
         [&](CRectObList& l) { return l.GestureSelectRect({}, gesture, &other); }, 0},
        {"GestureSplitWord",
         [&](CRectObList& l) { return l.GestureSplitWord({}, gesture, &other); }, 0},
        {"GestureJoinWords",
         [&](CRectObList& l) { return l.GestureJoinWords({}, gesture, &other); }, 0},
        {"GestureRegroup",
         [&](CRectObList& l) { return l.GestureRegroup({}, gesture, &other, nullptr, 0); }, 0},
        // Object answers: 1 for the list itself, 0 for null.
        {"GetFirstItem", [](CRectObList& l) { return l.GetFirstItem() == &l; }, 1},
        {"CreateEmptyCopy", [](CRectObList& l) { return l.CreateEmptyCopy() != nullptr; }, 0},
        {"CutAt", [](CRectObList& l) { return l.CutAt(10) != nullptr; }, 0},
        {"GetFirstLeaf", [](CRectObList& l) { return l.GetFirstLeaf() != nullptr; }, 0},
        {"GetLastLeaf", [](CRectObList& l) { return l.GetLastLeaf() != nullptr; }, 0},
        {"GetFirstLeafOnLine", [](CRectObList& l) { return l.GetFirstLeafOnLine(0) != nullptr; },
         0},
        {"GetLastLeafOnLine", [](CRectObList& l) { return l.GetLastLeafOnLine(0) != nullptr; }, 0},
        {"FindParent", [&](CRectObList& l) { return l.FindParent(&other) != nullptr; }, 0},
        {"TakeRunStart",
         [](CRectObList& l) {
             std::int16_t flag = 0;
             return l.TakeRunStart(nullptr, flag) != nullptr;
         },
         0},
    };
    for (const Case& c : cases) {
        // Each case gets its own list, so a call that changes the list cannot affect the answer of
        // the next case.
        CRectObList fresh;
        EXPECT_EQ(c.answer(fresh), c.expected) << c.name;
    }

    CRectObList fresh;
    // Starts out non-null, so the test can tell a rectangle that was cleared from one that was
    // never written.
    LRect charRect(1, 2, 3, 4);
    fresh.GetCharRect(0, charRect);
    EXPECT_TRUE(charRect.IsRectNull());
    CString text("kept");
    // An empty list answers 0 here and leaves the existing text alone. This differs from the AND
    // questions, where an empty list answers 1.
    EXPECT_EQ(fresh.AppendText(text, ' '), 0);
    EXPECT_EQ(text, CString("kept"));
}

TEST(CRectObListTest, PassesOperationsToEveryChild) {
    struct Case {
        // Must be spelled exactly as the string the probe logs, because it is compared with the
        // call logs and not just printed.
        const char* name;
        std::function<void(CRectObList&)> call;
    };
    CRectObList destination;
    // CollectRunMarks is left out because it goes to marked children only and has a test of its
    // own. The ApplyResize case also checks the result: it stays 1 although the middle child
    // answers 0, so the children's answers do not count there.
    const Case cases[] = {
        {"RecalcLayout", [](CRectObList& l) { l.RecalcLayout(nullptr, 0, 1); }},
        {"SetLogFont", [](CRectObList& l) { l.SetLogFont(LOGFONT{}); }},
        {"SetFontIndex", [](CRectObList& l) { l.SetFontIndex(3); }},
        {"SetAlignment", [](CRectObList& l) { l.SetAlignment(1, nullptr); }},
        {"SelectInto", [&](CRectObList& l) { l.SelectInto(&destination); }},
        {"CollectRunEnds", [&](CRectObList& l) { l.CollectRunEnds(&l, &l, &l); }},
        {"CollectHints", [&](CRectObList& l) { l.CollectHints(&destination); }},
        {"CountImages",
         [](CRectObList& l) {
             std::int16_t count = 0;
             CRectObList* last = nullptr;
             l.CountImages(count, last, nullptr, 0);
         }},
        {"SetStrokeWidth", [](CRectObList& l) { l.SetStrokeWidth(4); }},
        {"SetStrokeColor", [](CRectObList& l) { l.SetStrokeColor(RGB(1, 2, 3)); }},
        {"ApplyResize", [](CRectObList& l) { EXPECT_EQ(l.ApplyResize({}), 1); }},
    };
    for (const Case& c : cases) {
        // The child that answers 0 stands in the middle. If the list stopped at the first refusal,
        // the last log would stay empty and the comparison would fail.
        CProbe first(1), refusing(0), last(1);
        CRectObList list;
        list.AddTail(&first);
        list.AddTail(&refusing);
        list.AddTail(&last);
        c.call(list);
        EXPECT_EQ(first.calls, Once(c.name));
        EXPECT_EQ(refusing.calls, Once(c.name));
        EXPECT_EQ(last.calls, Once(c.name));
    }
}

TEST(CRectObListTest, AndAnswersAskEveryChild) {
    struct Case {
        const char* name;
        std::function<std::int16_t(CRectObList&)> ask;
    };
    const Case cases[] = {
        {"SetBold", [](CRectObList& l) { return l.SetBold(1); }},
        {"SetItalic", [](CRectObList& l) { return l.SetItalic(1); }},
        {"SetStrikeOut", [](CRectObList& l) { return l.SetStrikeOut(0); }},
        {"SetUnderline", [](CRectObList& l) { return l.SetUnderline(1); }},
        {"IsBold", [](CRectObList& l) { return l.IsBold(); }},
        {"IsItalic", [](CRectObList& l) { return l.IsItalic(); }},
        {"IsStrikeOut", [](CRectObList& l) { return l.IsStrikeOut(); }},
        {"IsUnderline", [](CRectObList& l) { return l.IsUnderline(); }},
        {"ChangeFontSize", [](CRectObList& l) { return l.ChangeFontSize(-2); }},
        {"IsAlignedLeft", [](CRectObList& l) { return l.IsAlignedLeft(); }},
        {"IsAlignedRight", [](CRectObList& l) { return l.IsAlignedRight(); }},
        {"IsCentered", [](CRectObList& l) { return l.IsCentered(); }},
        {"ApplyFormat", [](CRectObList& l) { return l.ApplyFormat(&l, nullptr); }},
    };
    for (const Case& c : cases) {
        // With no children there is nobody to refuse, so the answer is 1.
        CRectObList empty;
        EXPECT_EQ(c.ask(empty), 1) << c.name;

        // The refusing child comes first on purpose. A short-circuit AND would give the right
        // result 0 but never reach the second child, and for setters such as SetBold that child
        // would then keep its old format.
        CProbe refusing(0), agreeing(1);
        CRectObList mixed;
        mixed.AddTail(&refusing);
        mixed.AddTail(&agreeing);
        EXPECT_EQ(c.ask(mixed), 0) << c.name;
        EXPECT_EQ(agreeing.calls, Once(c.name)) << "asked after a refusal";

        // The answers 1 and 2 are both nonzero, so the result must be exactly 1. A bitwise AND
        // would give 1 & 2 = 0, and returning the last child's answer would give 2.
        CProbe yes(1), alsoYes(2);
        CRectObList agreed;
        agreed.AddTail(&yes);
        agreed.AddTail(&alsoYes);
        EXPECT_EQ(c.ask(agreed), 1) << c.name;
    }
}

TEST(CRectObListTest, RunMarksReachOnlyMarkedChildren) {
    // One child without flags and one for each run mark. Either mark alone is enough for the call
    // to be passed on, and the unmarked child must not hear of it.
    CProbe plain, start, end;
    start.SetFlags(CRectObList::FlagRunStart);
    end.SetFlags(CRectObList::FlagRunEnd);
    CRectObList list, a, b;
    for (CProbe* child : {&plain, &start, &end})
        list.AddTail(child);
    list.CollectRunMarks(&a, &b);
    EXPECT_EQ(plain.calls, None);
    EXPECT_EQ(start.calls, Once("CollectRunMarks"));
    EXPECT_EQ(end.calls, Once("CollectRunMarks"));
}

TEST(CRectObListTest, NeighbourWalks) {
    // The word probes have content and the others do not. The order empty, word, empty, word,
    // empty puts an empty child at both ends and between the words, so each content walk has
    // something to skip.
    CProbe empty1, word1(1, 1), empty2, word2(1, 1), empty3;
    CRectObList list, absent;
    for (CProbe* child : {&empty1, &word1, &empty2, &word2, &empty3})
        list.AddTail(child);

    // Null means either that there is no neighbour or that the object is not in this list. A
    // caller cannot tell the two apart from the result.
    EXPECT_EQ(list.GetPrevChild(&empty1), nullptr);
    EXPECT_EQ(list.GetPrevChild(&absent), nullptr);
    EXPECT_EQ(list.GetPrevChild(&word1), &empty1);
    EXPECT_EQ(list.GetNextChild(&empty3), nullptr);
    EXPECT_EQ(list.GetNextChild(&absent), nullptr);
    EXPECT_EQ(list.GetNextChild(&word1), &empty2);

    // Steps over empty2 to reach word2. From word2 only empty3 is left, which has no content, so
    // the walk ends with null.
    EXPECT_EQ(list.GetNextContentChild(&word1), &word2);
    EXPECT_EQ(list.GetNextContentChild(&word2), nullptr);
    EXPECT_EQ(list.GetPrevContentChild(&empty3), &word2);
    EXPECT_EQ(list.GetPrevContentChild(&word1), nullptr);
    EXPECT_EQ(list.GetPrevContentChild(&absent), nullptr);

    // The list asks its children from the front or from the back and passes over those that return
    // null, so empty1 and empty3 do not end the search.
    EXPECT_EQ(list.GetFirstLeaf(), &word1);
    EXPECT_EQ(list.GetLastLeaf(), &word2);
    EXPECT_EQ(list.GetFirstLeafOnLine(0), &word1);
    EXPECT_EQ(list.GetLastLeafOnLine(0), &word2);
    EXPECT_EQ(list.HasContent(), 1);
}

TEST(CRectObListTest, FirstLeafOfChildrenWithoutContentIsNull) {
    CProbe a, b;
    CRectObList list;
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_EQ(list.GetFirstLeaf(), nullptr);
    EXPECT_EQ(list.GetLastLeaf(), nullptr);
    EXPECT_EQ(list.HasContent(), 0);
}

TEST(CRectObListTest, FindParentSearchesTheTree) {
    CRectObList root, block, other;
    CProbe word;
    // The childless list stands before the one that holds the word, so the search has to come back
    // from a branch without a match and go on with the next child.
    root.AddTail(&other);
    root.AddTail(&block);
    block.AddTail(&word);
    EXPECT_EQ(root.FindParent(&block), &root);
    EXPECT_EQ(root.FindParent(&word), &block);
    // The root has no parent within the tree that is searched, so asking for the root itself gives
    // null.
    EXPECT_EQ(root.FindParent(&root), nullptr);
}

TEST(CRectObListTest, AppendTextSeparatesAndStopsAtTheFirstRefusal) {
    // The third child refuses after adding its text. The result therefore keeps "!" with its
    // separator, the list answers 0, and the fourth child is never asked.
    CProbe hello(1), world(1), refusing(0), after(1);
    hello.text = "Hello";
    world.text = "world";
    refusing.text = "!";
    after.text = "unseen";
    CRectObList list;
    for (CProbe* child : {&hello, &world, &refusing, &after})
        list.AddTail(child);
    CString text;
    EXPECT_EQ(list.AppendText(text, ' '), 0);
    EXPECT_EQ(text, CString("Hello world !"));
    EXPECT_EQ(after.calls, None);

    // A single child gets no separator, neither before nor after its text. Separators stand
    // between children only.
    CRectObList agreeing;
    agreeing.AddTail(&hello);
    CString single;
    EXPECT_EQ(agreeing.AppendText(single, ' '), 1);
    EXPECT_EQ(single, CString("Hello"));
}

TEST(CRectObListTest, MarkedTestAndMarkedChildren) {
    CRectObList object;
    // IsMarked(0) looks at the selected bit and IsMarked(1) at the touched bit. The two are
    // independent, and an object can carry both.
    object.SetSelected(TRUE);
    EXPECT_TRUE(object.IsMarked(0));
    EXPECT_FALSE(object.IsMarked(1)) << "the touched test ignores the selected bit";
    object.SetFlags(CRectObList::FlagTouched);
    EXPECT_TRUE(object.IsMarked(1));

    // Deeper levels are asked with both arguments 0, and only when not direct-only.
    CProbe unmarked(1);
    CRectObList list;
    list.AddTail(&unmarked);
    EXPECT_EQ(list.HasMarkedChild(1, 1), 0);
    EXPECT_EQ(unmarked.calls, None);
    EXPECT_EQ(list.HasMarkedChild(0, 1), 1);
    EXPECT_EQ(unmarked.calls, Once("HasMarkedChild 0 0"));

    CRectObList touched;
    touched.SetFlags(CRectObList::FlagTouched);
    CRectObList parent;
    parent.AddTail(&touched);
    // The touched child counts for which = 1 and not for which = 0, so the direct test uses the
    // same bit choice as IsMarked.
    EXPECT_EQ(parent.HasMarkedChild(1, 1), 1);
    EXPECT_EQ(parent.HasMarkedChild(1, 0), 0);
}

TEST(CRectObListTest, FlagAccessors) {
    CRectObList object;
    object.SetFlags(CRectObList::FlagRunStart | CRectObList::FlagRunEnd);
    object.SetEndMark(TRUE);
    object.SetErased(TRUE);
    // Run start, run end, end mark and erased together make 0x1e. The next line shows that run end
    // is 0x10, so the other three share 0x0e, and clearing them leaves 0x10.
    EXPECT_EQ(object.GetFlags(), 0x1e);
    // TestFlags returns the bits that are set out of those asked for. The selected bit is not set,
    // so only 0x10 comes back.
    EXPECT_EQ(object.TestFlags(CRectObList::FlagRunEnd | CRectObList::FlagSelected), 0x10);
    object.ClearFlags(CRectObList::FlagRunStart);
    object.SetEndMark(FALSE);
    object.SetErased(FALSE);
    EXPECT_EQ(object.GetFlags(), 0x10);
    // Replaces the whole word instead of adding to it: the earlier 0x10 is gone, as the final
    // value 0x40 shows once the selected bit 0x01 is cleared.
    object.SetFlagsWord(0x41);
    EXPECT_TRUE(object.IsSelected());
    EXPECT_EQ(object.GetHandleSize(), 6);
    object.SetSelected(FALSE);
    EXPECT_EQ(object.GetFlags(), 0x40);
}

// The objects that carry the run-end bit, and those whose last hit is not a miss, can be found
// without a walk: through every writer of the flags and the hit code, and as objects go away.
TEST(CRectObListTest, RunEndAndHitObjectsAreThoseMarked) {
    // A fixed seed makes a failing step repeatable with the same standard library, so the step
    // number in the message leads back to it.
    std::mt19937 random(7);
    // Both ends are included: pick(11) gives 0 to 11, which matches the twelve objects.
    auto pick = [&](int high) { return std::uniform_int_distribution<int>(0, high)(random); };
    std::vector<std::unique_ptr<CRectObList>> objects;
    auto make = [&]() -> std::unique_ptr<CRectObList> {
        switch (pick(2)) {
        case 0:
            return std::make_unique<CRectObList>();
        case 1:
            return std::make_unique<CLogos>();
        default:
            return std::make_unique<CAbzatz>();
        }
    };
    for (int i = 0; i < 12; ++i)
        objects.push_back(make());
    // The order and the number of entries matter. The loop below picks an index with pick(7) for
    // these eight writers and treats the first three as the ones that may newly set the run-end
    // bit.
    const std::vector<std::function<void(CRectObList&)>> writers{
        [&](CRectObList& o) { o.SetFlags(static_cast<WORD>(pick(0x7f))); },
        [&](CRectObList& o) { o.ClearFlags(static_cast<WORD>(pick(0x7f))); },
        [&](CRectObList& o) { o.SetFlagsWord(static_cast<WORD>(pick(0x7f))); },
        [&](CRectObList& o) { o.SetSelected(pick(1)); },
        [&](CRectObList& o) { o.SetLastHit(static_cast<std::int16_t>(pick(9) - 1)); },
        [&](CRectObList& o) { // a body or a frame hit test
            // Points run from -50 to 150 on both axes against a 0 to 100 square, so the test sees
            // hits as well as misses.
            o.GetBoundsRect() = LRect(0, 0, 100, 100);
            std::int32_t distance = 0;
            o.HitTest({pick(200) - 50, pick(200) - 50}, distance, 10);
        },
        [&](CRectObList& o) { // a handle drag takes the hit's handle, perhaps turned over
            LRect rect(0, 0, 100, 100);
            o.ApplyHandleDrag(rect, {pick(400) - 200, pick(400) - 200});
        },
        [&](CRectObList& o) { // the object goes, another comes
            // make() builds the new object before the assignment destroys the old one, so the two
            // never share an address and a stale entry for the old object cannot pass for the new
            // one.
            for (auto& object : objects)
                if (object.get() == &o)
                    object = make();
        },
    };
    for (int step = 0; step < 3000; ++step) {
        // The counter belongs to the class and other tests raise it too, so only its change over
        // one step is compared, never its value.
        const unsigned long long made = CRectObList::RunEndMarksMade();
        CRectObList& object = *objects[static_cast<std::size_t>(pick(11))];
        const bool hadRunEnd = object.TestFlags(CRectObList::FlagRunEnd) != 0;
        const std::size_t writer = static_cast<std::size_t>(pick(7));
        writers[writer](object);
        // The writer index must be tested first. After the last writer the reference may point to
        // a destroyed object, and the short circuit keeps it from being read. One count is
        // expected when the bit goes from clear to set.
        if (writer < 3 && !hadRunEnd && object.TestFlags(CRectObList::FlagRunEnd)) {
            EXPECT_EQ(CRectObList::RunEndMarksMade(), made + 1) << "step " << step;
        }
        // All twelve objects are checked after each step, not just the one written, so a change
        // that disturbs another object's entry is caught at once. A count of exactly 1 also rules
        // out duplicates.
        for (const auto& o : objects) {
            const auto runEnds = CRectObList::RunEndObjects();
            const auto hits = CRectObList::HitObjects();
            ASSERT_EQ(std::count(runEnds.begin(), runEnds.end(), o.get()),
                      o->TestFlags(CRectObList::FlagRunEnd) ? 1 : 0)
                << "step " << step;
            ASSERT_EQ(std::count(hits.begin(), hits.end(), o.get()),
                      o->GetLastHit() != CRectObList::HitMiss ? 1 : 0)
                << "step " << step;
        }
    }
}

TEST(CRectObListTest, RelativeReferencePoint) {
    CProbe other; // its reference point is (5000, 7000)
    struct Case {
        std::int16_t leadingSpace;
        LPoint expected;
    };
    // The result is the other object's point minus the left and top of the bounds: 5000 - 1000 =
    // 4000 and 7000 - 2000 = 5000. A leading space of 120 is added to y, giving 5120, and Unset16
    // counts as 0.
    const Case cases[] = {{Unset16, {4000, 5000}}, {0, {4000, 5000}}, {120, {4000, 5120}}};
    for (const Case& c : cases) {
        CSpacedList list(c.leadingSpace);
        list.GetBoundsRect() = LRect(1000, 2000, 3000, 4000);
        LPoint point(-1, -1);
        list.GetRelRefPoint(point, &other);
        EXPECT_EQ(point, c.expected) << c.leadingSpace;
        // Without another object the point is set to (0, 0). It still holds the previous result at
        // this moment, so leaving it unwritten would fail.
        list.GetRelRefPoint(point, nullptr);
        EXPECT_EQ(point, LPoint(0, 0));
    }
    CRectObList list;
    list.GetBoundsRect() = LRect(1000, 2000, 3000, 4000);
    LPoint reference;
    list.GetRefPoint(reference);
    // The base reference point is the lower left corner of the bounds: left 1000, bottom 4000.
    EXPECT_EQ(reference, LPoint(1000, 4000));
}

TEST(CRectObListTest, BoundsAreTheUnionOfTheChildren) {
    CRectObList list;
    CProbe a, b; // keep their bounds through RecalcLayout
    list.RecalcBounds();
    EXPECT_EQ(list.GetBoundsRect(), EmptyLRect);
    a.GetBoundsRect() = LRect(100, 200, 300, 400);
    b.GetBoundsRect() = LRect(-50, 250, 200, 900);
    list.AddTail(&a);
    // RecalcLayout has to refresh the bounds too, without a separate RecalcBounds call. The left
    // edge becomes 100 and not 0, so a zero rectangle is not merged into the union.
    list.RecalcLayout(nullptr, 0, 0);
    EXPECT_EQ(list.GetBoundsRect(), LRect(100, 200, 300, 400));
    list.AddTail(&b);
    list.RecalcBounds();
    // Each edge comes from the child that reaches furthest: left -50 and bottom 900 from b, top
    // 200 and right 300 from a.
    EXPECT_EQ(list.GetBoundsRect(), LRect(-50, 200, 300, 900));
}

TEST(CRectObListTest, RectanglesAndRulerMarks) {
    CRectObList source, object;
    source.GetBoundsRect() = LRect(1, 2, 3, 4);
    source.SetFrameRect(LRect(0, 0, 5, 6));
    object.CopyRects(source);
    LRect copy;
    object.GetBoundsCopy(copy);
    EXPECT_EQ(copy, LRect(1, 2, 3, 4));
    EXPECT_EQ(object.GetFrameRect(), LRect(0, 0, 5, 6));

    RulerDescriptor marks;
    // A value that GetRulerMarks must overwrite. The base has no first line marker to offer and
    // reports only its bounds as the rectangle.
    marks.firstLineStart = 77;
    object.GetRulerMarks(marks);
    EXPECT_EQ(marks.firstLineStart, RulerDescriptor::NoRulerMarker);
    EXPECT_EQ(marks.rect, LRect(1, 2, 3, 4));
    object.SetRulerMarks(RulerDescriptor{0, LRect()});
    EXPECT_EQ(object.GetBoundsRect(), LRect(1, 2, 3, 4)) << "a null rectangle sets nothing";
    object.SetRulerMarks(RulerDescriptor{0, LRect(10, 20, 30, 40)});
    EXPECT_EQ(object.GetBoundsRect(), LRect(10, 20, 30, 40));
}

TEST(CRectObListTest, TextOfTheBaseIsUnreachable) {
    // Must exist before GetText is called, so that the assertion raised there is recorded and can
    // be counted.
    CDiagnosticCapture capture;
    CRectObList list;
    EXPECT_TRUE(list.GetText().IsEmpty());
    // ASSERT rather than EXPECT, because the next line reads element 0 and must not run when
    // nothing was captured.
    ASSERT_EQ(capture.AssertionCount(), 1u);
    EXPECT_EQ(capture.Assertions()[0].file, "RectObList.cpp");
}

} // namespace
