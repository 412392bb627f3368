#include "TextCaretFixture.h"
#include "document/PageGrid.h"
#include "model/CoordMapper.h"
#include "model/ExtentIndex.h"
#include "platform/Diagnostics.h"
#include "platform/SystemCaret.h"

#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

constexpr int kFree = -1;

// Where a caret stands: word k of the fixture at an index, or free at (x, y).
struct Spot {
    int word = kFree;
    std::int16_t index = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Spot&, const Spot&) = default;
};

std::ostream& operator<<(std::ostream& out, const Spot& spot) {
    if (spot.word == kFree)
        return out << "free (" << spot.x << ", " << spot.y << ")";
    return out << "word " << spot.word << " index " << spot.index;
}

Spot On(int word, std::int16_t index) {
    return Spot{word, index, 0, 0};
}
Spot Free(std::int32_t x, std::int32_t y) {
    return Spot{kFree, 0, x, y};
}

class CaretMoves : public TextCaretFixture {
protected:
    Spot Where() {
        if (caret().IsDetached() || !caret().GetWord())
            return Free(caret().GetX(), caret().GetY());
        return On(NumberOf(caret().GetWord()), caret().GetCharIndex());
    }
};

using CTextCaretTest = CaretMoves;

struct MoveCase {
    Spot start;
    const char* move;
    std::int16_t answer;
    Spot end;
    // Not 0: the caret is made free at this x (on its word) before the move, as a remembered x.
    std::int32_t freeX = 0;
};

const std::map<std::string, std::function<std::int16_t(CTextCaret&)>>& Moves() {
    static const std::map<std::string, std::function<std::int16_t(CTextCaret&)>> moves = {
        {"MoveToPrevWord", &CTextCaret::MoveToPrevWord},
        {"MoveToNextWord", &CTextCaret::MoveToNextWord},
        {"MoveCharLeft", &CTextCaret::MoveCharLeft},
        {"MoveCharRight", &CTextCaret::MoveCharRight},
        {"StepRight", &CTextCaret::StepRight},
        {"MoveToLineStart", &CTextCaret::MoveToLineStart},
        {"MoveToLineEnd", &CTextCaret::MoveToLineEnd},
        {"MoveLineUp", &CTextCaret::MoveLineUp},
        {"MoveLineDown", &CTextCaret::MoveLineDown},
        {"MoveToDocumentStart", &CTextCaret::MoveToDocumentStart},
        {"MoveToDocumentEnd", &CTextCaret::MoveToDocumentEnd},
        {"MoveToTextBlockStart", &CTextCaret::MoveToTextBlockStart},
        {"MoveToTextBlockEnd", &CTextCaret::MoveToTextBlockEnd},
        {"MoveToWordFirstPosition", &CTextCaret::MoveToWordFirstPosition},
    };
    return moves;
}

// Words: A line 1 "aaaa"(0) " bbbb"(1) "  cc"(2, first index -1) ink(3) " dddd"(4), A line 2
// "eeee"(5) " ffff"(6), B "gg"(7) " hh"(8), then the drawing, C on page 2 "ii"(9) " jj"(10).
TEST_F(CTextCaretTest, MovesAnswerAndLandAsTheTableSays) {
    const MoveCase cases[] = {
        {On(0, 0), "MoveToPrevWord", 0, On(0, 0)}, // the document's first word
        {On(0, 0), "MoveCharLeft", 0, On(0, 0)},
        {On(2, -1), "MoveCharLeft", 1, On(1, 4)},  // from the first position to the word before
        {On(2, 0), "MoveCharLeft", 1, On(2, -1)},  // into the leading blanks
        {On(1, 4), "StepRight", 1, On(2, 0)},      // over the leading blanks
        {On(1, 4), "MoveCharRight", 1, On(2, -1)}, // inside them
        {On(1, 2), "MoveCharRight", 1, On(1, 3)},
        {On(2, 2), "MoveToNextWord", 1, On(3, 0)}, // the ink word is a word
        {On(4, 4), "MoveToNextWord", 1, On(5, 0)}, // onto the next line
        {On(6, 4), "MoveToNextWord", 1, On(7, 0)}, // into the next block
        {On(8, 2), "MoveToNextWord", 1, On(9, 0)}, // over the drawing, onto page 2
        {On(9, 0), "MoveToPrevWord", 1, On(8, 2)},
        {On(10, 2), "MoveToNextWord", 0, On(10, 2)}, // the document's last word
        {On(10, 2), "StepRight", 0, On(10, 2)},
        {On(4, 2), "MoveToLineStart", 1, On(0, 0)},
        {On(0, 1), "MoveToLineEnd", 1, On(4, 4)},
        {On(6, 1), "MoveToLineStart", 1, On(5, 0)},
        {On(5, 1), "MoveToLineEnd", 1, On(6, 4)}, // the block's end is the line's end
        {On(1, 2), "MoveLineDown", 1, On(6, 2)},  // x 2650 inside "ffff"
        {On(6, 2), "MoveLineUp", 1, On(1, 2)},
        {On(1, 2), "MoveLineUp", 0, On(1, 2)},     // the first line: restored
        {On(10, 1), "MoveLineDown", 0, On(10, 1)}, // the last line: restored
        {On(6, 2), "MoveLineDown", 1, On(8, 2)},   // right of the line below: its end
        {On(4, 4), "MoveLineDown", 1, On(6, 4)},   // x 3900, right of "ffff"
        {On(5, 0), "MoveLineUp", 1, On(0, 0)},
        // Half way between "eeee" (ends 2400) and "ffff" (starts 2450): the left word's end.
        {On(0, 4), "MoveLineDown", 1, On(5, 4), 2425},
        {On(0, 4), "MoveLineDown", 1, On(6, 0), 2430},
        // The same gap between "aaaa" and "bbbb" on the line above.
        {On(5, 4), "MoveLineUp", 1, On(0, 4), 2425},
        {On(5, 4), "MoveLineUp", 1, On(1, 0), 2430},
        {On(8, 1), "MoveToDocumentStart", 1, On(0, 0)},
        {On(0, 1), "MoveToDocumentEnd", 1, On(10, 2)},
        {On(3, 1), "MoveToTextBlockStart", 1, On(0, 0)},
        {On(0, 0), "MoveToTextBlockEnd", 1, On(6, 4)},
        {On(2, 1), "MoveToWordFirstPosition", 1, On(2, -1)},
    };
    for (const MoveCase& test : cases) {
        SCOPED_TRACE(std::string(test.move) + " from word " + std::to_string(test.start.word) +
                     " index " + std::to_string(test.start.index));
        Put(test.start.word, test.start.index);
        if (test.freeX) {
            caret().SetDetached(1);
            caret().SetX(test.freeX);
        }
        EXPECT_EQ(Moves().at(test.move)(caret()), test.answer);
        EXPECT_EQ(Where(), test.end);
        EXPECT_EQ(caret().GetTextBlock(), BlockOf(test.end.word));
    }
}

TEST_F(CTextCaretTest, AnAttachedCaretTakesItsGeometryFromTheWord) {
    Put(1, 2);
    EXPECT_FALSE(caret().IsDetached());
    EXPECT_EQ(caret().GetX(), 2650);
    EXPECT_EQ(caret().GetY(), BaseLine(1));
    EXPECT_EQ(caret().GetHeight(), 500);
    LRect rect;
    caret().GetCaretRect(rect);
    EXPECT_EQ(rect, LRect(2450, 750, 2650, 1250));
    EXPECT_TRUE(caret().IsAtLineStart() == FALSE && caret().IsOnWord());

    Put(0, 0);
    EXPECT_TRUE(caret().IsAtDocumentStart());
    EXPECT_TRUE(caret().IsAtLineStart());
    Put(10, 2);
    EXPECT_TRUE(caret().IsAtDocumentEnd());
    Put(4, 4);
    EXPECT_TRUE(caret().IsAtLineEnd());
    EXPECT_FALSE(caret().IsAtBlockEnd());

    // Freeing keeps the place; the word stays named.
    caret().SetDetached(1);
    EXPECT_EQ(caret().GetX(), 3900);
    EXPECT_EQ(caret().GetY(), BaseLine(1));
    EXPECT_EQ(caret().GetWord(), W(4));
}

TEST_F(CTextCaretTest, MoveToWordTakesOnlyWordsOfTextBlocksAndHoldsTheIndexToTheWord) {
    Put(0, 4);
    EXPECT_EQ(caret().MoveToWord(W(7)), 1); // "gg": 4 is past its end
    EXPECT_EQ(Where(), On(7, 2));
    caret().SetCharIndex(-5);
    EXPECT_EQ(caret().MoveToWord(W(2)), 1); // "  cc" starts at -1
    EXPECT_EQ(Where(), On(2, -1));
    EXPECT_EQ(caret().GetTextBlock(), blockA);

    // A block whose frame does not show where the word is still gives the word up.
    blockC->GetFrameRect() = LRect(0, 0, 1, 1);
    EXPECT_EQ(caret().MoveToWord(W(10)), 1);
    EXPECT_EQ(caret().GetTextBlock(), blockC);

    CRectObList* shape = CRectObList::AsList(drawing->GetHead());
    CLogos stray;
    stray.SetText("zz");
    for (CRectObList* object : std::vector<CRectObList*>{shape, drawing, blockA, &stray, nullptr})
        EXPECT_EQ(caret().MoveToWord(object), 0);
    EXPECT_EQ(Where(), On(10, 0)); // -1 held to the word's first index

    // Lists such as the selection: their first and last words with content.
    CRectObList selection;
    selection.AddTail(W(3));
    selection.AddTail(W(8));
    EXPECT_EQ(caret().MoveToStartOfList(&selection), 1);
    EXPECT_EQ(Where(), On(3, 0));
    EXPECT_EQ(caret().MoveToEndOfList(&selection), 1);
    EXPECT_EQ(Where(), On(8, 2));
    selection.RemoveAll();
    selection.AddTail(shape);
    EXPECT_EQ(caret().MoveToStartOfList(&selection), 0);
    EXPECT_EQ(caret().MoveToEndOfList(&selection), 0);
    EXPECT_EQ(Where(), On(8, 2));
    selection.RemoveAll();
}

TEST_F(CTextCaretTest, ACleanDocumentWithoutWordsLeavesTheCaretFreeOnTheFirstLine) {
    document->DeleteContents();
    EXPECT_EQ(caret().GetWord(), nullptr);
    EXPECT_EQ(caret().MoveToDocumentStart(), 0);
    EXPECT_EQ(Where(), Free(1000, 1250));
    EXPECT_EQ(caret().GetHeight(), 500);
    EXPECT_EQ(caret().MoveToDocumentEnd(), 0);
    EXPECT_EQ(caret().Reset(), 1);
    EXPECT_EQ(Where(), Free(1000, 1250));
}

TEST_F(CTextCaretTest, ClicksAttachToTheWordThatOwnsThePointOrLeaveTheCaretFree) {
    // Block B's frame reaches over an empty line below its words.
    blockB->GetFrameRect().bottom += 500;
    const struct {
        const char* what;
        LPoint point;
        std::int16_t answer;
        Spot spot;
    } cases[] = {
        {"empty paper below the text", {3000, 8000}, 0, Free(3000, 8250)},
        {"near the left margin", {1100, 8000}, 0, Free(1000, 8250)},
        {"a block's empty area: its left plus the first indent", {3000, 3900}, 0, Free(2000, 4250)},
        {"the gap before a word of two blanks", {2870, 1000}, 1, On(2, -1)},
        {"the gap before a word of one blank", {2430, 1000}, 1, On(1, 0)},
        {"the left half of the gap before the ink word", {3190, 1000}, 1, On(2, 2)},
        {"the right half of it", {3210, 1000}, 1, On(3, 0)},
        {"the gap after the ink word belongs to the text word", {3460, 1000}, 1, On(4, 0)},
        {"inside a word", {2660, 1000}, 1, On(1, 2)},
        {"right of a line's last word", {3940, 1000}, 1, On(4, 4)},
        {"left of a line's first word", {2000, 1500}, 1, On(5, 0)},
        {"inside a drawing", {6000, 5000}, 0, Free(6000, 5250)},
        {"on page 2", {2360, 12000}, 1, On(10, 1)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Put(0, 0);
        EXPECT_EQ(caret().MoveToPoint(test.point, 0), test.answer);
        EXPECT_EQ(Where(), test.spot);
        EXPECT_EQ(caret().GetHeight(), 500);
    }
    // A free caret in a block keeps the block, for moves that attach again.
    caret().MoveToPoint({3000, 3900}, 0);
    EXPECT_EQ(caret().GetTextBlock(), blockB);
    caret().MoveToPoint({6000, 5000}, 0);
    EXPECT_EQ(caret().GetTextBlock(), nullptr);
}

TEST_F(CTextCaretTest, HitTestingADrawingFindsNoBlock) {
    CRectObList* block = blockA;
    CRectObList* word = W(0);
    EXPECT_EQ(caret().HitTestText({6000, 5000}, 0, block, word), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(word, nullptr);
    EXPECT_EQ(drawing->GetLastHit(), CRectObList::HitBody); // tested, and passed over
}

// The hit walk that starts where the extents index says an object can first hold the point
// answers the block and word of the walk over every object and leaves every object's last hit
// as that walk does: random documents of text blocks, empty blocks and drawings, some with
// rectangles turned over or of no size, frames moved between hits, random earlier hit codes.
TEST_F(CTextCaretTest, HitTestingFromTheIndexAsOverEveryObject) {
    std::mt19937 random(11);
    auto coordinate = [&](std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    };
    auto anyRect = [&] {
        return LRect(coordinate(0, 8000), coordinate(0, 23000), coordinate(0, 8000),
                     coordinate(0, 23000));
    };
    // Every object of the tree with its last hit code, depth first.
    std::vector<std::pair<CRectObList*, std::int16_t>> codes;
    std::function<void(CRectObList&)> collect = [&](CRectObList& list) {
        for (CObject* object : list)
            if (CRectObList* child = CRectObList::AsList(object)) {
                codes.emplace_back(child, child->GetLastHit());
                collect(*child);
            }
    };
    for (int trial = 0; trial < 40; ++trial) {
        BuildDocument();
        CRectObList& root = document->GetRootList();
        for (int i = coordinate(0, 90); i > 0; --i) {
            CRectObList* object = nullptr;
            const std::int32_t line = coordinate(0, 19);
            const std::int32_t page = coordinate(0, 1);
            switch (coordinate(0, 5)) {
            case 0:
            case 1: {
                std::vector<WordRow> words;
                for (int w = coordinate(0, 3); w > 0; --w)
                    words.push_back({coordinate(0, 3) ? "ab" : nullptr, 1});
                const auto left = static_cast<std::int16_t>(coordinate(500, 5000));
                object = Block(left, static_cast<std::int16_t>(left + coordinate(400, 3000)),
                               BaseLine(line, page), words);
                break;
            }
            case 2: {
                auto* shape = new CRectangle;
                shape->GetBoundsRect() = anyRect();
                shape->GetFrameRect() = shape->GetBoundsRect();
                object = new CDiagram;
                object->AddTail(shape);
                object->GetBoundsRect() = shape->GetBoundsRect();
                object->GetFrameRect() = object->GetBoundsRect();
                break;
            }
            case 3: // an empty block
                object = new CAbzatz;
                object->GetFrameRect() = anyRect();
                break;
            default: // a block of a word with its rectangles anywhere, turned over or flat
                object = Block(1000, 3000, BaseLine(line, page), {{"cd", 0}});
                object->GetFrameRect() = anyRect();
                if (coordinate(0, 1))
                    object->GetBoundsRect() = anyRect();
                if (coordinate(0, 3) == 0)
                    object->GetFrameRect().bottom = object->GetFrameRect().top;
                break;
            }
            JournalAddTail(object, root);
        }
        for (int query = 0; query < 30; ++query) {
            codes.clear();
            collect(root);
            if (coordinate(0, 2) == 0) { // a frame moved, not journaled
                CRectObList* object = codes[static_cast<std::size_t>(coordinate(
                                                0, static_cast<std::int32_t>(codes.size() - 1)))]
                                          .first;
                object->GetFrameRect().OffsetRect(0, coordinate(-3000, 3000));
            }
            for (int n = coordinate(0, 5); n > 0; --n)
                codes[static_cast<std::size_t>(
                          coordinate(0, static_cast<std::int32_t>(codes.size() - 1)))]
                    .first->SetLastHit(static_cast<std::int16_t>(coordinate(-1, 8)));
            codes.clear();
            collect(root);
            const auto before = codes;
            const LPoint point{coordinate(0, 8000), coordinate(0, 23000)};
            struct Answer {
                std::int16_t code;
                CRectObList* block;
                CRectObList* word;
                std::vector<std::pair<CRectObList*, std::int16_t>> codes;
            } answers[2];
            for (int indexed = 0; indexed < 2; ++indexed) {
                for (const auto& [object, code] : before)
                    object->SetLastHit(code);
                ExtentIndex::SetMode(indexed ? ExtentIndex::Mode::Always : ExtentIndex::Mode::Off);
                Answer& answer = answers[indexed];
                answer.code = caret().HitTestText(point, 0, answer.block, answer.word);
                codes.clear();
                collect(root);
                answer.codes = codes;
            }
            ExtentIndex::SetMode(ExtentIndex::Mode::Long);
            SCOPED_TRACE("trial " + std::to_string(trial) + " query " + std::to_string(query));
            EXPECT_EQ(answers[1].code, answers[0].code);
            EXPECT_EQ(answers[1].block, answers[0].block);
            EXPECT_EQ(answers[1].word, answers[0].word);
            ASSERT_EQ(answers[1].codes, answers[0].codes);
        }
    }
}

TEST_F(CTextCaretTest, TheFormatWordIsTheNearestOtherTextWordPreferringTheCaretsBlock) {
    const struct {
        int at;
        int expected;
    } cases[] = {
        {7, 8},  // first word of B: the next word of B, not A's text before it
        {8, 7},  // the previous word of the block first
        {3, 2},  // on the ink word: the text word before it
        {9, 10}, // first word of C, past the drawing
    };
    for (const auto& test : cases) {
        Put(test.at, 0);
        EXPECT_EQ(NumberOf(caret().FindFormatWord()), test.expected) << "at word " << test.at;
    }
    // A block of ink alone takes an earlier block's text, before a later one's.
    for (int k : {7, 8}) {
        W(k)->AddStroke(MakeStroke({{2100, 3500}, {2150, 3700}}));
        W(k)->ClearText();
    }
    Put(7, 0);
    EXPECT_EQ(NumberOf(caret().FindFormatWord()), 6);
    caret().Clear();
    EXPECT_EQ(caret().FindFormatWord(), nullptr);
}

TEST_F(CTextCaretTest, ShowsAndHidesNestUnlessSuppressed) {
    CRecordingSystemCaret system;
    const HWND window = HWND::FromValue(7);
    const RECT device{0, 0, 850, 1100};
    const LRect page(0, 0, 8500, 11000);
    CCoordMapper mapper(&device, &page);
    Put(1, 2); // top-left (2650, 750): (265, 75) on the device

    caret().CreateSystemCaret(window, &mapper);
    caret().ShowSystemCaret(window, &mapper);
    caret().ShowSystemCaret(window, &mapper);
    EXPECT_EQ(caret().GetShowCount(), 2);
    caret().HideSystemCaret(window);
    EXPECT_TRUE(system.IsVisible());
    caret().HideSystemCaret(window);
    EXPECT_FALSE(system.IsVisible());
    caret().SetSuppressed(1);
    caret().ShowSystemCaret(window, &mapper);
    caret().HideSystemCaret(window);
    EXPECT_EQ(caret().GetShowCount(), 0);
    caret().DestroySystemCaret();
    EXPECT_EQ(system.Calls(), (std::vector<std::string>{
                                  "CreateCaret 7 2 50 -> 1", "SetCaretPos 265 75 -> 1",
                                  "ShowCaret 7 -> 1", "SetCaretPos 265 75 -> 1", "HideCaret 7 -> 1",
                                  "SetCaretPos 265 75 -> 1", "DestroyCaret -> 1"}));

    // Twice the zoom, twice the height.
    const RECT zoomed{0, 0, 1700, 2200};
    CCoordMapper closer(&zoomed, &page);
    system.Clear();
    caret().CreateSystemCaret(window, &closer);
    EXPECT_EQ(system.Calls(), std::vector<std::string>{"CreateCaret 7 2 100 -> 1"});
    EXPECT_EQ(system.GetHeight(), 100);
    caret().DestroySystemCaret();
}

TEST_F(CTextCaretTest, CopiesAndComparisonsCoverEveryFieldButTheStoredPoint) {
    Put(4, 2);
    caret().SetStoredPoint({5, 6});
    CTextCaret copy(caret());
    EXPECT_TRUE(copy == caret());
    EXPECT_EQ(copy.GetDocument(), document.get());
    EXPECT_EQ(copy.GetStoredPoint(), LPoint{}); // not copied
    copy.SetStoredPoint({9, 9});
    EXPECT_FALSE(copy != caret());
    copy.SetSuppressed(1);
    EXPECT_TRUE(copy != caret());
    copy.CopyFrom(caret());
    EXPECT_TRUE(copy == caret());
    EXPECT_EQ(std::string(copy.GetRuntimeClass()->m_lpszClassName), "CTextCaret");

    // The stored point: the word's caret point, or the absent x without a word.
    LPoint point;
    W(4)->GetCaretPoint(point, 2);
    caret().RefreshStoredPoint();
    EXPECT_EQ(caret().GetStoredPoint(), point);
    EXPECT_EQ(point.y, BaseLine(1) - 1);
    caret().Clear();
    caret().RefreshStoredPoint();
    EXPECT_EQ(caret().GetStoredPoint(), (LPoint{CTextCaret::NoStoredX, point.y}));

    PageMetrics.lineSpacing = 320;
    const CTextCaret fresh;
    EXPECT_EQ(fresh.GetHeight(), 320);
    EXPECT_EQ(fresh.GetX(), 0);
    EXPECT_EQ(fresh.GetWord(), nullptr);
    EXPECT_EQ(fresh.GetDocument(), nullptr);
    document->MakeCurrent();
}

} // namespace
