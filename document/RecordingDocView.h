// A view and a frame for tests of documents: the view records every update and every call of
// the document side, and the frame holds a local and an optional remote view.
#pragma once

#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/WritingGuide.h"
#include "model/CurrentDocument.h"
#include "platform/RecordingView.h"
#include "platform/View.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CRecordingDocFrame final : public CFrameServices {
public:
    CView* GetLocalView() override { return localView; }
    CView* GetRemoteView() override { return remoteView; }
    void FitToBackground(const RECT& background) override { fits.push_back(background); }
    void ApplyViewLayout(int kind, int show) override {
        layouts.emplace_back(kind, show);
        if (onLayout)
            onLayout(kind, show);
    }
    SIZE GetWindowSize() override { return windowSize; }
    void SetAspectRatio(int ratio) override { aspectRatios.push_back(ratio); }

    CView* localView = nullptr;
    CView* remoteView = nullptr;
    std::vector<RECT> fits;                   // FitToBackground's rectangles, in order
    std::vector<std::pair<int, int>> layouts; // ApplyViewLayout's arguments, in order
    std::function<void(int, int)> onLayout;   // called after each is recorded
    SIZE windowSize{};
    std::vector<int> aspectRatios; // SetAspectRatio's, in order
};

class CRecordingDocView final : public CView, public CViewServices {
public:
    // Joins document and, with a frame, becomes its local view, or its remote one.
    CRecordingDocView(CDocument* document, CRecordingDocFrame* frame, BOOL remote = FALSE);
    ~CRecordingDocView() override;

    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override {
        updates.push_back({sender, hint, hintObject});
        if (const auto* arg = dynamic_cast<const ViewHintArg*>(hintObject))
            if (const HintValue* value = arg->Get<HintValue>())
                hintValues.push_back(value->value);
        if (onUpdate)
            onUpdate(hint, hintObject);
    }
    std::function<void(LPARAM, CObject*)> onUpdate; // called after the update is recorded
    BOOL IsRemoteView() const override { return m_remote; }
    void RunPendingAction() override { ++pendingActionsRun; }
    void UpdateScrollRanges(BOOL flag) override { scrollRangeUpdates.push_back(flag); }
    CFrameServices* GetFrame() override { return m_frame; }
    // A recording context.
    std::unique_ptr<CDC> CreateClientDC() override;
    CCoordMapper* GetFirstPageArea() override { return pageArea; }
    void InvalidateWithoutErasing(const RECT& rect) override { invalidated.push_back(rect); }
    void UpdateNow() override { updatesNow.push_back(invalidated.size()); }
    void ScrollCaretIntoView() override {
        ++caretScrolls;
        feedback.emplace_back("ScrollCaretIntoView");
    }
    BOOL StartTimer(WORD kind, UINT period, BOOL) override {
        feedback.push_back("StartTimer " + std::to_string(kind) + " " + std::to_string(period));
        return TRUE;
    }
    void HideTextCaret() override {
        ++caretHides;
        feedback.emplace_back("HideTextCaret");
    }
    void ShowTextCaret() override {
        ++caretShows;
        feedback.emplace_back("ShowTextCaret");
    }
    // Lays out boxes of 100 x 100 from the word's top-left, one per gap and character.
    void LayoutCorrectionBoxes(CRectObList* word, WritingGuide& guide, LRect& rect) override;
    void ShowBoxBar(BOOL show) override {
        feedback.push_back(show ? "ShowBoxBar 1" : "ShowBoxBar 0");
    }

    // The workers record each call; the arguments in the order the worker takes them
    // (points apart), with replay as the last one where the worker has it.
    void ProcessPenDown(WORD keyFlags, const LPoint* points, int count, std::int16_t tolerance,
                        BOOL replay) override {
        RecordPen("ProcessPenDown", keyFlags, points, count, tolerance, replay);
    }
    void ProcessPenMove(WORD keyFlags, const LPoint* points, int count, std::int16_t tolerance,
                        BOOL replay) override {
        RecordPen("ProcessPenMove", keyFlags, points, count, tolerance, replay);
    }
    void ProcessPenUp(WORD keyFlags, const LPoint* points, int count, std::int16_t tolerance,
                      BOOL replay) override {
        RecordPen("ProcessPenUp", keyFlags, points, count, tolerance, replay);
    }
    void ProcessDoubleClick(WORD keyFlags, LPoint point, int count, BOOL replay) override {
        Record("ProcessDoubleClick", {keyFlags, count, replay}, {point});
    }
    void ProcessTimer(WORD kind, BOOL replay, const ViewTimerStep& step) override {
        Record("ProcessTimer", {kind, replay}, {}, step);
    }
    void ProcessChar(WORD code, WORD repeat, WORD flags) override {
        typed.push_back(static_cast<char>(code));
        Record("ProcessChar", {code, repeat, flags});
    }
    void ProcessKeyDown(WORD key, WORD repeat, WORD flags) override {
        Record("ProcessKeyDown", {key, repeat, flags});
    }
    void ProcessKeyUp(WORD key, WORD repeat, WORD flags) override {
        Record("ProcessKeyUp", {key, repeat, flags});
    }
    void RulerMarkerDown(int ruler, int marker) override {
        Record("RulerMarkerDown", {ruler, marker});
    }
    void RulerMarkerDrag(int ruler, LPoint point) override {
        Record("RulerMarkerDrag", {ruler}, {point});
    }
    void RulerMarkerUp(int ruler) override { Record("RulerMarkerUp", {ruler}); }
    void ScrollView(int bar, UINT code, int position) override {
        scrolls.push_back({bar, code});
        Record("ScrollView", {bar, static_cast<std::int64_t>(code), position});
    }
    // The wheel's timers: recorded, OnWheelTimer with the current document in its first
    // argument (its address).
    void OnWheelTimer(UINT id) override {
        Record("OnWheelTimer", {id, reinterpret_cast<std::int64_t>(CurrentDocument)});
        if (onWheelTimer)
            onWheelTimer(id);
    }
    std::function<void(UINT)> onWheelTimer; // called after the expiry is recorded
    void StartViewTimer(WORD kind, UINT periodMs) override {
        Record("StartViewTimer", {kind, periodMs});
    }
    void CancelViewTimer(WORD kind) override { Record("CancelViewTimer", {kind}); }
    void ZoomToRect(const LRect& rect) override {
        zooms.push_back(rect);
        zoomedIn = TRUE;
    }
    void ZoomOut() override {
        ++zoomOuts;
        zoomedIn = FALSE;
    }
    BOOL IsZoomedIn() const override { return zoomedIn; }
    void ToggleGuides() override { ++guideToggles; }

    // Commands reach the view's route first: recorded (with onCommand called) and then offered
    // to the document. An update asked for an id of disabledCommands disables it.
    BOOL OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) override;

    // The hints of the updates, in order.
    std::vector<LPARAM> Hints() const;

    struct WorkerCall {
        std::string worker;
        std::vector<std::int64_t> args;
        std::vector<LPoint> points;
        ViewTimerStep step; // ProcessTimer's
    };
    std::vector<WorkerCall> calls;
    // Called after a worker call is recorded.
    std::function<void(const WorkerCall&)> onWorker;
    // The command ids that reached the view, in order, and a hook called for each.
    std::vector<UINT> commands;
    std::function<void(UINT)> onCommand;
    std::set<UINT> disabledCommands;

    std::vector<CRecordingView::Update> updates;
    int pendingActionsRun = 0;
    std::vector<BOOL> scrollRangeUpdates;
    CCoordMapper* pageArea = nullptr;    // the test's
    std::vector<RECT> invalidated;       // InvalidateWithoutErasing's rectangles, in order
    std::vector<std::size_t> updatesNow; // per UpdateNow, how many rectangles came before
    struct Scroll {
        int bar;
        UINT code;
        friend bool operator==(const Scroll&, const Scroll&) = default;
    };
    std::vector<Scroll> scrolls; // ScrollView's calls, in order
    int caretScrolls = 0;
    int caretHides = 0;
    int caretShows = 0;
    std::string typed;                    // ProcessChar's characters, in order
    std::vector<std::int32_t> hintValues; // the values that hints carried, in order
    std::vector<std::string> feedback;    // the caret feedback and timer calls, in order
    std::vector<LRect> zooms;             // ZoomToRect's rectangles, in order
    int zoomOuts = 0;
    BOOL zoomedIn = FALSE;
    int guideToggles = 0;

private:
    void Record(const char* worker, std::vector<std::int64_t> args, std::vector<LPoint> points = {},
                const ViewTimerStep& step = {});
    void RecordPen(const char* worker, WORD keyFlags, const LPoint* points, int count,
                   std::int16_t tolerance, BOOL replay);

    CRecordingDocFrame* m_frame;
    BOOL m_remote;
};
