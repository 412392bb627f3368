// A view that keeps copies of what hints 3, 4 and 11 carry: the recording view keeps only the
// argument's address, and the document destroys a RectHint as soon as it is sent.
#pragma once

#include "document/ViewHints.h"
#include "model/RectHint.h"
#include "platform/View.h"

#include <cstdint>
#include <vector>

class HintArgumentView final : public CView {
public:
    explicit HintArgumentView(CDocument* document) { SetDocument(document); }
    void OnUpdate(CView*, LPARAM hint, CObject* argument) override {
        const auto* arg = dynamic_cast<const ViewHintArg*>(argument);
        if (!arg)
            return;
        if (const HintValue* value = arg->Get<HintValue>(); hint == HintFlushRemembered && value)
            flushes.push_back(value->value);
        if (const LRect* rect = arg->Get<LRect>(); hint == HintLogRect && rect)
            rects.push_back(*rect);
        if (const RectHint* const* rect = arg->Get<const RectHint*>(); hint == HintRect && rect) {
            rectHints.push_back((*rect)->m_rect);
            margins.push_back((*rect)->m_margin);
        }
    }

    std::vector<std::int32_t> flushes; // hint 11's values
    std::vector<LRect> rects;          // hint 3's rectangles
    std::vector<LRect> rectHints;      // hint 4's rectangles
    std::vector<std::int16_t> margins; // and their margins
};
