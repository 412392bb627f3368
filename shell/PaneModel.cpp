/*
 * Plans the frame's pane changes as plain calculations: each planner takes the model and the
 * current sizes, updates the model's indices, flags or remembered sizes where needed, and returns
 * steps for the caller to carry out. No window is touched here, so the model describes the new
 * arrangement before the frame has made it. The caller must carry out a returned plan, or indices
 * and panes no longer agree. Split positions give the size of the first pane, whichever view
 * stands there.
 */
#include "shell/PaneModel.h"

#include "model/MulDiv32.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <cstdint>

namespace {

bool IsSideBySide(const CPaneModel& model) {
    return (model.flags & ViewSideBySide) != 0;
}
bool IsRemoteFirst(const CPaneModel& model) {
    return (model.flags & ViewRemoteFirst) != 0;
}

// 0 tells the planners that there is no page-fit width to honour, and they then halve the client
// width.
int PageFit(const CPaneSizes& sizes) {
    return sizes.hasView ? sizes.pageFitWidth : 0;
}

// Sets the indices for two rows in column 0; the remote-first bit decides which view is on top.
void PlaceStacked(CPaneModel& model) {
    const bool remoteFirst = IsRemoteFirst(model);
    model.localColumn = model.remoteColumn = 0;
    model.localRow = remoteFirst ? 1 : 0;
    model.remoteRow = remoteFirst ? 0 : 1;
}

void PlaceSideBySide(CPaneModel& model) {
    const bool remoteFirst = IsRemoteFirst(model);
    model.localRow = model.remoteRow = 0;
    model.localColumn = remoteFirst ? 1 : 0;
    model.remoteColumn = remoteFirst ? 0 : 1;
}

// Column 0's width for a local pane of width local beside the remote one.
int SideBySidePosition(const CPaneModel& model, const CPaneSizes& sizes, int local) {
    // The position is the first pane's size, so with the remote view first it is what the local
    // pane and the bar leave: 800 - 4 - 300 = 496.
    return IsRemoteFirst(model) ? sizes.clientWidth - sizes.barSize - local : local;
}

int Width(const RECT& r) {
    return r.right - r.left;
}

} // namespace

// Only reads the flags. When it returns widenTo, the model is untouched, so the caller can widen
// the frame and call again with widenedOnce true.
CShowPlan PlanShowRemote(CPaneModel& model, const CPaneSizes& sizes, bool widenedOnce) {
    CShowPlan plan;
    if (!IsSideBySide(model)) {
        int position = sizes.clientHeight / 2;
        const int remembered = model.rememberedRemoteHeight;
        // The remembered height is used only if the bar and a minimum pane still fit beside it.
        // With a client height of 400, a bar of 4 and 100 remembered, the split is at 296, or at
        // 100 with the remote view on top.
        if (remembered != 0 && sizes.clientHeight - sizes.barSize - MinimumPaneSize >= remembered)
            position =
                IsRemoteFirst(model) ? remembered : sizes.clientHeight - sizes.barSize - remembered;
        // Cleared even when it didn't fit, so an old height can't return at a later showing.
        model.rememberedRemoteHeight = 0;
        PlaceStacked(model);
        plan.split = CSplit{SplitKind::Row, position};
        return plan;
    }
    const int w = PageFit(sizes);
    const int room = sizes.clientWidth - sizes.barSize - MinimumPaneSize;
    if (room >= w) {
        // Without a page-fit width the panes share the width.
        const int position = w != 0 ? SideBySidePosition(model, sizes, w) : sizes.clientWidth / 2;
        PlaceSideBySide(model);
        plan.split = CSplit{SplitKind::Column, position};
        return plan;
    }
    // Asks for one and a half times the page-fit width: 500 gives a window width of 750.
    // widenedOnce ends the attempts when the frame can't grow that far.
    if (!widenedOnce) {
        plan.widenTo = w * 3 / 2;
        return plan;
    }
    // The frame did not grow enough: the local pane takes what is left beside a minimum remote
    // pane.
    const int local = std::max(0, room);
    plan.split = CSplit{SplitKind::Column, SideBySidePosition(model, sizes, local)};
    PlaceSideBySide(model);
    return plan;
}

// After the swap the remote view is last, so the caller deletes the last column or row in either
// case. The local view is left at 0, 0.
CHidePlan PlanHideRemote(CPaneModel& model) {
    CHidePlan plan;
    if (!model.HasRemote())
        return plan;
    plan.nothing = false;
    plan.swapFirst = IsRemoteFirst(model);
    if (plan.swapFirst)
        model.flags &= static_cast<WORD>(~ViewRemoteFirst); // the remote view is then last
    plan.remove = IsSideBySide(model) ? SplitKind::Column : SplitKind::Row;
    model.remoteColumn = model.remoteRow = -1;
    model.localColumn = model.localRow = 0;
    return plan;
}

// On entry the side-by-side bit already names the wanted arrangement while the indices still
// describe the old one.
std::optional<CRetilePlan> PlanRetile(CPaneModel& model, const CPaneSizes& sizes) {
    if (!model.HasRemote())
        return std::nullopt;
    CRetilePlan plan;
    if (IsSideBySide(model)) {
        const int w = PageFit(sizes);
        // Read before PlaceSideBySide overwrites the row. If the local view was on top, deleting
        // the last row removes the remote view, and a new one must be put in its place.
        const bool localWasFirstRow = model.localRow == 0;
        plan.removeLast = SplitKind::Row;
        plan.split = CSplit{SplitKind::Column,
                            w != 0 ? SideBySidePosition(model, sizes, w) : sizes.clientWidth / 2};
        PlaceSideBySide(model);
        if (localWasFirstRow)
            plan.replaceRemoteView = true;
        else
            plan.remoteColumnWidth = sizes.clientWidth - sizes.barSize - w;
        model.flags |= ViewSideBySide;
        return plan;
    }
    // As above, for columns: a local view on the left means that the remote one is deleted with
    // the last column.
    const bool localWasFirstColumn = model.localColumn == 0;
    plan.removeLast = SplitKind::Column;
    plan.split = CSplit{SplitKind::Row, sizes.clientHeight / 2};
    PlaceStacked(model);
    plan.replaceRemoteView = localWasFirstColumn;
    model.flags &= static_cast<WORD>(~ViewSideBySide);
    return plan;
}

// Sizes 300 and 200 give a split at 200. The remote-first bit is derived from the swapped indices,
// so the two agree afterwards.
std::optional<CSplit> PlanSwap(CPaneModel& model, int firstPaneSize, int secondPaneSize) {
    if (!model.HasRemote() || firstPaneSize < 1 || secondPaneSize < 1)
        return std::nullopt;
    const SplitKind kind = IsSideBySide(model) ? SplitKind::Column : SplitKind::Row;
    std::swap(model.localColumn, model.remoteColumn);
    std::swap(model.localRow, model.remoteRow);
    if (model.remoteColumn == 0 && model.remoteRow == 0)
        model.flags |= ViewRemoteFirst;
    else
        model.flags &= static_cast<WORD>(~ViewRemoteFirst);
    return CSplit{kind, secondPaneSize};
}

CRestorePlan PlanRestoreSinglePane(CPaneModel& model, bool remainingPaneIsRemote) {
    model.localColumn = model.localRow = 0;
    model.remoteColumn = model.remoteRow = -1;
    model.flags &= static_cast<WORD>(~ViewRemoteShown);
    return CRestorePlan{remainingPaneIsRemote};
}

// The cases are tried in order and each returns, so at most one of them shapes the plan.
CSizePlan PlanOnSize(CPaneModel& model, const CFrameSizes& s) {
    CSizePlan plan;
    if ((model.flags & ViewRemoteShown) == 0) {
        // Grows a single pane's frame to what the page needs, within the MDI area and no taller
        // than it is now. The test of moving keeps the size message caused by this move from
        // asking for another.
        if (s.minimumClientWidth > s.clientWidth && !s.moving) {
            const int width = std::min(s.minimumClientWidth + s.decorationWidth, s.mdiWidth);
            const int height =
                std::min({s.minimumClientHeight + s.decorationHeight, s.mdiHeight, s.frameHeight});
            plan.moveTo = SIZE{ClampToShort(width), ClampToShort(height)};
        }
        return plan;
    }
    const int m = s.barSize + 40;
    if (m >= s.clientWidth || m >= s.clientHeight) {
        const int width = std::max(s.frameWidth, m + s.decorationWidth);
        const int height = std::max(s.frameHeight, m + s.decorationHeight);
        plan.moveTo = SIZE{ClampToShort(width), ClampToShort(height)};
        return plan;
    }
    // A remembered 600 side by side gives a frame 900 wide with 300 for the remote column;
    // stacked, the frame is 600 wide. Zeroing the value makes this happen once.
    if (const int remembered = model.rememberedLocalWidth; remembered != 0) {
        plan.remoteColumnWidth = remembered / 2;
        const int width = IsSideBySide(model) ? remembered * 3 / 2 : remembered;
        plan.moveTo = SIZE{ClampToShort(width), ClampToShort(s.frameHeight)};
        model.rememberedLocalWidth = 0;
        return plan;
    }
    if (!IsSideBySide(model))
        return plan;
    // The local column gets its page and scroll bar, but leaves the remote one its minimum where
    // the client allows it. Client 800, bar 4, page 300 and scroll bar 16 give 316 and 480, which
    // with the bar add up to the client width.
    const int room = std::max(0, s.clientWidth - s.barSize - MinimumPaneSize);
    const int local = std::min(s.pageFitWidth + s.scrollBarWidth, room);
    plan.localColumnWidth = local;
    plan.remoteColumnWidth = s.clientWidth - s.barSize - local;
    return plan;
}

// Moves only the right edge, by the difference between the two widths: background 640 and draw
// area 600 turn a right edge of 700 into 740. A narrower background shrinks the frame.
std::optional<RECT> PlanFitToBackground(bool hasView, const RECT& background, int drawAreaWidth,
                                        const RECT& frame) {
    if (!hasView || background.right <= background.left || background.bottom <= background.top)
        return std::nullopt;
    const int d = Width(background) - drawAreaWidth;
    if (d == 0)
        return std::nullopt;
    RECT moved = frame;
    moved.right = ClampToShort(frame.right + d);
    return moved;
}

// Keeps the width and derives the height, unless that height exceeds the MDI area; then the height
// is limited and the width follows. Ratio 1333 and width 800 give height 600; in an area 400 high
// the result is 533 x 400.
std::optional<RECT> PlanAspectRatio(int ratio, const RECT& frame, int mdiClientHeight) {
    if (ratio <= 0) {
        TRACE("Aspect ratio %d ignored: the frame keeps its size\n", ratio);
        return std::nullopt;
    }
    // The products are 64-bit because a large ratio times the height could overflow an int.
    const std::int64_t h = std::int64_t{Width(frame)} * 1000 / ratio;
    int width = Width(frame);
    int height = 0;
    if (mdiClientHeight < h) {
        height = mdiClientHeight;
        width = static_cast<int>(std::int64_t{ratio} * height / 1000);
    } else {
        height = static_cast<int>(h);
    }
    RECT moved = frame;
    moved.right = ClampToShort(frame.left + width);
    moved.bottom = ClampToShort(frame.top + height);
    return moved;
}
