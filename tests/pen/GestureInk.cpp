/*
 * Builds strokes from arcs and corners, packs them into the entry list the recogniser takes, and
 * runs the recogniser on that list whole or in stages. Arc, Join and Scaled shape the polylines,
 * and Ink resamples and packs them. The list then goes to Recognize for a full result, or to a
 * PassHarness, which loads it once and lets a test stop after a chosen stage and look at the
 * analysis.
 */
#include "GestureInk.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace GestureInk {

Polyline Arc(double cx, double cy, double r, double a0, double a1, int pieces) {
    Polyline line;
    // Both ends are included, so `pieces` chords give pieces + 1 points. `pieces` is a divisor and
    // must be at least 1.
    for (int i = 0; i <= pieces; ++i) {
        const double a = (a0 + (a1 - a0) * i / pieces) * std::numbers::pi / 180;
        line.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return line;
}

Polyline Join(std::initializer_list<Polyline> parts) {
    Polyline line;
    for (const Polyline& part : parts) {
        for (const Pt& p : part) {
            // The point two parts share is kept once. The comparison is exact, so ends that differ
            // by a rounding error both stay.
            if (!line.empty() && line.back().x == p.x && line.back().y == p.y)
                continue;
            line.push_back(p);
        }
    }
    return line;
}

Polyline Scaled(const Polyline& line, double factor, double dx, double dy) {
    Polyline out;
    for (const Pt& p : line)
        out.push_back({p.x * factor + dx, p.y * factor + dy});
    return out;
}

std::vector<std::uint32_t> Ink(const std::vector<Polyline>& strokes, double step, int jitter,
                               unsigned seed) {
    // One generator serves all strokes and x is drawn before y, so changing a stroke also changes
    // the jitter of those after it.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> offset(-jitter, jitter);
    std::vector<std::uint32_t> entries{Gesture::kGestureSeparator};
    const auto emit = [&](Pt p) {
        // Jitter never makes a coordinate negative: -1 would read as a separator.
        const int x = std::max(0, static_cast<int>(std::lround(p.x)) + offset(random));
        const int y = std::max(0, static_cast<int>(std::lround(p.y)) + offset(random));
        entries.push_back(
            Gesture::MakeGestureEntry(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)));
    };
    for (const Polyline& line : strokes) {
        if (entries.size() > 1)
            entries.push_back(Gesture::kGestureSeparator);
        // Needs a polyline of at least one point.
        emit(line.front());
        // Every corner of the polyline, and points every `step` units between them.
        for (std::size_t i = 1; i < line.size(); ++i) {
            const Pt a = line[i - 1];
            const Pt b = line[i];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            // A side 170 long at step 7 gives lround(24.3) = 24 pieces. The minimum of 1 keeps the
            // divisor above zero where two corners coincide.
            const int pieces = std::max(1, static_cast<int>(std::lround(length / step)));
            for (int k = 1; k <= pieces; ++k)
                emit({a.x + (b.x - a.x) * k / pieces, a.y + (b.y - a.y) * k / pieces});
        }
    }
    entries.push_back(Gesture::kGestureSeparator);
    return entries;
}

Recognition Recognize(const std::vector<std::uint32_t>& entries) {
    Recognition r;
    Gesture::GestureKeyPoint keys[Gesture::kGestureKeyPointRoom + 1];
    // Filled with a value that is no end record, so one that was not written shows up as missing.
    for (auto& k : keys)
        k = {7, 7, 7, 7};
    std::int16_t count = -1;
    r.code = Gesture::RecognizeGesture(entries.data(), static_cast<std::int32_t>(entries.size()),
                                       keys, &count, &r.rect);
    // Any other count leaves the keys empty and endRecord false.
    if (count >= 0 && count < Gesture::kGestureKeyPointRoom) {
        r.keys.assign(keys, keys + count);
        const Gesture::GestureKeyPoint& end = keys[count];
        r.endRecord = end.index == -1 && end.x == -1 && end.y == -1 && end.type == 0;
    }
    return r;
}

PassHarness::PassHarness(const std::vector<std::uint32_t>& entries)
    : points_(entries.size()), referenceOf_(entries.size()) {
    const int count = static_cast<int>(entries.size());
    Gesture::GestureRect rect{};
    scale = Gesture::LoadGesturePoints(entries.data(), count, points_.data(), &rect);
    // In pass 0 the points are their own reference, hence this copy and the identity map below.
    reference_ = points_;
    for (int i = 0; i < count; ++i)
        referenceOf_[i] = static_cast<std::int16_t>(i);
    // The context keeps raw pointers into this object, so the vectors must not be resized from
    // here on.
    context.points = points_.data();
    context.pointCount = count;
    context.reference = reference_.data();
    context.referenceCount = count;
    context.referenceOf = referenceOf_.data();
    context.analysis = &analysis;
    context.scale = scale;
    context.inputRect = rect;
}

bool PassHarness::Analyse() {
    // MarkExtremes comes first because it fills in typicalHeight; if it fails, the later stages do
    // not run.
    return Gesture::MarkExtremes(context, Gesture::kExtremeDivisor, &context.typicalHeight) &&
           Gesture::AnalysePoints(context);
}

bool PassHarness::AnalyseAndRefine() {
    return Analyse() && Gesture::RefinePass(context);
}

} // namespace GestureInk
