// What a document asks of the views and frames that show it, beyond the class library's view:
// the shell's writing and remote views and their document frame implement these. A view's
// document is CView::GetDocument; its updates arrive through CView::OnUpdate with the codes
// of ViewHints.h.
#pragma once

#include "model/LRect.h"
#include "platform/DC.h"
#include "platform/WinTypes.h"

#include <memory>

class CCoordMapper;
class CRectObList;
struct WritingGuide;
class CView;
class CFrameServices;

// A point a timer step did not compute.
inline constexpr LPoint NoStepPoint{static_cast<std::int32_t>(0x80000001u),
                                    static_cast<std::int32_t>(0x80000001u)};

// What a timer step decided, as the writing station's view hands it to its own ProcessTimer and
// to the peers in packet 43. Points not computed are NoStepPoint.
struct ViewTimerStep {
    BYTE tap = 0;   // the first step flag
    BYTE lasso = 0; // the second step flag
    WORD gesture = 0;
    LPoint hotSpot = NoStepPoint;
    LRect rect;
    LPoint secondEnd = NoStepPoint;
    LPoint firstEnd = NoStepPoint;
    LPoint lastPoint = NoStepPoint;
    friend bool operator==(const ViewTimerStep&, const ViewTimerStep&) = default;
};

class CViewServices {
public:
    virtual ~CViewServices() = default;
    // 0 for a local view, 1 for a remote view.
    virtual BOOL IsRemoteView() const = 0;
    // Runs the view's pending pen action (its timer step for timer 1) at once.
    virtual void RunPendingAction() = 0;
    // Recomputes the scroll ranges and positions; flag 1 also shows the rulers again when the
    // document wants them.
    virtual void UpdateScrollRanges(BOOL flag) = 0;
    // The document frame above the view; null while the view has none.
    virtual CFrameServices* GetFrame() = 0;
    // A client-area context of the view, to measure text on; null when there is none.
    virtual std::unique_ptr<CDC> CreateClientDC() = 0;
    // The mapper of the view's first page area; null while the view has none (before its
    // first update and after hint 9).
    virtual CCoordMapper* GetFirstPageArea() = 0;
    // Scrolls so that the document's caret shows.
    virtual void ScrollCaretIntoView() = 0;
    // The view's text caret, hidden and shown around a key.
    virtual void HideTextCaret() = 0;
    virtual void ShowTextCaret() = 0;

    // --- The workers that local input and a peer's replayed input reach alike -----------------
    // Points are in document units, tolerance the hit tolerance in document units. With replay
    // set the input is a peer's: the worker sends no packets and starts no timers.
    virtual void ProcessPenDown(WORD keyFlags, const LPoint* points, int count,
                                std::int16_t tolerance, BOOL replay) = 0;
    virtual void ProcessPenMove(WORD keyFlags, const LPoint* points, int count,
                                std::int16_t tolerance, BOOL replay) = 0;
    virtual void ProcessPenUp(WORD keyFlags, const LPoint* points, int count,
                              std::int16_t tolerance, BOOL replay) = 0;
    virtual void ProcessDoubleClick(WORD keyFlags, LPoint point, int count, BOOL replay) = 0;
    // The timer step of kind 1, 2, 4 or 8 with what it decided.
    virtual void ProcessTimer(WORD kind, BOOL replay, const ViewTimerStep& step) = 0;
    // A character (code), or a virtual key going down or up, with the repeat count and the key
    // flags of the key message.
    virtual void ProcessChar(WORD code, WORD repeat, WORD flags) = 0;
    virtual void ProcessKeyDown(WORD key, WORD repeat, WORD flags) = 0;
    virtual void ProcessKeyUp(WORD key, WORD repeat, WORD flags) = 0;
    // A ruler marker pressed, dragged and released; ruler 1 horizontal, 2 vertical.
    virtual void RulerMarkerDown(int ruler, int marker) = 0;
    virtual void RulerMarkerDrag(int ruler, LPoint point) = 0;
    virtual void RulerMarkerUp(int ruler) = 0;
    // Scrolls one axis as the scroll bar's message would (bar 1 horizontal, 2 vertical, any
    // other value nothing; code an SB_ code); sends no packet.
    virtual void ScrollView(int bar, UINT code, int position) = 0;

    // Adds rect (device pixels of the client area) to what the next paint redraws, without
    // erasing the background first; UpdateNow runs that paint at once.
    virtual void InvalidateWithoutErasing(const RECT& rect) = 0;
    virtual void UpdateNow() = 0;
    // Starts the view timer of kind (1, 2, 4, 8 or 16) with period milliseconds for local input
    // (remote 0); replayed input (remote 1) starts nothing. Answers 1 when the timer was set.
    virtual BOOL StartTimer(WORD kind, UINT period, BOOL remote) = 0;
    // The view's software timers on the timer wheel, whose id is the kind and whose parameter
    // the view: OnWheelTimer is the expiry of this view's timer of kind, which the document's
    // network part hands back with the document current. StartViewTimer is StartTimer for local
    // input; CancelViewTimer kills this view's timer of kind and clears its pending bit (a
    // cancel reaches every view of the document this way).
    virtual void OnWheelTimer(UINT) {}
    virtual void StartViewTimer(WORD, UINT) {}
    virtual void CancelViewTimer(WORD) {}

    // Zoom: to rect (document units), back out, and whether the view is zoomed in. The
    // remote view's guides shown or hidden. Nothing until the view builds them.
    virtual void ZoomToRect(const LRect&) {}
    virtual void ZoomOut() {}
    virtual BOOL IsZoomedIn() const { return FALSE; }
    virtual void ToggleGuides() {}

    // --- Correction boxes ---
    // Lays the correction boxes out over word: guide receives them, rect the area they cover
    // (in: the area they covered before, redrawn away). Nothing in a view without boxes.
    virtual void LayoutCorrectionBoxes(CRectObList*, WritingGuide&, LRect&) {}
    // The remote view's box-input bar shown (1) or hidden; nothing in other views.
    virtual void ShowBoxBar(BOOL) {}
};

class CFrameServices {
public:
    virtual ~CFrameServices() = default;
    // The local (writing) view; never null for a frame that shows a document.
    virtual CView* GetLocalView() = 0;
    // The remote view, or null when the frame shows only the local view.
    virtual CView* GetRemoteView() = 0;
    // Sizes the frame so that its local view shows background (pixels) at its size.
    virtual void FitToBackground(const RECT& background) = 0;
    // A layout command: 1 shows (show 1) or hides the remote pane, 2 tiles vertically (1) or
    // horizontally, 12 swaps the panes. Nothing by default.
    virtual void ApplyViewLayout(int, int) {}
    // The frame window's size in pixels; 0 x 0 when unknown.
    virtual SIZE GetWindowSize() { return {}; }
    // The frame takes the window aspect ratio (width / height x 1000) a peer recorded; 0 and
    // ratios the frame cannot take leave it as it is.
    virtual void SetAspectRatio(int) {}
};

// The document side of a view, or null for a view that is not one of the document's kind.
CViewServices* ViewServicesOf(CView* view);
