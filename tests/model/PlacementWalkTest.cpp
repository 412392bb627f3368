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

// Documents laid out in four columns far apart, long enough for the index to pass over runs of
// elements beside the one measured, changed between the walks through the operations that move
// elements (into the gaps between the columns too), change their indents, frames and bounds, and
// change the list with and without the journal. Rectangles come either way round; pages may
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
