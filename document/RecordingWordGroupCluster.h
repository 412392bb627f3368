// A collector without a grouping engine: it collects copies of the strokes it is given, groups
// nothing (or, scripted, words of so many strokes each), and counts its calls. The program's
// documents use it until the pen subsystem provides its own.
#pragma once

#include "document/WordGroupCluster.h"
#include "model/Logos.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <functional>
#include <vector>

class CRecordingWordGroupCluster final : public CWordGroupCluster {
public:
    std::int16_t AddStroke(const CStroke& stroke, std::int32_t, std::int32_t, BOOL) override {
        ++strokesAdded;
        return AddStrokeCopy(stroke);
    }
    // Null without wordSizes (or, with finalOnly, before the final grouping); else a new list of
    // words taking the collected strokes from the head, wordSizes[i] strokes for word i, as far as
    // they go.
    CRectObList* GroupWords(std::int16_t final, std::int32_t, std::int32_t) override {
        ++groupings;
        if (onGroup)
            onGroup();
        if (wordSizes.empty() || GetCount() == 0 || (finalOnly && !final))
            return nullptr;
        auto* words = new CRectObList;
        for (int size : wordSizes) {
            if (GetCount() == 0)
                break;
            auto* word = new CLogos;
            for (int i = 0; i < size && GetCount() > 0; ++i)
                word->AddStroke(static_cast<CStroke*>(JournalRemoveHead(*this)));
            words->AddTail(word);
        }
        RecalcBounds();
        return words;
    }
    void EstimateWordBaseline(CCluster&, std::int32_t, std::int32_t) override {}

    std::vector<int> wordSizes;
    std::function<void()> onGroup; // called at every grouping
    bool finalOnly = false;        // groups nothing before the final grouping
    int strokesAdded = 0;
    int groupings = 0;
    int groupingResets = 0;

protected:
    void ResetGrouping() override { ++groupingResets; }
};
