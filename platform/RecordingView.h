// A view for tests: records every update its document sends, every frame close and every
// title change shown.
#pragma once

#include "platform/View.h"

#include <vector>

class CRecordingView final : public CView {
public:
    struct Update {
        CView* sender;
        LPARAM hint;
        CObject* hintObject;
        friend bool operator==(const Update&, const Update&) = default;
    };

    explicit CRecordingView(CDocument* document = nullptr) { SetDocument(document); }

    void OnInitialUpdate() override { ++initialUpdates; }
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override {
        updates.push_back({sender, hint, hintObject});
    }
    void OnUpdateFrameTitle() override { ++titleUpdates; }
    void DestroyParentFrame() override {
        ++frameCloses;
        CView::DestroyParentFrame();
    }

    int initialUpdates = 0;
    int frameCloses = 0;
    int titleUpdates = 0;
    std::vector<Update> updates;
};
