// The document frame's layout decisions, without windows.
#include "shell/PaneModel.h"

#include "platform/Diagnostics.h"

#include <gtest/gtest.h>

namespace {

// Grid cells of the two panes, as column then row for each. Cell 0, 0 is the left or top pane, and
// -1, -1 for the remote pane means that there is none.
struct Panes {
    short localColumn, localRow, remoteColumn, remoteRow;
};

void ExpectPanes(const CPaneModel& m, Panes p) {
    EXPECT_EQ(m.localColumn, p.localColumn);
    EXPECT_EQ(m.localRow, p.localRow);
    EXPECT_EQ(m.remoteColumn, p.remoteColumn);
    EXPECT_EQ(m.remoteRow, p.remoteRow);
}

// Builds a model as if the panes were already in place, without going through PlanShowRemote. The
// fields not set here, such as the remembered sizes, keep their defaults.
CPaneModel Arranged(WORD flags, Panes p) {
    CPaneModel m;
    m.flags = flags;
    m.localColumn = p.localColumn;
    m.localRow = p.localRow;
    m.remoteColumn = p.remoteColumn;
    m.remoteRow = p.remoteRow;
    return m;
}

// In order: client width and height, splitter bar, page-fit width, and whether there is a local
// view. The positions expected below are derived from these numbers.
constexpr CPaneSizes Client{600, 400, 8, 300, true};
constexpr WORD Shown = ViewRemoteShown;
constexpr WORD Side = ViewRemoteShown | ViewSideBySide;
// A single bit, to be combined with Shown or Side; the other two are complete flag sets.
constexpr WORD First = ViewRemoteFirst;

// The split position is the size of the first pane, left or top, whichever view is in it. With the
// remote pane first, a local page of 300 therefore gives 600 - 8 - 300 = 292. Stacked panes are
// halved without counting the bar: 400 / 2 = 200. The tightest fit that still splits is 300 + 8 +
// 20 = 328.
TEST(CVornFrameTest, ShowingTheRemotePaneSplitsWhereTheFlagsSay) {
    struct Case {
        WORD flags;
        CPaneSizes sizes;
        SplitKind kind;
        int position;
        Panes panes;
    };
    const Case cases[] = {
        {Shown, Client, SplitKind::Row, 200, {0, 0, 0, 1}},
        {Shown | First, Client, SplitKind::Row, 200, {0, 1, 0, 0}},
        {Side, Client, SplitKind::Column, 300, {0, 0, 1, 0}},
        {Side | First, Client, SplitKind::Column, 600 - 8 - 300, {1, 0, 0, 0}},
        // Without a local view the page-fit width is 0: the panes share the width.
        {Side, {600, 400, 8, 300, false}, SplitKind::Column, 300, {0, 0, 1, 0}},
        {Side | First, {600, 400, 8, 0, true}, SplitKind::Column, 300, {1, 0, 0, 0}},
        // Exactly room for the page and a minimum remote pane.
        {Side, {328, 400, 8, 300, true}, SplitKind::Column, 300, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        CPaneModel m;
        m.flags = c.flags;
        // The last argument says whether widening the frame has already been tried. The call also
        // writes the new cells into the model, which is why the panes are checked after it.
        const CShowPlan plan = PlanShowRemote(m, c.sizes, false);
        ASSERT_TRUE(plan.split) << c.flags;
        EXPECT_FALSE(plan.widenTo);
        EXPECT_EQ(plan.split->kind, c.kind) << c.flags;
        EXPECT_EQ(plan.split->position, c.position) << c.flags;
        ExpectPanes(m, c.panes);
    }
}

// A remembered height sets the split once and is then reset to 0, so the next call falls back to
// halves. With the remote pane below, 400 - 8 - 100 = 292 is the height of the local pane above
// it.
TEST(CVornFrameTest, TheRememberedRemoteHeightIsUsedOnce) {
    CPaneModel m;
    m.flags = Shown;
    m.rememberedRemoteHeight = 100;
    EXPECT_EQ(PlanShowRemote(m, Client, false).split->position, 400 - 8 - 100);
    EXPECT_EQ(m.rememberedRemoteHeight, 0);
    EXPECT_EQ(PlanShowRemote(m, Client, false).split->position, 200);

    // The remote pane is now on top, so its height of 100 is the split position itself.
    m.flags = Shown | First;
    m.rememberedRemoteHeight = 100;
    EXPECT_EQ(PlanShowRemote(m, Client, false).split->position, 100);

    // Too tall for the client area: halves, and still forgotten.
    m.rememberedRemoteHeight = 380;
    EXPECT_EQ(PlanShowRemote(m, Client, false).split->position, 200);
    EXPECT_EQ(m.rememberedRemoteHeight, 0);
}

// Follows the two passes of showing the remote pane in a frame that is too narrow. The page needs
// 380 + 8 + 20 = 408 and the client has 400, so the first pass asks for a wider frame and the
// second, told that this was tried, must split with what there is.
TEST(CVornFrameTest, ATooNarrowFrameIsWidenedOnceThenSplitsAtTheWidthThereIs) {
    const CPaneSizes narrow{400, 400, 8, 380, true};
    CPaneModel m;
    m.flags = Side;
    const CShowPlan widen = PlanShowRemote(m, narrow, false);
    EXPECT_FALSE(widen.split);
    EXPECT_EQ(widen.widenTo, 570);
    // The widening pass leaves the cells untouched, so the second pass can start from the same
    // model.
    ExpectPanes(m, {0, 0, -1, -1});

    // The frame could not grow: the second pass splits, leaving the remote pane its minimum.
    const CShowPlan split = PlanShowRemote(m, narrow, true);
    ASSERT_TRUE(split.split);
    EXPECT_FALSE(split.widenTo);
    // The remote pane gets its minimum of 20 and the page the remaining 372, 8 less than it wants.
    EXPECT_EQ(split.split->position, 400 - 8 - 20);
    ExpectPanes(m, {0, 0, 1, 0});

    CPaneModel first;
    first.flags = Side | First;
    // With the remote pane first, the position is that minimum itself.
    EXPECT_EQ(PlanShowRemote(first, narrow, true).split->position, 20);
    ExpectPanes(first, {1, 0, 0, 0});

    // A client area smaller than the bar and a minimum pane collapses the local pane, not below 0.
    CPaneModel tiny;
    tiny.flags = Side;
    // 10 - 8 - 20 would be -18; the position is held at 0.
    EXPECT_EQ(PlanShowRemote(tiny, {10, 400, 8, 380, true}, true).split->position, 0);
}

// The view to be kept must be in pane 0 before the last row or column is removed, so a swap is
// asked for when the remote pane comes first. Afterwards the first-pane bit is cleared, but the
// shown bit stays as it was, unlike in the single pane restore tested further down.
TEST(CVornFrameTest, HidingLeavesTheLocalViewInPaneZero) {
    struct Case {
        WORD flags;
        Panes before;
        bool swapFirst;
        SplitKind remove;
        WORD flagsAfter;
    };
    const Case cases[] = {
        {Shown, {0, 0, 0, 1}, false, SplitKind::Row, Shown},
        {Shown | First, {0, 1, 0, 0}, true, SplitKind::Row, Shown},
        {Side, {0, 0, 1, 0}, false, SplitKind::Column, Side},
        {Side | First, {1, 0, 0, 0}, true, SplitKind::Column, Side},
    };
    for (const Case& c : cases) {
        CPaneModel m = Arranged(c.flags, c.before);
        const CHidePlan plan = PlanHideRemote(m);
        EXPECT_FALSE(plan.nothing);
        EXPECT_EQ(plan.swapFirst, c.swapFirst) << c.flags;
        EXPECT_EQ(plan.remove, c.remove) << c.flags;
        EXPECT_EQ(m.flags, c.flagsAfter) << c.flags;
        ExpectPanes(m, {0, 0, -1, -1});
    }
    // A default model has no remote pane, so hiding has nothing to do.
    CPaneModel single;
    EXPECT_TRUE(PlanHideRemote(single).nothing);
}

// The flags already describe the new arrangement while the cells still describe the old one. The
// plan takes what to remove from the cells and how to split from the flags, and then brings the
// cells into line.
TEST(CVornFrameTest, RetilingInBothDirectionsFromEitherOrder) {
    struct Case {
        WORD flags; // as the document set them before the call
        Panes before;
        SplitKind removeLast;
        CSplit split;
        bool replaceRemote;
        std::optional<int> remoteColumnWidth;
        Panes after;
        WORD flagsAfter;
    };
    // With the local view in pane 0, the remote view is the one to be replaced; with the remote
    // view there, it is kept. A remote column width is given just for the side by side case with
    // the remote pane first, where it equals the split position: 600 - 8 - 300 = 292.
    const Case cases[] = {
        // Stacked to side by side.
        {Side,
         {0, 0, 0, 1},
         SplitKind::Row,
         {SplitKind::Column, 300},
         true,
         {},
         {0, 0, 1, 0},
         Side},
        {Side | First,
         {0, 1, 0, 0},
         SplitKind::Row,
         {SplitKind::Column, 292},
         false,
         292,
         {1, 0, 0, 0},
         Side | First},
        // Side by side to stacked.
        {Shown,
         {0, 0, 1, 0},
         SplitKind::Column,
         {SplitKind::Row, 200},
         true,
         {},
         {0, 0, 0, 1},
         Shown},
        {Shown | First,
         {1, 0, 0, 0},
         SplitKind::Column,
         {SplitKind::Row, 200},
         false,
         {},
         {0, 1, 0, 0},
         Shown | First},
    };
    for (const Case& c : cases) {
        CPaneModel m = Arranged(c.flags, c.before);
        const std::optional<CRetilePlan> plan = PlanRetile(m, Client);
        // Asserted before the plan is dereferenced, since PlanRetile returns an empty optional
        // when there is no remote pane.
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->removeLast, c.removeLast) << c.flags;
        EXPECT_EQ(plan->split.kind, c.split.kind) << c.flags;
        EXPECT_EQ(plan->split.position, c.split.position) << c.flags;
        EXPECT_EQ(plan->replaceRemoteView, c.replaceRemote) << c.flags;
        EXPECT_EQ(plan->remoteColumnWidth, c.remoteColumnWidth) << c.flags;
        EXPECT_EQ(m.flags, c.flagsAfter) << c.flags;
        ExpectPanes(m, c.after);
    }
    // Without a remote pane only the flags change.
    CPaneModel single;
    single.flags = ViewSideBySide;
    EXPECT_FALSE(PlanRetile(single, Client));
}

// PlanSwap takes the present sizes of the first and second pane. The second pane becomes the first
// and keeps its size, so its size is the new position. The cells and the first-pane bit change
// together, and swapping twice gives back the start.
TEST(CVornFrameTest, SwappingExchangesThePanesAndIsRefusedForACollapsedOne) {
    CPaneModel m = Arranged(Side, {0, 0, 1, 0});
    const std::optional<CSplit> swap = PlanSwap(m, 300, 292);
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->kind, SplitKind::Column);
    EXPECT_EQ(swap->position, 292); // the remote pane keeps its width, now first
    ExpectPanes(m, {1, 0, 0, 0});
    EXPECT_EQ(m.flags, Side | First);

    const std::optional<CSplit> back = PlanSwap(m, 292, 300);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position, 300);
    ExpectPanes(m, {0, 0, 1, 0});
    EXPECT_EQ(m.flags, Side);

    CPaneModel stacked = Arranged(Shown, {0, 0, 0, 1});
    // The sizes are heights here: 250 + 8 + 142 = 400.
    EXPECT_EQ(PlanSwap(stacked, 250, 142)->kind, SplitKind::Row);
    ExpectPanes(stacked, {0, 1, 0, 0});

    // A pane of size 0 is collapsed, and the other one has 600 - 8 = 592. Either way round the
    // swap is refused, and neither the cells nor the flags may change.
    for (const auto& [first, second] : {std::pair{0, 592}, std::pair{592, 0}}) {
        CPaneModel collapsed = Arranged(Side, {0, 0, 1, 0});
        EXPECT_FALSE(PlanSwap(collapsed, first, second));
        ExpectPanes(collapsed, {0, 0, 1, 0});
        EXPECT_EQ(collapsed.flags, Side);
    }
    CPaneModel single;
    EXPECT_FALSE(PlanSwap(single, 300, 300));
}

// The remaining view has to be replaced when it is the remote one, since a single pane holds the
// local view. Just the shown bit is cleared: the direction and order bits survive, so the first
// row keeps its first-pane bit.
TEST(CVornFrameTest, RestoringASinglePaneClearsTheRemoteBit) {
    struct Case {
        WORD flags;
        Panes before;
        bool remainingIsRemote;
    };
    // The user dragged the local pane away (the remote view remains), or the remote one.
    const Case cases[] = {{Side | First, {1, 0, 0, 0}, true},
                          {Shown, {0, 0, 0, 1}, false},
                          {Shown, {0, 1, 0, 0}, true}};
    for (const Case& c : cases) {
        CPaneModel m = Arranged(c.flags, c.before);
        EXPECT_EQ(PlanRestoreSinglePane(m, c.remainingIsRemote).replaceRemaining,
                  c.remainingIsRemote);
        ExpectPanes(m, {0, 0, -1, -1});
        EXPECT_EQ(m.flags, c.flags & ~ViewRemoteShown);
    }
}

// A consistent frame for the size cases to vary: 600 + 8 = 608 wide and 400 + 28 = 428 high, well
// inside the MDI area. A case that changes one of these fields leaves the others as they are.
CFrameSizes SizedFrame() {
    CFrameSizes s;
    s.clientWidth = 600;
    s.clientHeight = 400;
    s.frameWidth = 608;
    s.frameHeight = 428;
    s.decorationWidth = 8;
    s.decorationHeight = 28;
    s.mdiWidth = 1000;
    s.mdiHeight = 700;
    s.barSize = 8;
    s.pageFitWidth = 300;
    s.scrollBarWidth = 16;
    return s;
}

// Each row adjusts a fresh frame and expects a move, column widths, both or nothing. A single pane
// grows to its minimum width plus decoration, 700 + 8 = 708, but no wider than the MDI area. Its
// height is the smaller of the present one and the minimum plus decoration: 428 against 528, then
// 328 against 800.
TEST(CVornFrameTest, EachBranchOfOnSize) {
    struct Case {
        const char* name;
        WORD flags;
        short rememberedWidth;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*adjust)(CFrameSizes&);
        std::optional<SIZE> moveTo;
        std::optional<int> localWidth;
        std::optional<int> remoteWidth;
    };
    const Case cases[] = {
        {"single pane, wide enough", 0, 0, [](CFrameSizes&) {}, {}, {}, {}},
        {"single pane, page needs more",
         0,
         0,
         [](CFrameSizes& s) {
             s.minimumClientWidth = 700;
             s.minimumClientHeight = 500;
         },
         SIZE{708, 428},
         {},
         {}},
        {"single pane, capped by the MDI area",
         0,
         0,
         [](CFrameSizes& s) {
             s.minimumClientWidth = 1200;
             s.minimumClientHeight = 300;
             s.frameHeight = 800;
         },
         SIZE{1000, 328},
         {},
         {}},
        {"single pane, already moving",
         0,
         0,
         [](CFrameSizes& s) {
             s.minimumClientWidth = 700;
             s.moving = true;
         },
         {},
         {},
         {}},
        {"remote pane, client too small",
         Side,
         0,
         [](CFrameSizes& s) { s.clientHeight = 48; },
         SIZE{608, 428},
         {},
         {}},
        {"remote pane, tiny frame grows",
         Shown,
         0,
         [](CFrameSizes& s) {
             // With a remote pane, a client this small makes the frame grow to its decoration plus
             // 48 each way: 8 + 48 = 56 and 28 + 48 = 76. A client height of exactly 48, as in the
             // row before, already triggers it, but that frame is larger than the result would be
             // and keeps its size.
             s.clientWidth = 30;
             s.frameWidth = 38;
             s.frameHeight = 40;
         },
         SIZE{56, 76},
         {},
         {}},
        {"remembered width, side by side", Side, 400, [](CFrameSizes&) {}, SIZE{600, 428}, {}, 200},
        {"remembered width, stacked", Shown, 400, [](CFrameSizes&) {}, SIZE{400, 428}, {}, 200},
        {"side by side, page-fit width", Side, 0, [](CFrameSizes&) {}, {}, 316, 600 - 8 - 316},
        {"side by side, remote keeps its minimum",
         Side,
         0,
         [](CFrameSizes& s) { s.pageFitWidth = 590; },
         {},
         572,
         20},
        {"stacked, nothing", Shown, 0, [](CFrameSizes&) {}, {}, {}, {}},
    };
    // The side by side rows without a remembered width add the scroll bar to the page: 300 + 16 =
    // 316, which leaves 276 for the remote pane. With a page of 590 that would be 606, so the
    // local column is cut to 600 - 8 - 20 = 572.
    for (const Case& c : cases) {
        CPaneModel m;
        m.flags = c.flags;
        m.rememberedLocalWidth = c.rememberedWidth;
        CFrameSizes s = SizedFrame();
        c.adjust(s);
        const CSizePlan plan = PlanOnSize(m, s);
        EXPECT_EQ(plan.moveTo, c.moveTo) << c.name;
        EXPECT_EQ(plan.localColumnWidth, c.localWidth) << c.name;
        EXPECT_EQ(plan.remoteColumnWidth, c.remoteWidth) << c.name;
        // A remembered width is used up once it has set the columns; otherwise every later resize
        // would apply it again.
        if (c.rememberedWidth != 0 && plan.remoteColumnWidth) {
            EXPECT_EQ(m.rememberedLocalWidth, 0) << c.name;
        }
    }
}

// The right edge moves by the background width less the client width: 560 - 500 = 60 takes 510 to
// 570. The difference may be negative, as 450 - 500 = -50 takes it to 460. The height of the
// background plays no part.
TEST(CVornFrameTest, FitToBackgroundGrowsByTheDifference) {
    const RECT frame{10, 20, 510, 420};
    EXPECT_EQ(PlanFitToBackground(true, RECT{0, 0, 560, 300}, 500, frame),
              (RECT{10, 20, 570, 420}));
    EXPECT_EQ(PlanFitToBackground(true, RECT{0, 0, 450, 300}, 500, frame),
              (RECT{10, 20, 460, 420}));
    // No move for an equal width, for a background without width, or when the first argument is
    // false.
    EXPECT_FALSE(PlanFitToBackground(true, RECT{0, 0, 500, 300}, 500, frame));
    EXPECT_FALSE(PlanFitToBackground(true, RECT{0, 0, 0, 300}, 500, frame));
    EXPECT_FALSE(PlanFitToBackground(false, RECT{0, 0, 560, 300}, 500, frame));
}

// The ratio is width to height in thousandths: 400 * 1000 / 2000 = 200 high. A height beyond the
// MDI area is cut to it and the width recomputed from that: 700 * 250 / 1000 = 175, so the right
// edge is 10 + 175 = 185. The left and top edges stay.
TEST(CVornFrameTest, SetAspectRatioKeepsTheWidthUnlessTooTall) {
    struct Case {
        int ratio;
        int mdiHeight;
        std::optional<RECT> result;
    };
    const RECT frame{10, 20, 410, 320}; // 400 wide
    const Case cases[] = {
        {2000, 700, RECT{10, 20, 410, 220}}, // wide: 200 high
        {500, 900, RECT{10, 20, 410, 820}},  // tall: 800 high fits
        {250, 700, RECT{10, 20, 185, 720}},  // tall: 1600 high, cut to 700, width 175
        {0, 700, std::nullopt},
        {-5, 700, std::nullopt},
    };
    for (const Case& c : cases) {
        // Created before the call, and anew for each row, so it holds just the trace output of
        // this one call. A ratio of 0 or below must leave a trace; a valid one must not.
        CDiagnosticCapture capture;
        EXPECT_EQ(PlanAspectRatio(c.ratio, frame, c.mdiHeight), c.result) << c.ratio;
        EXPECT_EQ(capture.TraceText().empty(), c.ratio > 0) << c.ratio;
    }
}

} // namespace
