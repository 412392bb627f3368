// What a document asks of the views and frames that show it, beyond the class library's view:
// the shell's writing and remote views and their document frame implement these. A view's
// document is CView::GetDocument; its updates arrive through CView::OnUpdate with the codes
// of ViewHints.h.
#pragma once

#include "platform/DC.h"
#include "platform/WinTypes.h"

#include <memory>

class CCoordMapper;
class CView;
class CFrameServices;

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
    // The view's text caret feedback, hidden and shown again around work on the caret.
    virtual void HideTextCaret() = 0;
    virtual void ShowTextCaret() = 0;
    virtual void ScrollCaretIntoView() = 0;
    // Starts the view timer of kind (1, 2, 4, 8 or 16) with period milliseconds.
    virtual void StartTimer(WORD kind, UINT period, LPARAM data) = 0;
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
};

// The document side of a view, or null for a view that is not one of the document's kind.
CViewServices* ViewServicesOf(CView* view);
