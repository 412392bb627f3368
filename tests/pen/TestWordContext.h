// A word context over points given in a test, with its own work area and geometry block.
#pragma once

#include "SyntheticWord.h"
#include "pen/inkgroup/BaselineEstimator.h"

#include <vector>

namespace SyntheticInk {

// Owns the arrays that `context` points into, so a copy's context would still refer to the arrays
// and block of the original. Use the object where it was built, and do not resize xs, ys or nodes
// afterwards.
struct TestWordContext {
    explicit TestWordContext(const std::vector<InkGrouping::InkPoint>& points, int threshold = 0)
        : nodes(InkGrouping::kMaxNodes) {
        for (const auto& p : points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        // The pointers are taken after the loop because push_back can move the arrays.
        context = {xs.data(),    ys.data(), static_cast<std::int16_t>(xs.size()),
                   nodes.data(), 8,         &block};
        nodes[0] = {};
        // The bounds come first because the default threshold is worked out from block.top and
        // block.bottom, which start at zero. A threshold of 0 or less selects that default.
        InkGrouping::PointBounds(context);
        context.threshold = threshold > 0 ? static_cast<std::int16_t>(threshold)
                                          : InkGrouping::ExtremumThreshold(block.top, block.bottom);
    }
    explicit TestWordContext(const WordShape& word, int threshold = 0)
        : TestWordContext(word.Points(), threshold) {}

    // The kinds of the node list, in order.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        // nodes[0] is the list head and carries no extremum, so the walk starts after it.
        for (const auto* n = nodes[0].next; n != nullptr; n = n->next)
            kinds.push_back(n->kind);
        return kinds;
    }
    std::vector<InkGrouping::ExtremumNode*> Nodes() {
        std::vector<InkGrouping::ExtremumNode*> list;
        for (auto* n = nodes[0].next; n != nullptr; n = n->next)
            list.push_back(n);
        return list;
    }

    std::vector<std::int16_t> xs, ys;
    std::vector<InkGrouping::ExtremumNode> nodes;
    InkGrouping::WordGeometry block{};
    InkGrouping::WordContext context{};
};

} // namespace SyntheticInk
