// The reflow after a removal asks only the root objects that end a removed run, and the walks
// over the root objects stop where the extents index says nothing before can matter: random
// sequences of placing ink, erasing, gestures and deleting selections leave the document, the
// current block, the caret and the views' hints exactly as with every root object reflowing
// and every walk going over every object; so do the walks that find the marked root objects
// (run ends, last hits) from the extents index, down to every object's flags and last hit.
#include "document/RootReflow.h"

#include "document/RecordingDocView.h"
#include "document/RecordingWordGroupCluster.h"
#include "model/CoordMapperList.h"
#include "model/ExtentIndex.h"
#include "model/Stroke.h"
#include "platform/RecordingDC.h"
#include "tests/document/TextCaretFixture.h"
#include "tests/support/ObjectTreeDump.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class RootReflowTest : public TextCaretFixture {
protected:
    RootReflowTest() {
        areas.Add(RECT{0, 0, 850, 1100}, LRect{0, 0, 8500, 11000});
        areas.Add(RECT{850, 0, 1700, 1100}, LRect{0, 11000, 8500, 22000});
    }
    ~RootReflowTest() override {
        SetFullRootReflow(false);
        ExtentIndex::SetMode(ExtentIndex::Mode::Long);
    }

    // Every object's flags and last hit code, depth first; each must be found among the
    // marked objects exactly when it carries the mark.
    static void Marks(const CRectObList& list, std::ostream& text) {
        for (const CObject* object : list) {
            const CRectObList* child = CRectObList::AsList(object);
            if (!child)
                continue;
            const auto runEnds = CRectObList::RunEndObjects();
            const auto hits = CRectObList::HitObjects();
            const bool runEnd = std::find(runEnds.begin(), runEnds.end(), child) != runEnds.end();
            const bool hit = std::find(hits.begin(), hits.end(), child) != hits.end();
            text << ' ' << child->GetFlags() << '/' << child->GetLastHit() << '(';
            EXPECT_EQ(runEnd, child->TestFlags(CRectObList::FlagRunEnd) != 0);
            EXPECT_EQ(hit, child->GetLastHit() != CRectObList::HitMiss);
            Marks(*child, text);
            text << ')';
        }
    }

    // What one step must leave the same: the tree, every object's flags and last hit, the
    // current block, the caret and the hints the view received.
    std::string State(const CRecordingDocView& view) {
        std::ostringstream text;
        CRectObList& root = document->GetRootList();
        int current = -1;
        int index = 0;
        for (CObject* object : root) {
            if (object == document->m_currentTextBlock)
                current = index;
            ++index;
        }
        const CDocTextCaret& c = caret();
        text << DumpObjectTree(root) << "marks";
        Marks(root, text);
        text << "\ncurrent " << current << " caret " << (c.GetWord() ? 1 : 0) << ' '
             << c.IsDetached() << ' ' << c.GetX() << ' ' << c.GetY() << " hints";
        for (LPARAM hint : view.Hints())
            text << ' ' << hint;
        return text.str();
    }

    static std::unique_ptr<CStroke> Scribble(LPoint at) {
        auto stroke = std::make_unique<CStroke>();
        const std::vector<LPoint> points{
            at, {at.x + 150, at.y + 200}, {at.x + 300, at.y - 50}, {at.x + 420, at.y + 120}};
        stroke->SetPenWidth(2);
        stroke->AddPoints(points);
        return stroke;
    }
    static std::unique_ptr<CStroke> Lasso(LPoint centre, int radius) {
        std::vector<LPoint> circle;
        for (int i = 0; i <= 16; ++i) {
            const double angle = i * 3.14159265358979 / 8;
            circle.push_back({centre.x + static_cast<std::int32_t>(radius * std::cos(angle)),
                              centre.y + static_cast<std::int32_t>(radius * std::sin(angle))});
        }
        auto lasso = std::make_unique<CStroke>();
        lasso->AddPoints(circle);
        return lasso;
    }
    // The centre of a random word of the document; the page's middle when there is none.
    LPoint AnyWord(std::mt19937& random) {
        std::vector<LPoint> centres;
        for (CObject* object : document->GetRootList())
            for (CObject* child : *static_cast<CRectObList*>(object))
                if (auto* word = dynamic_cast<CLogos*>(child)) {
                    const LRect& r = word->GetBoundsRect();
                    centres.push_back({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
                }
        if (centres.empty())
            return {4000, 5000};
        return centres[std::uniform_int_distribution<std::size_t>(0, centres.size() - 1)(random)];
    }

    CRectObList* AnyRootObject(std::mt19937& random) {
        CRectObList& root = document->GetRootList();
        if (root.IsEmpty())
            return nullptr;
        const int index = std::uniform_int_distribution<int>(0, root.GetCount() - 1)(random);
        return CRectObList::AsList(root.GetAt(root.FindIndex(index)));
    }

    // The states after each of steps random edits from seed, on a new fixture document; the
    // edits are those up to lastOp below.
    std::vector<std::string> Run(unsigned seed, int steps, bool full, ExtentIndex::Mode extents,
                                 int lastOp) {
        SetFullRootReflow(full);
        ExtentIndex::SetMode(extents);
        BuildDocument();
        CRecordingDocFrame frame;
        CRecordingDocView view(document.get(), &frame);
        document->MakeCurrent();
        document->m_viewFlags = 0;
        document->m_immediateRecognition = 0;
        document->m_remoteWriting = 0;
        auto& collector = static_cast<CRecordingWordGroupCluster&>(document->GetCollector());
        std::mt19937 random(seed);
        auto coordinate = [&](std::int32_t low, std::int32_t high) {
            return std::uniform_int_distribution<std::int32_t>(low, high)(random);
        };
        CRecordingDC dc;
        std::vector<std::string> states;
        for (int step = 0; step < steps; ++step) {
            const LPoint point{coordinate(500, 7500), coordinate(300, 21500)};
            const int op = coordinate(0, lastOp);
            switch (op) {
            case 0: // brush ink
            case 1: // a pen word
                document->m_tool = point.y % 2 ? ToolBrush : ToolPen;
                collector.wordSizes = {1};
                collector.AddStroke(*Scribble(point), 0, 0, FALSE);
                document->CommitInk(0, 0, 1, 0);
                break;
            case 2: // a pen word written near a word
            {
                const LPoint near = AnyWord(random);
                document->m_tool = ToolPen;
                collector.wordSizes = {1};
                collector.AddStroke(*Scribble({near.x + coordinate(-600, 600), near.y - 100}), 0, 0,
                                    FALSE);
                document->CommitInk(0, 0, 1, 0);
                break;
            }
            case 3: { // an eraser step, laid out again or not
                const LPoint at = coordinate(0, 1) ? AnyWord(random) : point;
                const auto half = static_cast<std::int16_t>(coordinate(20, 300));
                if (coordinate(0, 1))
                    document->EraseAndLayout(at, half, 0, 0, &dc, &view, &areas, at);
                else
                    document->EraseObjects(at, half, 0, 0, &dc, &view, &areas, at);
                break;
            }
            case 4: // a range of words deleted
                document->SelectBetweenPoints(AnyWord(random), 20, AnyWord(random), 20);
                document->DeleteSelection(1);
                break;
            case 5: { // a lasso's content deleted
                std::unique_ptr<CStroke> lasso = Lasso(AnyWord(random), coordinate(200, 1500));
                document->SelectArea(lasso.get(), 0, 1, nullptr);
                document->DeleteSelection(coordinate(0, 1) ? 1 : 0);
                break;
            }
            case 6: { // a gesture over a word or anywhere, with the hot spot inside or not
                const LPoint at = coordinate(0, 2) ? AnyWord(random) : point;
                const LRect rect{at.x - coordinate(0, 400), at.y - coordinate(0, 400),
                                 at.x + coordinate(0, 400), at.y + coordinate(0, 400)};
                const LPoint hotSpot{at.x, at.y + coordinate(-600, 600)};
                document->ApplyGesture(static_cast<std::int16_t>(coordinate(0, 1) ? 1 : 2), &rect,
                                       nullptr, &hotSpot);
                document->ClearSelection(0);
                break;
            }
            case 7: { // a word moved
                const LPoint from = AnyWord(random);
                document->SelectBetweenPoints(from, 20, from, 20);
                if (document->StartMove(from, 20)) {
                    document->DrawSelectionFrames(
                        {coordinate(-2000, 2000), coordinate(-3000, 3000)}, dc, areas);
                    document->EndMove(0);
                }
                document->ClearSelection(0);
                break;
            }
            case 9: // a frame set from outside (not journaled), which the index must hear of
                if (CRectObList* object = AnyRootObject(random)) {
                    object->GetFrameRect().OffsetRect(0, coordinate(-3000, 3000));
                    document->SetCaretAt(point, 20, nullptr);
                }
                break;
            case 8: // run marks left on a block from a selection that went away
                if (CRectObList* object = AnyRootObject(random); object && object->GetCount() > 1) {
                    std::vector<CRectObList*> words;
                    for (CObject* child : *object)
                        words.push_back(CRectObList::AsList(child));
                    for (CRectObList* word : words)
                        word->SetSelected(coordinate(0, 1));
                    object->MarkSelectedRuns();
                    for (CRectObList* word : words)
                        word->SetSelected(FALSE);
                }
                break;
            default: // the caret put somewhere
                document->SetCaretAt(point, 20, nullptr);
                break;
            }
            states.push_back(State(view));
        }
        collector.wordSizes.clear();
        document->ClearSelection(0);
        return states;
    }

    CCoordMapperList areas;
};

TEST_F(RootReflowTest, RandomEditsLeaveWhatTheFullReflowLeaves) {
    constexpr int Steps = 60;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const std::vector<std::string> full = Run(seed, Steps, true, ExtentIndex::Mode::Long, 8);
        // The short walk over the root list or from its extents index.
        for (const ExtentIndex::Mode extents :
             {ExtentIndex::Mode::Long, ExtentIndex::Mode::Always}) {
            const long shortWalks = ShortRootReflows();
            const std::vector<std::string> walked = Run(seed, Steps, false, extents, 8);
            EXPECT_GT(ShortRootReflows(), shortWalks)
                << "seed " << seed; // the short walk was tried
            ASSERT_EQ(full.size(), walked.size());
            for (std::size_t step = 0; step < full.size(); ++step)
                ASSERT_EQ(walked[step], full[step]) << "seed " << seed << " step " << step;
        }
    }
}

// The walks from the tail over the extents index answer what the walks over every object do.
TEST_F(RootReflowTest, RandomEditsLeaveWhatWalksOverEveryObjectLeave) {
    constexpr int Steps = 60;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const std::vector<std::string> plain = Run(seed, Steps, false, ExtentIndex::Mode::Off, 9);
        const std::vector<std::string> indexed =
            Run(seed, Steps, false, ExtentIndex::Mode::Always, 9);
        ASSERT_EQ(plain.size(), indexed.size());
        for (std::size_t step = 0; step < plain.size(); ++step)
            ASSERT_EQ(indexed[step], plain[step]) << "seed " << seed << " step " << step;
    }
}

// A root object whose reflow marks another as ending a run, which no object of a document does:
// the walk from the index then goes on over every object, as the walk over the root list sees
// the new mark.
TEST(RootReflowMarks, AMarkMadeDuringTheWalkIsSeenAsByTheWalkOverEveryObject) {
    struct CMarking final : CRectObList {
        std::vector<int>* log = nullptr;
        int number = 0;
        CRectObList* marks = nullptr;
        std::int16_t Reflow(CRectObList*, CObList*, std::int16_t, std::int16_t, std::int16_t,
                            std::int16_t) override {
            log->push_back(number);
            if (marks)
                marks->SetFlags(FlagRunEnd);
            return 0;
        }
    };
    std::vector<int> logs[2];
    for (int indexed = 0; indexed < 2; ++indexed) {
        ExtentIndex::SetMode(indexed ? ExtentIndex::Mode::Always : ExtentIndex::Mode::Off);
        CRectObList root;
        std::vector<std::unique_ptr<CMarking>> objects;
        for (int i = 0; i < 12; ++i) {
            objects.push_back(std::make_unique<CMarking>());
            objects.back()->log = &logs[indexed];
            objects.back()->number = i;
            root.AddTail(objects.back().get());
        }
        CObList hints;
        ReflowRootObjects(root, hints); // from now on the changes of root are known
        logs[indexed].clear();
        objects[3]->SetFlags(CRectObList::FlagRunEnd);
        objects[3]->marks = objects[9].get();
        const RootReflowResult result = ReflowRootObjects(root, hints);
        EXPECT_EQ(result.changed, objects[3].get());
        EXPECT_TRUE(result.ranThrough);
        EXPECT_EQ(objects[3]->TestFlags(CRectObList::FlagRunEnd), 0);
        EXPECT_NE(objects[9]->TestFlags(CRectObList::FlagRunEnd), 0);
        root.RemoveAll();
    }
    ExtentIndex::SetMode(ExtentIndex::Mode::Long);
    EXPECT_EQ(logs[0], (std::vector<int>{3, 9}));
    EXPECT_EQ(logs[1], logs[0]);
}

} // namespace
