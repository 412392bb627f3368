// The collector of a document's freshly written strokes as the document sees it: an ink
// cluster that the pen subsystem groups into words. It replaces only the cluster's destructor
// and Reset; the grouping itself is the pen subsystem's (its class derives from this one). The
// document makes its collector through the factory of DocParts.h and owns it.
#pragma once

#include "model/Cluster.h"

#include <cstdint>

class CStroke;

class CWordGroupCluster : public CCluster {
    DECLARE_DYNAMIC(CWordGroupCluster)
public:
    // The cluster deletes the strokes still collected, through the journal.
    ~CWordGroupCluster() override;

    // The cluster's own reset (flags 0, rectangles EmptyLRect, strokes removed without being
    // deleted), then the grouping state's.
    void Reset() override;

    using CCluster::AddStroke;
    // Adds a copy of stroke for grouping; origin is the top-left corner of the caller's area,
    // plain is set in boxed writing and during correction (no grouping). The first stroke of a
    // batch decides whether grouping is on. Answers the cluster's answer for adding the copy.
    virtual std::int16_t AddStroke(const CStroke& stroke, std::int32_t originX,
                                   std::int32_t originY, BOOL plain) = 0;
    // A new list of the words grouped so far (final: all that is collected), or null when
    // nothing was grouped; the leftover strokes stay collected.
    virtual CRectObList* GroupWords(std::int16_t final, std::int32_t originX,
                                    std::int32_t originY) = 0;
    // Sets the word's baseline offset and x-height from the recognition engine's estimate.
    virtual void EstimateWordBaseline(CCluster& word, std::int32_t originX,
                                      std::int32_t originY) = 0;

protected:
    CWordGroupCluster() = default;
    // Resets what the grouping keeps between batches.
    virtual void ResetGrouping() = 0;
};
