// A view for tests: records every update its document sends and every frame close.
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
    void DestroyParentFrame() override {
        ++frameCloses;
        CView::DestroyParentFrame();
    }

    int initialUpdates = 0;
    int frameCloses = 0;
    std::vector<Update> updates;
};
