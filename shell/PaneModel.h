// The document frame's pane arrangement without Qt: where the local and remote views stand, the
// view-layout word, and the plain functions that turn sizes and flags into the splits, deletions,
// moves and pane sizes the frame then carries out. All sizes are pixels.
#pragma once

#include "platform/WinTypes.h"

#include <optional>

// The document's view-layout word.
inline constexpr WORD ViewRemoteShown = 1; // the remote pane is shown
inline constexpr WORD ViewSideBySide = 2;  // panes side by side; clear: one above the other
inline constexpr WORD ViewRemoteFirst = 4; // the remote view is left or top

// Smallest pane the splitter keeps, and the room the arrangements leave the other pane.
inline constexpr int MinimumPaneSize = 20;

struct CPaneModel {
    short localColumn = 0;
    short localRow = 0;
    short remoteColumn = -1; // both -1 while there is no remote pane
    short remoteRow = -1;
    short rememberedLocalWidth = 0;   // 0 = none; consumed by the next OnSize
    short rememberedRemoteHeight = 0; // 0 = none; used once by the next stacked showing
    WORD flags = 0;

    bool HasRemote() const { return remoteColumn != -1 || remoteRow != -1; }
};

// What the frame knows of its client area when it arranges the panes.
struct CPaneSizes {
    int clientWidth = 0;
    int clientHeight = 0;
    int barSize = 0;      // the splitter bar: 0 without a splitter window
    int pageFitWidth = 0; // the local view's page-fit width: 0 without a view
    bool hasView = false; // the frame has a local view
};

enum class SplitKind { Row, Column };

// One split of the single pane at position (the size of the first pane).
struct CSplit {
    SplitKind kind = SplitKind::Row;
    int position = 0;
};

// Showing the remote pane. Either the frame must first be widened to widenTo (window width), or
// split is made; after the split the view at the model's remote pane is replaced by a remote view.
struct CShowPlan {
    std::optional<int> widenTo;
    std::optional<CSplit> split;
};

// Plans the showing with the flags' side-by-side and remote-first bits. A frame that was already
// widened once (or cannot grow) splits at the width it has: the local pane then gets what is left
// beside a minimum remote pane. On a split the model's indices are set.
CShowPlan PlanShowRemote(CPaneModel& model, const CPaneSizes& sizes, bool widenedOnce);

// Hiding the remote pane: swapFirst when the remote view is first, then the remote column (side
// by side) or row (stacked) is deleted. Nothing to do when there is no remote pane.
struct CHidePlan {
    bool nothing = true;
    bool swapFirst = false;
    SplitKind remove = SplitKind::Row;
};
CHidePlan PlanHideRemote(CPaneModel& model);

// Re-tiling (nullopt without a remote pane: only the flags change) to the arrangement the flags'
// side-by-side bit now asks for: removeLast (the last row for side by side, the last column for
// stacked), then split; replaceRemoteView when the remote pane now holds a writing view;
// remoteColumnWidth when the remote column's width is set.
struct CRetilePlan {
    SplitKind removeLast = SplitKind::Row;
    CSplit split;
    bool replaceRemoteView = false;
    std::optional<int> remoteColumnWidth;
};
std::optional<CRetilePlan> PlanRetile(CPaneModel& model, const CPaneSizes& sizes);

// Swapping the panes, given the first and second pane's size along the split. Refused (nullopt)
// without a remote pane or when a pane is collapsed below 1 pixel. Otherwise the split position
// (the new first pane gets the old second pane's size); the indices and bit 2 are exchanged.
std::optional<CSplit> PlanSwap(CPaneModel& model, int firstPaneSize, int secondPaneSize);

// After the user dragged the split away: when the remaining pane holds the remote view, a writing
// view takes its place (replaceRemaining). The model is reset to a single pane and bit 0 cleared.
struct CRestorePlan {
    bool replaceRemaining = false;
};
CRestorePlan PlanRestoreSinglePane(CPaneModel& model, bool remainingPaneIsRemote);

// What WM_SIZE knows, after the default handling let the views resize.
struct CFrameSizes {
    int clientWidth = 0;
    int clientHeight = 0;
    int frameWidth = 0; // window size with the decoration
    int frameHeight = 0;
    int decorationWidth = 0;  // frame less client: both borders
    int decorationHeight = 0; // both borders and the caption
    int mdiWidth = 0;         // the MDI area's client size
    int mdiHeight = 0;
    int barSize = 0;
    int minimumClientWidth = 0; // what the local view needs for its page; 0 = nothing
    int minimumClientHeight = 0;
    int pageFitWidth = 0; // the local view's page-fit width for the client height
    int scrollBarWidth = 0;
    bool moving = false; // the frame is already being moved by OnSize
};

// The outcome of WM_SIZE: the frame moved to the MDI area's top-left corner with moveTo, and/or
// the local and remote columns given widths.
struct CSizePlan {
    std::optional<SIZE> moveTo;
    std::optional<int> localColumnWidth;
    std::optional<int> remoteColumnWidth;
};
// The steps after the default handling; the first size passes through without a plan.
// Consumes the remembered local width.
CSizePlan PlanOnSize(CPaneModel& model, const CFrameSizes& sizes);

// The frame's new window rectangle (MDI-area coordinates), or nullopt to leave it.
std::optional<RECT> PlanFitToBackground(bool hasView, const RECT& background, int drawAreaWidth,
                                        const RECT& frame);
// ratio = width x 1000 / height; a ratio of 0 or less is ignored (traced).
std::optional<RECT> PlanAspectRatio(int ratio, const RECT& frame, int mdiClientHeight);
