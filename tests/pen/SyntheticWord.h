// Synthetic handwritten words for the baseline estimator's tests: letters drawn as arcs and
// straight strokes over a known baseline and x-height.
#pragma once

#include "pen/inkgroup/WordGrouper.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace SyntheticInk {

class WordShape {
public:
    // baseline: y of the baseline; xHeight: height of a small letter.
    WordShape(int left, int baseline, int xHeight) : x_(left), base_(baseline), h_(xHeight) {}

    // Each letter a stroke of its own: o a c e n m u (x-height letters), l t (ascenders), g p
    // (descenders), i (stem and dot), '.' (a period), '-' (a dash at half the x-height).
    WordShape& Printed(std::string_view letters);
    // The letters joined into one stroke where they can be (x-height letters only).
    WordShape& Cursive(std::string_view letters);
    // A stroke through the given corners, densified.
    WordShape& Stroke(const std::vector<InkGrouping::InkPoint>& corners);

    // The points as AppendWordPoints lays them out: (0, -1) first, then each stroke followed
    // by (0, -1).
    const std::vector<InkGrouping::InkPoint>& Points() const { return points_; }
    std::vector<std::int16_t> Xs() const;
    std::vector<std::int16_t> Ys() const;

    int Baseline() const { return base_; }
    int XHeight() const { return h_; }

private:
    using Path = std::vector<InkGrouping::InkPoint>;
    void Letter(char letter, Path& path);
    void Arc(Path& path, int cx, int cy, int rx, int ry, int fromDegrees, int toDegrees);
    void Line(Path& path, int x, int y);
    void Flush(Path& path);

    int x_;
    int base_;
    int h_;
    std::vector<InkGrouping::InkPoint> points_{{0, -1}};
};

} // namespace SyntheticInk
