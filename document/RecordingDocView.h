// A view and a frame for tests of documents: the view records every update and every call of
// the document side, and the frame holds a local and an optional remote view.
#pragma once

#include "document/ViewHints.h"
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
        if (const auto* arg = dynamic_cast<const ViewHintArg*>(hintObject))
            if (const HintValue* value = arg->Get<HintValue>())
                hintValues.push_back(value->value);
    }
    BOOL IsRemoteView() const override { return m_remote; }
    void RunPendingAction() override { ++pendingActionsRun; }
    void UpdateScrollRanges(BOOL flag) override { scrollRangeUpdates.push_back(flag); }
    CFrameServices* GetFrame() override { return m_frame; }
    // A recording context.
    std::unique_ptr<CDC> CreateClientDC() override;
    CCoordMapper* GetFirstPageArea() override { return pageArea; }
    void InvalidateWithoutErasing(const RECT& rect) override { invalidated.push_back(rect); }
    void UpdateNow() override { updatesNow.push_back(invalidated.size()); }
    void ScrollCaretIntoView() override { ++caretScrolls; }
    void HideTextCaret() override { ++caretHides; }
    void ShowTextCaret() override { ++caretShows; }
    void ProcessChar(UINT code, UINT, UINT) override { typed.push_back(static_cast<char>(code)); }
    void ScrollView(int bar, UINT code) override { scrolls.push_back({bar, code}); }

    // The hints of the updates, in order.
    std::vector<LPARAM> Hints() const;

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

private:
    CRecordingDocFrame* m_frame;
    BOOL m_remote;
};
