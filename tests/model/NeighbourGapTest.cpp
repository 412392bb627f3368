// The neighbour-gap walk over generated documents of text blocks and drawings against the
// plain walk that works out every element's whole frame and its pages from it.
#include "model/Diagram.h"
#include "model/MulDiv32.h"
#include "tests/model/AbzatzFixture.h"
#include "tests/model/ObjectTrees.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// PageMetrics is global and the test changes its height, so the fixture copies it at construction
// and puts it back on destruction, even after a failed expectation.
class NeighbourGapTest : public AbzatzFixture {
protected:
    ~NeighbourGapTest() override { PageMetrics = m_saved; }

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
    // Capping at Unset16 - 1 keeps a measured gap from wrapping in the cast or being mistaken for
    // the "none found" mark. Both callers pass zero or more.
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
        // Only elements sharing some width count. Touching edges do not: with rect.right at 2000,
        // an element starting at 2000 is skipped.
        if (!(other.right > rect.left && other.left < rect.right))
            continue;
        // Widened first, because the difference of two 32-bit coordinates can overflow 32 bits.
        // Zero or more means the element ends at or above the top of own.
        const std::int64_t g = std::int64_t{rect.top} - other.bottom;
        if (g >= 0) {
            // With an output gap the nearest element wins whatever its page; without one, only
            // elements ending on the page where own starts compete. The strict comparisons leave a
            // tie with the earlier element.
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
        // Here g is negative, so an overlapping element beats one that lies clear above: top 1000
        // against bottom 1200 stores -200. A set flag sends elements wholly below this way too, so
        // their leading space stays untouched.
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
        // A neighbour below has its leading space lowered, never raised, and this happens during
        // the walk even when the caller asked for the gap.
        if (h < element->GetLeadingSpace())
            element->SetLeadingSpace(h);
        gapBelow = std::min(gapBelow, h);
    }
    // The gap above replaces whatever own held; the gap below only fills an unset value. With 300
    // above and 120 below, own gets 300.
    if (!gap) {
        if (gapAbove != Unset16)
            own.SetLeadingSpace(gapAbove);
        else if (own.GetLeadingSpace() == Unset16 && gapBelow != Unset16)
            own.SetLeadingSpace(gapBelow);
    }
    return answer;
}

// Holds what a walk may change and what it must leave alone, in list order, so that two runs
// compare with a single ==.
struct State {
    std::vector<std::int16_t> spaces;
    std::vector<LRect> frames;
    bool operator==(const State&) const = default;
};

State StateOf(CRectObList& list) {
    State state;
    for (CObject* child : list) {
        CRectObList* element = CRectObList::AsList(child);
        state.spaces.push_back(element->GetLeadingSpace());
        state.frames.push_back(element->GetFrameRect());
    }
    return state;
}

// Needs at least one entry per child, in the order StateOf recorded them.
void SetSpaces(CRectObList& list, const std::vector<std::int16_t>& spaces) {
    std::size_t i = 0;
    for (CObject* child : list)
        CRectObList::AsList(child)->SetLeadingSpace(spaces[i++]);
}

TEST_F(NeighbourGapTest, AnswersAndLeadingSpacesAsThePlainWalk) {
    // The fixed seed repeats the same documents on every run with a given standard library. Adding
    // or moving a draw changes everything generated after it.
    std::mt19937 random(2812);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::int16_t spaces[] = {Unset16, 0, 100, 700, 30000};
    int compared = 0;
    for (int round = 0; round < 200; ++round) {
        // One round in four has a page height of zero; the others match the 11000 step used to
        // place elements on pages.
        PageMetrics.height = static_cast<std::int16_t>(uniform(0, 3) == 0 ? 0 : 11000);
        CRectObList root;
        const int count = uniform(1, 30);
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
                // One block in four is fitted against the elements already in root, before it
                // joins them itself.
                if (uniform(0, 3) == 0)
                    block->FitFrameToNeighbours(&root);
                // The raw pointer passes to the list here, and DisposeChildren clears the children
                // at the end of the round.
                JournalAddTail(block.release(), root);
            } else {
                const std::int32_t y = page + 750 + 400 * uniform(0, 25);
                auto* drawing = new CDiagram;
                drawing->AddTail(MakeCluster(
                    {MakeStroke({{x, y}, {x + 100 * uniform(1, 30), y + 100 * uniform(0, 40)}})}));
                drawing->RecalcBounds();
                LRect frame = drawing->GetBoundsRect();
                // One kind keeps the bounds, one stretches 100 to 20000 downwards and so can cross
                // pages, and one has no height.
                if (const int kind = uniform(0, 2); kind == 1)
                    frame.bottom += 100 * uniform(1, 200); // reaching far down
                else if (kind == 2)
                    frame.bottom = frame.top; // a frame on one line
                drawing->SetFrameRect(frame);
                JournalAddTail(drawing, root);
            }
            CRectObList::AsList(root.GetTail())->SetLeadingSpace(spaces[uniform(0, 4)]);
        }
        // Has to follow the last insertion, since the root's frame is taken from the bounds of its
        // children.
        root.RecalcBounds();
        root.SetFrameRect(root.GetBoundsRect());
        CRectObList* own = CRectObList::AsList(root.GetAt(root.FindIndex(uniform(0, count - 1))));
        const State before = StateOf(root);
        for (const std::int16_t frameFlag : {0, 1})
            for (const std::int16_t flag : {0, 1})
                for (const bool output : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "round " << round << " frame " << frameFlag
                                                    << " flag " << flag << " output " << output);
                    // Both walks write leading spaces, so each must start from the recorded ones;
                    // otherwise the second would see the first one's results.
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
                    // Without an output gap both values are still Largest32 and this holds
                    // trivially.
                    EXPECT_EQ(gap, plainGap);
                    EXPECT_EQ(StateOf(root), plainState);
                    // Together with the state comparison above, this shows that neither walk moved
                    // a frame.
                    EXPECT_EQ(plainState.frames, before.frames);
                    // Counts the comparisons that found an element, out of 200 * 8 = 1600, so that
                    // agreement on null alone cannot pass the test.
                    compared += plain ? 1 : 0;
                }
        DisposeChildren(root);
    }
    // The generated documents have neighbours to find.
    EXPECT_GT(compared, 400);
}

} // namespace
