// The placement walks over generated documents of text blocks and drawings against the plain
// walks: the neighbour gap that works out every element's whole frame and its pages from it, and
// the target search that tests every child against the reference before it looks for the best.
// The walks under test use the extents index on every list, however short.
#include "model/Diagram.h"
#include "model/ExtentIndex.h"
#include "model/MulDiv32.h"
#include "tests/model/AbzatzFixture.h"
#include "tests/model/ObjectTrees.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class PlacementWalkTest : public AbzatzFixture {
protected:
    PlacementWalkTest() { ExtentIndex::SetMode(ExtentIndex::Mode::Always); }
    ~PlacementWalkTest() override {
        PageMetrics = m_saved;
        ExtentIndex::SetMode(ExtentIndex::Mode::Long);
    }

    // count text blocks of ink words and drawings of one stroke over four pages, appended to
    // root, with leading spaces of every kind; some frames fitted, some reaching far down, some
    // on one line.
    template <class Uniform>
    static void Generate(CRectObList& root, int count, Uniform& uniform) {
        const std::int16_t spaces[] = {Unset16, 0, 100, 700, 30000};
        for (int i = 0; i < count; ++i) {
            const std::int32_t page = uniform(0, 3) * 11000;
            const std::int32_t x = 1000 + 500 * uniform(0, 12);
            if (uniform(0, 2) > 0) {
                std::vector<CLogos*> words;
                const int line = uniform(0, 18);
                for (int w = uniform(1, 4); w > 0; --w) {
                    CLogos* word = Word(std::string(std::size_t(uniform(1, 6)), 'a').c_str(),
                                        x + 700 * w, line + uniform(0, 2));
                    word->OffsetBy(LSize{0, page});
                    words.push_back(word);
                }
                const bool indents = uniform(0, 1) == 1;
                auto block = Block(words, indents ? static_cast<std::int16_t>(x) : Unset16,
                                   indents ? static_cast<std::int16_t>(x + 3000) : Unset16,
                                   CAbzatz::AlignLeft, false);
                block->UpdateFrameRect(LRect{1, 1, 1, 1});
                if (uniform(0, 3) == 0)
                    block->FitFrameToNeighbours(&root);
                JournalAddTail(block.release(), root);
            } else {
                const std::int32_t y = page + 750 + 400 * uniform(0, 25);
                auto* drawing = new CDiagram;
                drawing->AddTail(MakeCluster(
                    {MakeStroke({{x, y}, {x + 100 * uniform(1, 30), y + 100 * uniform(0, 40)}})}));
                drawing->RecalcBounds();
                LRect frame = drawing->GetBoundsRect();
                if (const int kind = uniform(0, 2); kind == 1)
                    frame.bottom += 100 * uniform(1, 200); // reaching far down
                else if (kind == 2)
                    frame.bottom = frame.top; // a frame on one line
                drawing->SetFrameRect(frame);
                JournalAddTail(drawing, root);
            }
            CRectObList::AsList(root.GetTail())->SetLeadingSpace(spaces[uniform(0, 4)]);
        }
        root.RecalcBounds();
        root.SetFrameRect(root.GetBoundsRect());
    }

private:
    PageMetricsValues m_saved = PageMetrics;
};

LRect Placement(CRectObList& object, std::int16_t frameFlag) {
    LRect rect;
    if (frameFlag)
        object.CalcFrameRect(rect);
    else
        object.GetBoundsCopy(rect);
    return rect;
}

// Every element's whole placement rectangle, and its pages from its own CalcFrameRect.
CRectObList* PlainNeighbourGap(CRectObList& own, CRectObList& list, std::int32_t* gap,
                               std::int16_t flag, std::int16_t frameFlag) {
    auto gap16 = [](std::int64_t g) {
        return static_cast<std::int16_t>(std::min<std::int64_t>(g, Unset16 - 1));
    };
    const LRect rect = Placement(own, frameFlag);
    CRectObList* answer = nullptr;
    std::int16_t gapAbove = Unset16, gapBelow = Unset16;
    for (CObject* child : list) {
        CRectObList* element = CRectObList::AsList(child);
        if (!element || element == &own)
            continue;
        const LRect other = Placement(*element, frameFlag);
        if (!(other.right > rect.left && other.left < rect.right))
            continue;
        const std::int64_t g = std::int64_t{rect.top} - other.bottom;
        if (g >= 0) {
            if (gap) {
                if (g < *gap) {
                    *gap = Clamp32(g);
                    answer = element;
                }
            } else if (element->GetBottomPageStart() == own.GetTopPageStart() &&
                       gap16(g) < gapAbove) {
                gapAbove = gap16(g);
                answer = element;
            }
            continue;
        }
        if (other.top < rect.bottom || flag) {
            if (gap && g < *gap) {
                *gap = Clamp32(g);
                answer = element;
            }
            continue;
        }
        if (element->GetTopPageStart() != own.GetBottomPageStart())
            continue;
        const std::int16_t h = gap16(std::int64_t{other.top} - rect.bottom);
        if (h < element->GetLeadingSpace())
            element->SetLeadingSpace(h);
        gapBelow = std::min(gapBelow, h);
    }
    if (!gap) {
        if (gapAbove != Unset16)
            own.SetLeadingSpace(gapAbove);
        else if (own.GetLeadingSpace() == Unset16 && gapBelow != Unset16)
            own.SetLeadingSpace(gapBelow);
    }
    return answer;
}

struct State {
    std::vector<std::int16_t> spaces;
    std::vector<LRect> frames;
    bool operator==(const State&) const = default;
};

State StateOf(CRectObList& list) {
    State state;
    for (CObject* child : list) {
        CRectObList* element = CRectObList::AsList(child);
        if (!element)
            continue;
        state.spaces.push_back(element->GetLeadingSpace());
        // Read as it stands: the writable form would tell the index of a change.
        state.frames.push_back(std::as_const(*element).GetFrameRect());
    }
    return state;
}

void SetSpaces(CRectObList& list, const std::vector<std::int16_t>& spaces) {
    std::size_t i = 0;
    for (CObject* child : list)
        if (CRectObList* element = CRectObList::AsList(child))
            element->SetLeadingSpace(spaces[i++]);
}

TEST_F(PlacementWalkTest, AnswersAndLeadingSpacesAsThePlainWalk) {
    std::mt19937 random(2812);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        PageMetrics.height = static_cast<std::int16_t>(uniform(0, 3) == 0 ? 0 : 11000);
        CRectObList root;
        const int count = uniform(1, 30);
        Generate(root, count, uniform);
        CRectObList* own = CRectObList::AsList(root.GetAt(root.FindIndex(uniform(0, count - 1))));
        const State before = StateOf(root);
        for (const std::int16_t frameFlag : {0, 1})
            for (const std::int16_t flag : {0, 1})
                for (const bool output : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "round " << round << " frame " << frameFlag
                                                    << " flag " << flag << " output " << output);
                    SetSpaces(root, before.spaces);
                    std::int32_t plainGap = Largest32;
                    CRectObList* plain = PlainNeighbourGap(*own, root, output ? &plainGap : nullptr,
                                                           flag, frameFlag);
                    const State plainState = StateOf(root);
                    SetSpaces(root, before.spaces);
                    std::int32_t gap = Largest32;
                    EXPECT_EQ(
                        own->FindNeighbourGap(&root, output ? &gap : nullptr, flag, frameFlag),
                        plain);
                    EXPECT_EQ(gap, plainGap);
                    EXPECT_EQ(StateOf(root), plainState);
                    EXPECT_EQ(plainState.frames, before.frames);
                    compared += plain ? 1 : 0;
                }
        DisposeChildren(root);
    }
    // The generated documents have neighbours to find.
    EXPECT_GT(compared, 400);
}

// What a frame walk reads and changes: every element's bounds, frame and leading space, and a
// block's indents and its words' lines, baselines and bounds. Read through the const forms: a
// writable one would tell the index of a change.
std::string Described(CRectObList& root, const CRectObList* answer) {
    std::ostringstream out;
    auto rect = [&out](const LRect& r) {
        out << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ' ';
    };
    int index = 0;
    for (CObject* child : root) {
        CRectObList* element = CRectObList::AsList(child);
        out << (element == answer ? "* " : "") << index++ << ' '
            << element->GetRuntimeClass()->m_lpszClassName << ' ' << element->GetLeadingSpace()
            << ' ';
        rect(std::as_const(*element).GetBoundsRect());
        rect(std::as_const(*element).GetFrameRect());
        if (auto* block = dynamic_cast<CAbzatz*>(element)) {
            out << block->GetStoredFirstIndent() << ' ';
            for (CObject* item : *block) {
                const auto* word = static_cast<const CLogos*>(item);
                out << '[' << word->GetStoredLine() << ' ' << word->GetBaseLineOffset() << ' ';
                rect(word->GetBoundsRect());
                out << ']';
            }
        }
        out << '\n';
    }
    return out.str();
}

// Random edits through the operations that change what a block's or drawing's frame is taken
// from, each followed by the frame walks of LayoutObject (and of a flagged caller) and of
// ReflowTail from a few elements; the same run with the index off is the plain walk. The index
// lives across the edits, so every change must reach it.
TEST_F(PlacementWalkTest, FrameWalksBetweenEditsAsThePlainWalk) {
    const PageMetricsValues metrics = PageMetrics;
    int answered = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::string> trace[2];
        for (int run = 0; run < 2; ++run) {
            std::mt19937 random(static_cast<unsigned>(round) + 2800);
            auto uniform = [&](int low, int high) {
                return std::uniform_int_distribution<int>(low, high)(random);
            };
            ExtentIndex::SetMode(run == 0 ? ExtentIndex::Mode::Off : ExtentIndex::Mode::Always);
            PageMetrics = metrics;
            CRectObList root;
            Generate(root, uniform(2, 50), uniform);
            if (uniform(0, 3) == 0) // above the first page
                for (CObject* child : root)
                    CRectObList::AsList(child)->OffsetBy(LSize{0, -22000});
            if (uniform(0, 3) == 0) // no pages
                PageMetrics.height = 0;
            auto element = [&] {
                return CRectObList::AsList(
                    root.GetAt(root.FindIndex(uniform(0, root.GetCount() - 1))));
            };
            // A word of a random block, its head or tail more often than not.
            auto word = [&]() -> CLogos* {
                auto* block = dynamic_cast<CAbzatz*>(element());
                if (!block || block->GetCount() == 0)
                    return nullptr;
                const int count = block->GetCount();
                const int at = uniform(0, 3) == 0 ? uniform(0, count - 1)
                                                  : (uniform(0, 1) == 0 ? 0 : count - 1);
                return static_cast<CLogos*>(block->GetAt(block->FindIndex(at)));
            };
            CDiagram* away = nullptr;
            for (int step = 0; step < 60 && root.GetCount() > 0; ++step) {
                const LSize move{500 * uniform(-4, 4), 250 * uniform(-20, 20)};
                switch (uniform(0, 15)) {
                case 0:
                    element()->OffsetBy(move);
                    break;
                case 1: // the word's line is forgotten
                    if (CLogos* w = word())
                        w->OffsetBy(move);
                    break;
                case 2:
                    if (CLogos* w = word())
                        w->SetLine(uniform(0, 3) == 0 ? CRectObList::NoLine
                                                      : static_cast<std::int16_t>(uniform(-2, 40)));
                    break;
                case 3:
                    if (CLogos* w = word()) // perhaps onto another page
                        w->SetBaseLineOffset(static_cast<std::int16_t>(
                            uniform(0, 1) == 0 ? 100 * uniform(-5, 30) : 2500 * uniform(-6, 6)));
                    break;
                case 4:
                    if (CLogos* w = word())
                        w->FitBaselineToLines(0, nullptr);
                    break;
                case 5:
                    if (auto* block = dynamic_cast<CAbzatz*>(element())) {
                        if (uniform(0, 1) == 0)
                            block->SetLeftIndent(uniform(0, 4) == 0 ? Unset16
                                                                    : 500 * uniform(0, 14));
                        else
                            block->SetFirstIndent(static_cast<std::int16_t>(500 * uniform(-12, 4)));
                    }
                    break;
                case 6: // a block loses its head or tail, perhaps its last word
                    if (auto* block = dynamic_cast<CAbzatz*>(element()); block && block->GetCount())
                        DeleteWithUndo(uniform(0, 1) == 0 ? JournalRemoveHead(*block)
                                                          : JournalRemoveTail(*block));
                    break;
                case 7: // a word joins a block at either end
                    if (auto* block = dynamic_cast<CAbzatz*>(element())) {
                        CLogos* w = Word("aa", 1000 + 500 * uniform(0, 12), uniform(0, 20));
                        w->OffsetBy(LSize{0, 11000 * uniform(0, 3)});
                        if (uniform(0, 1) == 0)
                            JournalAddHead(w, *block);
                        else
                            JournalAddTail(w, *block);
                        if (uniform(0, 1) == 0)
                            block->RecalcBounds();
                    }
                    break;
                case 8:
                    if (auto* block = dynamic_cast<CAbzatz*>(element());
                        block && block->GetCount()) {
                        block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
                        block->RecalcBounds();
                    }
                    break;
                case 9: { // a frame of one line, none, reaching far or missing the bounds
                    CRectObList* e = element();
                    LRect frame = e->GetBoundsRect();
                    const int kind = uniform(0, 4);
                    if (kind == 0)
                        frame.bottom = frame.top;
                    else if (kind == 1)
                        frame = EmptyLRect;
                    else if (kind == 2)
                        frame.OffsetRect(LSize{0, 11000 * uniform(-2, 2)});
                    else if (kind == 3)
                        frame = LRect{frame.right, frame.bottom, frame.left, frame.top};
                    e->SetFrameRect(frame);
                    break;
                }
                case 10: // an element goes, or a new one comes in at the head or the tail
                    if (uniform(0, 1) == 0) {
                        const POSITION at = root.FindIndex(uniform(0, root.GetCount() - 1));
                        CObject* gone = root.GetAt(at);
                        if (gone == away)
                            away = nullptr;
                        JournalRemoveAt(at, root);
                        CRectObList holder;
                        holder.AddTail(gone);
                        DisposeChildren(holder);
                    } else {
                        CRectObList more;
                        Generate(more, 1, uniform);
                        CObject* added = JournalRemoveHead(more);
                        if (uniform(0, 1) == 0)
                            JournalAddHead(added, root);
                        else
                            JournalAddTail(added, root);
                    }
                    break;
                case 11:
                    PageMetrics.height = static_cast<std::int16_t>(
                        uniform(0, 4) == 0 ? uniform(-1, 0) : 5000 * uniform(1, 3));
                    PageMetrics.lineSpacing =
                        static_cast<std::int16_t>(uniform(0, 5) == 0 ? 0 : 100 * uniform(3, 6));
                    PageMetrics.top = static_cast<std::int16_t>(250 * uniform(0, 4));
                    break;
                case 12:
                    element()->UpdateFrameRect(LRect{1, 1, 1, 1});
                    break;
                case 13: // a word's bounds moved from outside, its line kept
                    if (CLogos* w = word())
                        w->GetBoundsRect().OffsetRect(move);
                    break;
                case 14: // a drawing's frame away from its content, so that its frame comes
                         // from a child; later that child moves, the drawing's rectangles kept
                    if (away && uniform(0, 1) == 0) {
                        CRectObList::AsList(away->GetHead())->OffsetBy(move);
                    } else if (auto* drawing = dynamic_cast<CDiagram*>(element());
                               drawing && drawing->GetCount()) {
                        LRect frame = std::as_const(*drawing).GetBoundsRect();
                        frame.OffsetRect(LSize{0, 250 * uniform(-60, 60)});
                        drawing->SetFrameRect(frame);
                        away = drawing;
                    }
                    break;
                default:
                    element()->SetLeadingSpace(static_cast<std::int16_t>(
                        uniform(0, 3) == 0 ? Unset16 : 100 * uniform(0, 8)));
                    break;
                }
                if (root.GetCount() == 0)
                    break;
                // Measured from a few elements: the others' frames are the ones the index keeps.
                for (int query = 0; query < 3; ++query) {
                    CRectObList* own = element();
                    const std::int16_t flag = uniform(0, 3) == 0 ? 1 : 0;
                    CRectObList* answer = own->FindNeighbourGap(&root, nullptr, flag, 1);
                    answered += answer ? 1 : 0;
                    trace[run].push_back(Described(root, answer));
                }
                // And the walk of ReflowTail, with an output gap that may already be small.
                CRectObList* own = element();
                std::int32_t gap = uniform(0, 3) == 0 ? 200 * uniform(-5, 20) : Largest32;
                CRectObList* answer = own->FindNeighbourGap(&root, &gap, uniform(0, 3) == 0, 1);
                trace[run].push_back(Described(root, answer) + std::to_string(gap));
            }
            DisposeChildren(root);
        }
        ASSERT_EQ(trace[1].size(), trace[0].size()) << "round " << round;
        for (std::size_t step = 0; step < trace[0].size(); ++step)
            ASSERT_EQ(trace[1][step], trace[0][step]) << "round " << round << " step " << step;
    }
    PageMetrics = metrics;
    EXPECT_GT(answered, 1200);
}

// A block that the index has cached beside the measured block, or reaching across its top,
// until one edit of what its frame is taken from brings its frame above it on its page; the
// walk after the edit must see the block as the plain walk does.
TEST_F(PlacementWalkTest, AnEditOfWhatACachedFrameIsTakenFromIsSeen) {
    struct Case {
        const char* name;
        bool beside; // the block at x 5000 with its indent there, else at x 3000
        // Its last word on line 1 of the next page, else on line 12 (line 6 beside).
        bool tailNextPage;
        void (*edit)(CAbzatz& block);
    };
    auto tail = [](CAbzatz& block) { return static_cast<CLogos*>(block.GetTail()); };
    static CLogos* (*const lastWord)(CAbzatz&) = +tail;
    const Case cases[] = {
        {"first-line indent", true, false, [](CAbzatz& b) { b.SetFirstIndent(-2000); }},
        {"left indent", true, false, [](CAbzatz& b) { b.SetLeftIndent(3000); }},
        {"line of the last word", false, false, [](CAbzatz& b) { lastWord(b)->SetLine(6); }},
        {"last word removed", false, false,
         [](CAbzatz& b) { DeleteWithUndo(JournalRemoveTail(b)); }},
        {"word added at the end", false, false,
         [](CAbzatz& b) {
             CLogos* word = Word("a", 3000, 6);
             word->OffsetBy(LSize{0, 22000});
             word->GetLine();
             JournalAddTail(word, b);
         }},
        {"baseline of the last word", false, true,
         [](CAbzatz& b) {
             lastWord(b)->SetBaseLineOffset(lastWord(b)->GetBaseLineOffset() - 11000);
         }},
        {"last word moved from outside", false, true,
         [](CAbzatz& b) {
             lastWord(b)->GetBoundsRect().OffsetRect(LSize{0, -11000});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool found[2] = {};
        std::int16_t space[2] = {};
        for (int run = 0; run < 2; ++run) {
            ExtentIndex::SetMode(run == 0 ? ExtentIndex::Mode::Off : ExtentIndex::Mode::Always);
            CRectObList root;
            // Blocks on the first two pages, beside the measured one.
            auto placed = [](const char* text, std::int32_t x, int line, int page) {
                CLogos* word = Word(text, x, line);
                word->OffsetBy(LSize{0, 11000 * page});
                word->GetLine();
                return word;
            };
            for (int i = 0; i < 40; ++i) {
                auto filler = Block({placed("a", 1000, 1 + i % 18, i / 20)}, 1000, 2000,
                                    CAbzatz::AlignLeft, false);
                JournalAddTail(filler.release(), root);
            }
            const std::int32_t x = c.beside ? 5000 : 3000;
            std::vector<CLogos*> words = {placed("a", x, 2, 2), placed("a", x, 5, 2)};
            words.push_back(c.tailNextPage ? placed("a", x, 1, 3)
                                           : placed("a", x, c.beside ? 6 : 12, 2));
            auto block =
                Block(words, static_cast<std::int16_t>(x), 7000, CAbzatz::AlignLeft, false);
            CAbzatz* cached = block.get();
            JournalAddTail(block.release(), root);
            auto own = Block({placed("aaaa", 3000, 10, 2)}, 3000, 7000, CAbzatz::AlignLeft, false);
            own->SetLeadingSpace(Unset16);
            CAbzatz* measured = own.get();
            JournalAddTail(own.release(), root);
            EXPECT_EQ(measured->FindNeighbourGap(&root, nullptr, 0, 1), nullptr);
            c.edit(*cached);
            found[run] = measured->FindNeighbourGap(&root, nullptr, 0, 1) == cached;
            space[run] = measured->GetLeadingSpace();
            DisposeChildren(root);
        }
        EXPECT_TRUE(found[0]); // the edit brings the block above
        EXPECT_EQ(found[1], found[0]);
        EXPECT_EQ(space[1], space[0]);
    }
}

// Documents laid out in four columns far apart, long enough for the index to pass over runs of
// elements beside the one measured, changed between the walks through the operations that move
// elements (into the gaps between the columns too), change their indents, frames and bounds,
// and change the list with and without the journal. Rectangles come either way round; pages may
// have no height.
class ColumnsWalkTest : public PlacementWalkTest {
protected:
    template <class Uniform>
    static std::int32_t ColumnX(Uniform& uniform) {
        return 1000 + 6000 * uniform(0, 3) + 100 * uniform(0, 10);
    }

    template <class Uniform>
    static LRect OddRect(Uniform& uniform) {
        const std::int32_t x = ColumnX(uniform), y = uniform(0, 3) * 11000 + 100 * uniform(0, 100);
        LRect rect{x, y, x + 100 * uniform(0, 15), y + 100 * uniform(0, 40)};
        if (uniform(0, 3) == 0)
            std::swap(rect.left, rect.right);
        if (uniform(0, 3) == 0)
            std::swap(rect.top, rect.bottom);
        return rect;
    }

    // A text block of ink words or a drawing of one stroke in one of the columns.
    template <class Uniform>
    static CRectObList* Element(Uniform& uniform) {
        const std::int32_t page = uniform(0, 3) * 11000;
        const std::int32_t x = ColumnX(uniform);
        if (uniform(0, 1) == 0) {
            std::vector<CLogos*> words;
            const int line = uniform(0, 18);
            for (int w = uniform(1, 3); w > 0; --w) {
                CLogos* word = Word("aa", x + 300 * w, line + uniform(0, 2));
                word->OffsetBy(LSize{0, page});
                words.push_back(word);
            }
            auto block = Block(words, Unset16, Unset16, CAbzatz::AlignLeft, false);
            if (const int indents = uniform(0, 2); indents > 0) // some either way round
                block->SetIndentsUnsnapped(static_cast<std::int16_t>(indents == 1 ? x : x + 1500),
                                           static_cast<std::int16_t>(indents == 1 ? x + 1500 : x));
            block->UpdateFrameRect(LRect{1, 1, 1, 1});
            return block.release();
        }
        const std::int32_t y = page + 750 + 400 * uniform(0, 25);
        auto* drawing = new CDiagram;
        drawing->AddTail(MakeCluster(
            {MakeStroke({{x, y}, {x + 100 * uniform(1, 15), y + 100 * uniform(0, 40)}})}));
        drawing->RecalcBounds();
        drawing->SetFrameRect(uniform(0, 2) == 0 ? OddRect(uniform) : drawing->GetBoundsRect());
        if (uniform(0, 4) == 0)
            drawing->GetBoundsRect() = OddRect(uniform);
        return drawing;
    }

    static void Dispose(CObject* object) {
        CRectObList trash;
        trash.AddTail(object);
        DisposeChildren(trash);
    }

    // One change of root through one of the operations.
    template <class Uniform>
    static void Change(CRectObList& root, Uniform& uniform) {
        const POSITION position = root.FindIndex(uniform(0, root.GetCount() - 1));
        CRectObList* element = CRectObList::AsList(root.GetAt(position));
        auto* block = dynamic_cast<CAbzatz*>(element);
        const std::int32_t x = ColumnX(uniform) + 3000 * uniform(0, 1);
        const auto side = [&] {
            return uniform(0, 4) == 0
                       ? Unset16
                       : static_cast<std::int16_t>(ColumnX(uniform) + 3000 * uniform(0, 1));
        };
        switch (uniform(0, 9)) {
        case 0:
            if (block)
                block->SetIndentsUnsnapped(side(), side());
            break;
        case 1:
            if (block && uniform(0, 1))
                block->SetLeftIndent(x);
            else if (block)
                block->SetRightIndent(x + 1000);
            break;
        case 2:
            if (element)
                element->SetFrameRect(OddRect(uniform));
            break;
        case 3:
            if (element)
                element->GetBoundsRect() = OddRect(uniform);
            break;
        case 4:
            if (element)
                element->OffsetBy(LSize{3000 * uniform(-1, 1), 500 * uniform(-2, 2)});
            break;
        case 5:
            JournalInsertAfter(position, Element(uniform), root);
            break;
        case 6:
            if (root.GetCount() > 1) {
                CObject* removed = root.GetAt(position);
                JournalRemoveAt(position, root);
                Dispose(removed);
            }
            break;
        case 7: // without the journal: the list's change count tells
            if (uniform(0, 2) == 0)
                root.AddTail(MakeStroke({{x, 100}, {x + 50, 200}}));
            else if (uniform(0, 1) && root.GetCount() > 1) {
                CObject* removed = root.GetAt(position);
                root.RemoveAt(position);
                Dispose(removed);
            } else {
                root.AddTail(Element(uniform));
            }
            break;
        case 8:
            if (element && uniform(0, 1))
                element->ExtendFrame();
            else if (element)
                element->FitFrameToNeighbours(&root);
            break;
        default:
            if (block) {
                CRectObList* other = CRectObList::AsList(
                    root.GetAt(root.FindIndex(uniform(0, root.GetCount() - 1))));
                if (other)
                    block->ApplyFormat(other, nullptr);
            }
            break;
        }
    }
};

TEST_F(ColumnsWalkTest, GapsOnBoundsAsThePlainWalkThroughChanges) {
    std::mt19937 random(2814);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    int found = 0, lowered = 0, passed = 0;
    for (int round = 0; round < 40; ++round) {
        PageMetrics.height = static_cast<std::int16_t>(uniform(0, 3) == 0 ? 0 : 11000);
        CRectObList root;
        for (int i = uniform(1, 600); i > 0; --i) {
            JournalAddTail(Element(uniform), root);
            CRectObList::AsList(root.GetTail())->SetLeadingSpace(uniform(0, 1) ? Unset16 : 30000);
        }
        for (int step = 0; step < 30; ++step) {
            Change(root, uniform);
            // An element of the document, or a block of one word outside it, in a column or
            // between two, anywhere down the pages.
            std::unique_ptr<CAbzatz> probe;
            CRectObList* own = nullptr;
            if (uniform(0, 1)) {
                own = CRectObList::AsList(
                    root.GetAt(root.FindIndex(uniform(0, root.GetCount() - 1))));
            } else {
                CLogos* word = Word("aaa", ColumnX(uniform) + 3000 * uniform(0, 1), uniform(1, 19));
                word->OffsetBy(LSize{0, 11000 * uniform(0, 4)});
                probe = Block({word}, Unset16, Unset16, CAbzatz::AlignLeft, false);
                probe->UpdateFrameRect(LRect{1, 1, 1, 1});
                own = probe.get();
            }
            if (!own)
                continue;
            const State before = StateOf(root);
            const std::int16_t ownSpace = own->GetLeadingSpace();
            LRect ownBounds;
            own->GetBoundsCopy(ownBounds);
            if (const ExtentIndex* index = ExtentIndex::For(root))
                passed += index->BoundsSides().BesideFrom(0, ownBounds.left, ownBounds.right) > 0;
            for (const std::int16_t flag : {0, 1})
                for (const bool output : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "round " << round << " step " << step
                                                    << " flag " << flag << " output " << output);
                    const std::int32_t start = uniform(0, 1) ? Largest32 : 100 * uniform(-5, 50);
                    SetSpaces(root, before.spaces);
                    own->SetLeadingSpace(ownSpace);
                    std::int32_t plainGap = start;
                    CRectObList* plain =
                        PlainNeighbourGap(*own, root, output ? &plainGap : nullptr, flag, 0);
                    const State plainState = StateOf(root);
                    const std::int16_t plainSpace = own->GetLeadingSpace();
                    SetSpaces(root, before.spaces);
                    own->SetLeadingSpace(ownSpace);
                    std::int32_t gap = start;
                    ASSERT_EQ(own->FindNeighbourGap(&root, output ? &gap : nullptr, flag, 0),
                              plain);
                    ASSERT_EQ(gap, plainGap);
                    ASSERT_EQ(own->GetLeadingSpace(), plainSpace);
                    ASSERT_TRUE(StateOf(root) == plainState);
                    found += plain ? 1 : 0;
                    lowered += plainState.spaces != before.spaces ? 1 : 0;
                }
        }
        DisposeChildren(root);
    }
    // Neighbours are found, elements below have their leading spaces lowered, and the index
    // passes over runs of elements.
    EXPECT_GT(found, 500);
    EXPECT_GT(lowered, 100);
    EXPECT_GT(passed, 100);
}

// The target search as two walks: every child over the reference first, then the best child.
CRectObList* PlainTargetFor(CRectObList& root, CRectObList* object, CRectObList* reference,
                            std::int16_t& flags) {
    flags = 0;
    if (root.GetCount() == 0) {
        flags |= 2;
        return nullptr;
    }
    object->PrepareFrame();
    if (reference) {
        const LRect referenceFrame = reference->GetFrameRect();
        for (CObject* entry : root) {
            CRectObList* child = CRectObList::AsList(entry);
            LRect overlap;
            if (!child || !overlap.IntersectRect(referenceFrame, child->GetFrameRect()) ||
                child->CanHoldChild(object))
                continue;
            if (child->IsOutside(referenceFrame) == 0)
                object->IsOutside(LRect(child->GetFrameRect()));
        }
    }
    std::int16_t kind = 32;
    CRectObList* best = root.FindBestChildFor(object, kind, 1);
    if (!best) {
        if (kind == 32)
            flags |= 2;
        return nullptr;
    }
    if (kind == 64) {
        flags |= best->CanHoldChild(object) == 1 ? 1 : 4;
        if (best->IsSelected())
            best->SetSelected(FALSE);
    } else {
        flags |= 2;
    }
    return best;
}

// A word without a line is given one when its block's frame is worked out, and that write of
// the word's frame is not put back: the index over the block's words must hear of it, or a walk
// over them would take the word's old frame for its reach.
TEST_F(PlacementWalkTest, AWordGivenItsLineByItsBlocksFrameTellsTheIndex) {
    const std::int32_t spacing = PageMetrics.lineSpacing;
    ASSERT_GT(spacing, 4);
    // The ink ends a quarter of a line above a line's baseline, where the word's line is taken.
    const std::int32_t bottom = PageMetrics.top + 5 * spacing + spacing * 3 / 4;
    auto* head = new CLogos;
    head->AddStroke(MakeStroke({{2000, bottom - 100}, {2200, bottom}}));
    head->SetBaseLineOffset(100);
    head->SetLine(CRectObList::NoLine);
    auto block = Block({head, Word("a", 3000, 8)}, 2000, 6000, CAbzatz::AlignLeft, false);
    ASSERT_NE(ExtentIndex::For(*block), nullptr);
    LRect frame;
    block->CalcFrameRect(frame);
    ASSERT_EQ(head->GetStoredLine(), 6);
    const LRect& cell = std::as_const(*head).GetFrameRect();
    ASSERT_GT(cell.bottom, bottom); // the word's frame now reaches lower than anything before
    EXPECT_EQ((*ExtentIndex::For(*block))[0].reachUpTo, cell.bottom);
}

// New ink as the layout hands it over: a word in a text block or a cluster in a drawing, the
// container framed on its content, the whole tree after the generated document in root.
struct Placed {
    int answer = -1; // the index of the target, -1 for none
    std::int16_t flags = 0;
    State state;
    std::vector<bool> selected;
    LRect itemFrame, containerFrame;
    bool operator==(const Placed&) const = default;
};

TEST_F(PlacementWalkTest, TargetsAsTheTwoWalks) {
    int reframed = 0, merged = 0;
    for (int round = 0; round < 600; ++round) {
        Placed placed[2];
        for (int run = 0; run < 2; ++run) {
            std::mt19937 random(static_cast<unsigned>(round));
            auto uniform = [&](int low, int high) {
                return std::uniform_int_distribution<int>(low, high)(random);
            };
            PageMetrics.height = 11000;
            CRectObList root;
            Generate(root, uniform(0, 30), uniform);
            std::vector<bool> selected;
            for (CObject* child : root)
                CRectObList::AsList(child)->SetSelected(uniform(0, 3) == 0 ? TRUE : FALSE);
            const std::int32_t x = 1000 + 250 * uniform(0, 24);
            const std::int32_t y = uniform(0, 3) * 11000 + 750 + 200 * uniform(0, 50);
            CRectObList* item = nullptr;
            CRectObList* container = nullptr;
            if (uniform(0, 1) == 0) {
                CLogos* word = Word("aaa", x, 1 + uniform(0, 18));
                word->OffsetBy(LSize{0, y - y % 11000});
                container = new CAbzatz;
                container->AddTail(word);
                container->SetFrameRect(word->GetFrameRect());
                item = word;
            } else {
                item = MakeCluster({MakeStroke({{x, y}, {x + 300, y + 100 * uniform(1, 20)}})});
                container = new CDiagram;
                container->AddTail(item);
                container->RecalcBounds();
                if (uniform(0, 1) == 0)
                    container->SetFrameRect(container->GetBoundsRect());
            }
            if (run == 0)
                for (CObject* entry : root) {
                    CRectObList* child = CRectObList::AsList(entry);
                    LRect overlap;
                    if (overlap.IntersectRect(container->GetFrameRect(), child->GetFrameRect()) &&
                        !child->CanHoldChild(item)) {
                        ++reframed;
                        break;
                    }
                }
            Placed& p = placed[run];
            ExtentIndex::SetMode(run == 0 ? ExtentIndex::Mode::Off : ExtentIndex::Mode::Always);
            CRectObList* target = run == 0 ? PlainTargetFor(root, item, container, p.flags)
                                           : root.FindTargetFor(item, container, p.flags);
            int index = 0;
            for (CObject* child : root) {
                if (child == target)
                    p.answer = index;
                p.selected.push_back(CRectObList::AsList(child)->IsSelected() != 0);
                ++index;
            }
            p.state = StateOf(root);
            p.itemFrame = item->GetFrameRect();
            p.containerFrame = container->GetFrameRect();
            merged += run == 0 && (p.flags & 1) ? 1 : 0;
            DisposeChildren(root);
            CRectObList work;
            work.AddTail(container);
            DisposeChildren(work);
        }
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_EQ(placed[1].answer, placed[0].answer);
        EXPECT_EQ(placed[1].flags, placed[0].flags);
        EXPECT_TRUE(placed[1] == placed[0]);
    }
    // Both walks are taken: ink over a block or drawing that would not hold it, and ink that
    // goes into one.
    EXPECT_GT(reframed, 20);
    EXPECT_GT(merged, 20);
}

} // namespace
