// The writing view's timers and the end of a pen action. Everything in pen input that depends on
// time is decided here, on the station where the input happens: the press-and-hold that turns a
// stroke into a selection, the select step that carries a selection stroke beyond the page
// area, the single-stroke gesture test, the commit of fresh ink into words and the pen tick.
// OnTimer decides, ProcessTimer carries the decision out, and packet 43 hands the same
// decision to the peers, whose ProcessTimer repeats it without measuring time.
#include "document/AppServices.h"
#include "document/DocumentPacket.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/AppValues.h"
#include "platform/MessageBeep.h"
#include "platform/MessageWindow.h"
#include "shell/VornView.h"

#include <algorithm>

namespace {

constexpr UINT kCorrectWord = 32849;
constexpr WORD kSelectingCursor = 148;
// How far beyond the page area's edge the select step puts the pen, in pixels.
constexpr int kSelectStepReach = 20;
// The periods the wheel takes.
constexpr UINT kLongestPeriodMs = 32767;

constexpr WORD kTimerKinds[] = {CVornView::CommitTimer, CVornView::HoldTimer,
                                CVornView::SelectStepTimer, CVornView::GestureTimer,
                                CVornView::PenTickTimer};

bool IsTimerKind(UINT kind) {
    return std::find(std::begin(kTimerKinds), std::end(kTimerKinds), kind) != std::end(kTimerKinds);
}

// The tools that draw ink or a shape: every tool but the eraser, move, resize and the two select
// tools.
bool IsInkOrShapeTool(std::int16_t tool) {
    return tool != ToolEraser && tool != ToolMoving && tool != ToolResizing && tool != ToolSelect &&
           tool != ToolSelecting;
}

bool IsSelectTool(std::int16_t tool) {
    return tool == ToolSelect || tool == ToolSelecting;
}

std::int32_t Saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void AddPoint(CStroke& stroke, LPoint point) {
    stroke.AddPoints({&point, 1});
}

// The emptied list, as temporary lists must be before they go.
void Forget(CRectObList& list) {
    JournalRemoveAll(list);
}

} // namespace

// --- Starting and cancelling -----------------------------------------------------------------

UINT CVornView::SetViewTimer(WORD kind, UINT period) {
    return GetVornDoc()->SetWheelTimer(kind, std::min(period, kLongestPeriodMs), this);
}

BOOL CVornView::KillViewTimer(WORD kind) {
    CVornDoc* document = GetVornDoc();
    return document ? document->KillWheelTimer(kind, this) : FALSE;
}

BOOL CVornView::StartTimer(WORD kind, UINT period, BOOL remote) {
    CVornDoc* document = GetVornDoc();
    if (remote || !document || !IsTimerKind(kind))
        return FALSE;
    if (kind == PenTickTimer) {
        if (!document->NetHasPen())
            return FALSE;
        document->CancelPenRequest();
    } else if (IsRemoteView() && kind != CommitTimer) {
        return FALSE;
    }
    // A wheel that could not start its window timer keeps the entry all the same, and brings it
    // back with the next start: the timer is pending either way.
    SetViewTimer(kind, period);
    m_pendingTimers |= kind;
    return TRUE;
}

BOOL CVornView::CancelTimer(WORD kind, BOOL remote) {
    CVornDoc* document = GetVornDoc();
    if (remote || !document)
        return FALSE;
    for (POSITION position = document->GetFirstViewPosition(); position;)
        if (CViewServices* view = ViewServicesOf(document->GetNextView(position)))
            view->CancelViewTimer(kind);
    return TRUE;
}

void CVornView::CancelTimers(std::initializer_list<WORD> kinds, BOOL remote) {
    for (const WORD kind : kinds)
        CancelTimer(kind, remote);
}

void CVornView::CancelViewTimer(WORD kind) {
    if (KillViewTimer(kind))
        m_pendingTimers &= static_cast<WORD>(~kind);
}

void CVornView::CancelAllTimers() {
    for (const WORD kind : kTimerKinds)
        KillViewTimer(kind);
    m_pendingTimers = 0;
}

// --- The decision ----------------------------------------------------------------------------

BOOL CVornView::IsLassoStroke(const CStroke& stroke) {
    if (stroke.GetPointCount() <= 0)
        return FALSE;
    const LRect& bounds = stroke.GetBounds();
    const LPoint centre{static_cast<std::int32_t>((std::int64_t{bounds.left} + bounds.right) / 2),
                        static_cast<std::int32_t>((std::int64_t{bounds.top} + bounds.bottom) / 2)};
    return stroke.WindsAround(centre);
}

void CVornView::OnTimer(UINT kind) {
    CVornDoc* document = GetVornDoc();
    if (!document || !IsTimerKind(kind))
        return;
    ScopedCurrentDocument current(document);
    const auto timer = static_cast<WORD>(kind);
    if (timer == PenTickTimer) {
        document->OnPenTimer(15);
        return;
    }
    // Only the writer decides: a station without the pen decides only for a timer it started
    // for its own input. Otherwise its "commit now" would commit the peers' collectors at
    // another point of the writer's ink stream than the writer's own packet 43 does.
    if (!document->NetHasPen() && !(m_pendingTimers & timer))
        return;
    ViewTimerStep step;
    CStroke& stroke = document->m_inkStroke;
    switch (timer) {
    case HoldTimer:
        DecideHold(step);
        break;
    case SelectStepTimer:
        if (IsSelectTool(document->m_tool) && stroke.GetPointCount() > 0)
            step.lastPoint = stroke.GetPointAt(stroke.GetPointCount() - 1);
        break;
    case GestureTimer:
        DecideGesture(step);
        break;
    default:
        break;
    }
    document->m_recognitionPacket.clear();
    ProcessTimer(timer, FALSE, step);
    const bool textSent = !document->m_recognitionPacket.empty();
    if (textSent) {
        document->SendStringPacket(NET_DOC_RECO_TEXT, document->m_recognitionPacket);
        document->m_recognitionPacket.clear();
    }
    if (!document->m_recognitionWords.empty()) {
        document->SendWordArrayPacket(NET_DOC_RECO_WORDS, document->m_recognitionWords);
        document->m_recognitionWords.clear();
    }
    document->SendRectsPacket(timer, step, IsRemoteView());
    document->m_strokeEndsOnSelection = 0;
    if (textSent)
        document->SendStringPacket(NET_DOC_RECO_TEXT, {});
}

void CVornView::DecideHold(ViewTimerStep& step) {
    CVornDoc* document = GetVornDoc();
    CStroke& stroke = document->m_inkStroke;
    CStroke& localCopy = document->m_lassoStroke;
    const std::int16_t tool = document->m_tool;
    // The local copy holds only what was drawn since the previous test.
    const bool inkTool = tool == ToolPen || tool == ToolBrush;
    step.tap = static_cast<BYTE>(IsTapStroke(inkTool ? localCopy : stroke) ? 1 : 0);
    step.lasso = static_cast<BYTE>(IsLassoStroke(stroke) ? 1 : 0);
    if (localCopy.GetPointCount() > 0) {
        const LPoint newest = localCopy.GetPointAt(localCopy.GetPointCount() - 1);
        localCopy.Reset();
        AddPoint(localCopy, newest);
    }
    if (stroke.GetPointCount() == 0)
        return;
    step.lastPoint = stroke.GetPointAt(stroke.GetPointCount() - 1);
    if (!step.tap || !IsInkOrShapeTool(tool))
        return;
    // The stroke ends here as it would at a release: the peers get the rest of its bytes.
    if (m_encoder.IsOpen()) {
        EncodeAndSend(&step.lastPoint, 1, TRUE, 0, 0);
        m_encoder.Close();
        m_peerMirror.Close();
    }
    if (step.lasso)
        return;
    CRectObList* first = nullptr;
    CRectObList* last = nullptr;
    document->FindStrokeEndObjects(first, last, 0);
    if (first)
        step.firstEnd = stroke.GetPointAt(0);
    if (last)
        step.secondEnd = step.lastPoint;
}

void CVornView::DecideGesture(ViewTimerStep& step) {
    CVornDoc* document = GetVornDoc();
    CWordGroupCluster& collector = document->GetCollector();
    if (collector.GetCount() != 1 || IsTapStroke(document->m_inkStroke))
        return;
    CPenRecognizer& recognizer = document->GetRecognizer();
    step.gesture = static_cast<WORD>(recognizer.RecognizeStrokeGesture(collector));
    step.hotSpot = recognizer.hotSpot;
    step.rect = recognizer.rect;
}

// --- The outcome -----------------------------------------------------------------------------

void CVornView::ProcessTimer(WORD kind, BOOL remote, const ViewTimerStep& step) {
    CVornDoc* document = GetVornDoc();
    if (!document)
        return;
    ScopedCurrentDocument current(document);
    switch (kind) {
    case CommitTimer:
        CommitStep(remote);
        break;
    case HoldTimer:
        HoldStep(remote, step);
        break;
    case SelectStepTimer:
        SelectStep(remote, step);
        break;
    case GestureTimer:
        GestureStep(remote, step);
        break;
    default:
        break;
    }
}

void CVornView::CommitStep(BOOL remote) {
    CVornDoc* document = GetVornDoc();
    CancelTimers({CommitTimer, GestureTimer, HoldTimer, SelectStepTimer}, remote);
    m_noInkPending = 1;
    if (document->GetCollector().GetCount() != 0 && m_currentArea) {
        const LRect& page = m_currentArea->GetLogicalRect();
        const LPoint origin{page.left, page.top};
        CRectObList& root = document->GetRootList();
        CRectObList* target = FindCommitTarget();
        const bool quiet = (document->m_viewFlags & 1) != 0 ||
                           document->m_immediateRecognition != 0 || document->m_remoteWriting != 0;
        bool regroup = target && !document->IsCorrectingText();
        CRectObList snapshot;
        if (regroup)
            target->CopyChildrenTo(snapshot, 0);
        const int before = root.GetCount();
        document->CommitInk(origin.x, origin.y, 1, 1);
        if (root.GetCount() > before)
            regroup = false;
        const std::int16_t tool = document->m_tool;
        if ((tool == ToolPen || tool == ToolBrush) && regroup && !quiet && root.Find(target)) {
            SelectChangedRange(*target, snapshot);
            if (!document->IsSelectionEmpty()) {
                CDocTextCaret& caret = document->GetCaret();
                const LPoint at{caret.GetX(), Saturate(std::int64_t{caret.GetY()} - 1)};
                HideTextCaret();
                RegroupSelection();
                caret.MoveToPoint(at, 0);
                ShowTextCaret();
            }
        }
        Forget(snapshot);
    }
    m_penDown[remote ? 1 : 0] = 0;
}

void CVornView::HoldStep(BOOL remote, const ViewTimerStep& step) {
    CVornDoc* document = GetVornDoc();
    CancelTimer(GestureTimer, remote);
    const std::int16_t tool = document->m_tool;
    if (!step.tap || !IsInkOrShapeTool(tool))
        return;
    CancelTapStroke(m_hitTolerance);
    CancelTimers({CommitTimer, HoldTimer, SelectStepTimer}, remote);
    document->SetPreviousTool(tool);
    document->m_savedCursor = document->m_cursor;
    document->m_tool = ToolSelecting;
    document->m_cursor = AppServices().GetCursor(kSelectingCursor);
    OnSetCursor();

    CStroke& stroke = document->m_inkStroke;
    stroke.SetPenWidth(m_selectionStrokeWidth);
    stroke.SetColor(0);
    StartTimer(SelectStepTimer, SelectStepPeriodMs, remote);
    document->InvalidateStroke(stroke);
    stroke.Decompress(FALSE);
    if (step.lastPoint != NoStepPoint)
        AddPoint(stroke, step.lastPoint);

    if (step.lasso) {
        document->SelectArea(&stroke, 0, 1, nullptr);
        DrawStrokeNotXor(stroke);
        MessageBeep(0);
        document->InvalidateStroke(stroke);
    }
    if (document->IsSelectionEmpty()) {
        CRectObList onStroke;
        document->CollectObjectsOnStroke(onStroke, stroke, 0, 1);
        document->AddListToSelection(onStroke, 1, 0);
        Forget(onStroke);
        stroke.Reset();
        for (const LPoint point : {step.secondEnd, step.firstEnd, step.lastPoint})
            if (point != NoStepPoint)
                AddPoint(stroke, point);
        MessageBeep(0);
        if (stroke.GetPointCount() > 0) {
            const LPoint first = stroke.GetPointAt(0);
            const LPoint second = stroke.GetPointCount() >= 2 ? stroke.GetPointAt(1) : first;
            document->SelectBetweenPoints(first, m_hitTolerance, second, m_hitTolerance);
        }
        document->ShowSelection(1);
    } else {
        stroke.Reset();
        document->m_actionFinishedByHold = 1;
        document->ShowSelection(0);
    }
    if (m_currentArea) {
        const LRect& page = m_currentArea->GetLogicalRect();
        document->CommitInk(page.left, page.top, 1, 0);
        m_noInkPending = 1;
    }
    if (!document->IsSelectionEmpty())
        m_holdSelected = 1;
}

void CVornView::SelectStep(BOOL remote, const ViewTimerStep& step) {
    CVornDoc* document = GetVornDoc();
    CCoordMapper* area = GetFirstPageArea();
    const LPoint point = step.lastPoint;
    if (!IsSelectTool(document->m_tool) || document->m_inkStroke.GetPointCount() == 0 || !area ||
        point == NoStepPoint)
        return;
    const LRect bounds = area->GetLogicalRect();
    const std::int64_t spacing = document->GetPageSetup().lineSpacing;
    if (spacing <= 0)
        return;
    // The rectangle one line deep just outside the edge the point reached; a horizontal one
    // takes the place of a vertical one, but the point moves outward in both directions.
    int vertical = 0;   // -1 above, 1 below
    int horizontal = 0; // -1 left, 1 right
    LRect beyond;
    if (point.y <= bounds.top) {
        vertical = -1;
        beyond = LRect(point.x, Saturate(bounds.top - spacing), point.x, bounds.top);
    } else if (point.y >= bounds.bottom) {
        vertical = 1;
        beyond = LRect(point.x, bounds.bottom, point.x, Saturate(bounds.bottom + spacing));
    }
    if (point.x <= bounds.left) {
        horizontal = -1;
        beyond = LRect(Saturate(bounds.left - spacing), point.y, bounds.left, point.y);
    } else if (point.x >= bounds.right) {
        horizontal = 1;
        beyond = LRect(bounds.right, point.y, Saturate(bounds.right + spacing), point.y);
    }
    if (!vertical && !horizontal)
        return;
    CancelTimers({CommitTimer, GestureTimer, HoldTimer, SelectStepTimer}, remote);
    ScrollRectIntoView(beyond);
    DrawStrokeNotXor(document->m_inkStroke);
    POINT device = area->LogToDevPoint(point);
    const RECT& deviceRect = area->GetDeviceRect();
    if (vertical)
        device.y =
            vertical < 0 ? deviceRect.top - kSelectStepReach : deviceRect.bottom + kSelectStepReach;
    if (horizontal)
        device.x = horizontal < 0 ? deviceRect.left - kSelectStepReach
                                  : deviceRect.right + kSelectStepReach;
    m_penDown[remote ? 1 : 0] = 1;
    StartTimer(SelectStepTimer, SelectStepPeriodMs, remote);
    // The selection stroke goes on from there while the pen is held outside; a peer follows
    // the writer's moves instead.
    if (!remote)
        PostMessage(GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MakePointParam(device.x, device.y));
}

void CVornView::GestureStep(BOOL remote, const ViewTimerStep& step) {
    CVornDoc* document = GetVornDoc();
    CancelTimer(GestureTimer, remote);
    const auto gesture = static_cast<std::int16_t>(step.gesture);
    if (gesture == 0)
        return;
    if (gesture == 8) {
        document->m_pendingGesture = 1;
        BreakAtHotSpot(step.hotSpot);
    } else if (gesture == 1 && !ApplyGestureAt(1, step.rect, step.hotSpot)) {
        return;
    }
    document->m_pendingGesture = 1;
    m_noInkPending = 1;
    CancelTimers({HoldTimer, CommitTimer, SelectStepTimer}, remote);
    CStroke& stroke = document->m_inkStroke;
    document->InvalidateStroke(stroke);
    CWordGroupCluster& collector = document->GetCollector();
    if (!collector.IsEmpty())
        DeleteWithUndo(JournalRemoveTail(collector));
    stroke.Reset();
    collector.Reset();
    if (gesture != 1 && gesture != 8)
        ApplyGestureAt(gesture, step.rect, step.hotSpot);
    if (gesture == 7 && !document->IsSelectionEmpty() && !remote)
        PostMessage(GetSafeHwnd(), WM_COMMAND, kCorrectWord);
}

void CVornView::DrawStrokeNotXor(const CStroke& stroke) {
    if (!m_currentArea)
        return;
    DrawOutsidePaint([&](CDC& dc) {
        const int mode = dc.SetROP2(R2_NOTXORPEN);
        stroke.Draw(dc, *m_currentArea, TRUE);
        dc.SetROP2(mode);
    });
}

// --- What other work fills in ----------------------------------------------------------------

CRectObList* CVornView::FindCommitTarget() {
    return GetVornDoc()->FindClusterTarget();
}

void CVornView::SelectChangedRange(CRectObList& target, CRectObList& snapshot) {
    GetVornDoc()->SelectChangedRange(target, snapshot);
}

void CVornView::RegroupSelection() {
    GetVornDoc()->RegroupSelection();
}

void CVornView::BreakAtHotSpot(LPoint hotSpot) {
    GetVornDoc()->BreakAt(&hotSpot);
}

std::int16_t CVornView::ApplyGestureAt(std::int16_t code, const LRect& rect, LPoint hotSpot) {
    return GetVornDoc()->ApplyGesture(code, &rect, nullptr, &hotSpot);
}
