// Synthetic ink for the gesture recogniser's tests: polylines resampled at a fixed step with
// seeded jitter, packed as a framed input list.
#pragma once

#include "pen/gesture/GestureStages.h"

#include <cstdint>
#include <vector>

namespace GestureInk {

struct Pt {
    double x;
    double y;
};

using Polyline = std::vector<Pt>;

// The points of an arc of centre (cx, cy) and radius r from angle a0 to a1 (degrees, measured
// on the screen: 0 to the right, 90 downward), `pieces` chords.
Polyline Arc(double cx, double cy, double r, double a0, double a1, int pieces = 24);

// Joins polylines end to start into one.
Polyline Join(std::initializer_list<Polyline> parts);

// Scales and moves a polyline: (x * factor + dx, y * factor + dy).
Polyline Scaled(const Polyline& line, double factor, double dx = 0, double dy = 0);

// Each polyline through its corners with points about every `step` units between them, each
// coordinate moved by up to `jitter` units (seeded), rounded, and framed and separated by
// separators.
std::vector<std::uint32_t> Ink(const std::vector<Polyline>& strokes, double step = 7,
                               int jitter = 1, unsigned seed = 1);

// The result of one recognition.
struct Recognition {
    std::int16_t code = 0;
    std::vector<Gesture::GestureKeyPoint> keys; // without the end record
    Gesture::GestureRect rect{};
    bool endRecord = false; // the end record followed the keys
};

Recognition Recognize(const std::vector<std::uint32_t>& entries);

// One pass-0 analysis of an input list, stage by stage, for the stage tests.
class PassHarness {
public:
    explicit PassHarness(const std::vector<std::uint32_t>& entries);
    PassHarness(const PassHarness&) = delete;
    PassHarness& operator=(const PassHarness&) = delete;

    // Extreme marking, polygonal approximation and the structures.
    bool Analyse();
    // Analyse, then the refinement.
    bool AnalyseAndRefine();

    Gesture::GestureAnalysis analysis;
    Gesture::GesturePassContext context;
    int scale = 0;

private:
    std::vector<Gesture::GesturePoint> points_;
    std::vector<Gesture::GesturePoint> reference_;
    std::vector<std::int16_t> referenceOf_;
};

} // namespace GestureInk
