// Small trees of plain lists, clusters and strokes for the object-list and cluster tests.
#pragma once

#include "model/Cluster.h"
#include "model/CurrentDocument.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <cstdlib>
#include <initializer_list>
#include <vector>

// A stroke through points, pen width width.
inline CStroke* MakeStroke(std::initializer_list<LPoint> points, std::int16_t width = 1) {
    auto* stroke = new CStroke;
    stroke->SetPenWidth(width);
    stroke->AddPoints(std::vector<LPoint>(points));
    return stroke;
}

// A straight stroke from a to b with a point every step units.
inline CStroke* MakeLine(LPoint a, LPoint b, std::int32_t step) {
    auto* stroke = new CStroke;
    std::vector<LPoint> points;
    const std::int32_t length = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (std::int32_t d = 0; d <= length; d += step)
        points.push_back({a.x + (b.x - a.x) * d / length, a.y + (b.y - a.y) * d / length});
    stroke->AddPoints(points);
    return stroke;
}

inline CCluster* MakeCluster(std::initializer_list<CStroke*> strokes) {
    auto* cluster = new CCluster;
    for (CStroke* stroke : strokes)
        cluster->AddStroke(stroke);
    return cluster;
}

// Appends children to list and recalculates its bounds; the frame follows them.
inline CRectObList* Fill(CRectObList* list, std::initializer_list<CRectObList*> children) {
    for (CRectObList* child : children)
        JournalAddTail(child, *list);
    list->RecalcBounds();
    list->SetFrameRect(list->GetBoundsRect());
    return list;
}

// Destroys a tree of plain lists, whose destructors do not own their children.
inline void DisposeChildren(CRectObList& list) {
    while (list.GetCount() > 0) {
        CObject* child = JournalRemoveHead(list);
        if (CRectObList* childList = CRectObList::AsList(child);
            childList && !childList->IsKindOf(RUNTIME_CLASS(CCluster)))
            DisposeChildren(*childList);
        DeleteWithUndo(child);
    }
}
