// A collector without a grouping engine: it collects copies of the strokes it is given, groups
// nothing, and counts its calls. The program's documents use it until the pen subsystem
// provides its own.
#pragma once

#include "document/WordGroupCluster.h"

class CRecordingWordGroupCluster final : public CWordGroupCluster {
public:
    std::int16_t AddStroke(const CStroke& stroke, std::int32_t, std::int32_t, BOOL) override {
        ++strokesAdded;
        return AddStrokeCopy(stroke);
    }
    CRectObList* GroupWords(std::int16_t, std::int32_t, std::int32_t) override {
        ++groupings;
        return nullptr;
    }
    void EstimateWordBaseline(CCluster&, std::int32_t, std::int32_t) override {}

    int strokesAdded = 0;
    int groupings = 0;
    int groupingResets = 0;

protected:
    void ResetGrouping() override { ++groupingResets; }
};
