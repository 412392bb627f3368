// A view and a frame for tests of documents: the view records every update and every call of
// the document side, and the frame holds a local and an optional remote view.
#pragma once

#include "document/ViewServices.h"
#include "platform/RecordingView.h"
#include "platform/View.h"

#include <string>
#include <vector>

class CRecordingDocFrame final : public CFrameServices {
public:
    CView* GetLocalView() override { return localView; }
    CView* GetRemoteView() override { return remoteView; }
    void FitToBackground(const RECT& background) override { fits.push_back(background); }

    CView* localView = nullptr;
    CView* remoteView = nullptr;
    std::vector<RECT> fits; // FitToBackground's rectangles, in order
};

class CRecordingDocView final : public CView, public CViewServices {
public:
    // Joins document and, with a frame, becomes its local view, or its remote one.
    CRecordingDocView(CDocument* document, CRecordingDocFrame* frame, BOOL remote = FALSE);
    ~CRecordingDocView() override;

    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override {
        updates.push_back({sender, hint, hintObject});
    }
    BOOL IsRemoteView() const override { return m_remote; }
    void RunPendingAction() override { ++pendingActionsRun; }
    void UpdateScrollRanges(BOOL flag) override { scrollRangeUpdates.push_back(flag); }
    CFrameServices* GetFrame() override { return m_frame; }
    // A recording context.
    std::unique_ptr<CDC> CreateClientDC() override;
    CCoordMapper* GetFirstPageArea() override { return pageArea; }
    void HideTextCaret() override { calls.emplace_back("HideTextCaret"); }
    void ShowTextCaret() override { calls.emplace_back("ShowTextCaret"); }
    void ScrollCaretIntoView() override { calls.emplace_back("ScrollCaretIntoView"); }
    void StartTimer(WORD kind, UINT period, LPARAM) override {
        calls.push_back("StartTimer " + std::to_string(kind) + " " + std::to_string(period));
    }

    // The hints of the updates, in order.
    std::vector<LPARAM> Hints() const;

    std::vector<CRecordingView::Update> updates;
    int pendingActionsRun = 0;
    std::vector<BOOL> scrollRangeUpdates;
    std::vector<std::string> calls;   // the caret feedback and timer calls, in order
    CCoordMapper* pageArea = nullptr; // the test's

private:
    CRecordingDocFrame* m_frame;
    BOOL m_remote;
};
