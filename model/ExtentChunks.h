// Where the children of a long list lie from side to side, summed up over runs of slots, so
// that a walk looking only for children that meet a column passes over a run whose children
// all lie beside it without looking at them.
//
// A run of Fanout slots keeps at most MaxHulls intervals that together cover the left and
// right of every child in it (taken either way round); a run of Fanout runs merges theirs, and
// so on up. Merging only widens the intervals, so a run said to lie beside a column does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ExtentChunks {
public:
    static constexpr std::size_t Fanout = 16;
    static constexpr int MaxHulls = 4;

    // At most MaxHulls closed intervals, ordered and apart.
    struct Hulls {
        std::int32_t low[MaxHulls];
        std::int32_t high[MaxHulls];
        int count = 0;

        // Widens the intervals to cover [low, high] (low <= high).
        void Add(std::int32_t low, std::int32_t high);
        // Whether a child with these sides can pass the walks' test right > left and
        // left < right against a column from left to right, taken as it stands.
        bool MayMeet(std::int32_t left, std::int32_t right) const;
    };

    // Keeps the runs wholly before slot from and works the rest out over size slots.
    // sides(slot, left, right) gives the sides of the child at a slot; false for a slot with
    // nothing a walk compares.
    template <class Sides>
    void Update(std::size_t from, std::size_t size, Sides&& sides);
    void Clear();

    // The first slot of the longest run ending just before end whose children all lie beside
    // the column; end when there is none. end is at most the size.
    std::size_t BesideBefore(std::size_t end, std::int32_t left, std::int32_t right) const {
        // Only where a run ends: a multiple of Fanout or the size.
        return end % Fanout == 0 || end == m_size ? RunBefore(end, left, right) : end;
    }
    // The end of the longest such run from begin; begin when there is none.
    std::size_t BesideFrom(std::size_t begin, std::int32_t left, std::int32_t right) const {
        return begin % Fanout == 0 ? RunFrom(begin, left, right) : begin;
    }

private:
    // The runs of each level from the lowest: m_levels[k][i] covers the slots from i * w up to
    // (i + 1) * w, w = Fanout to the power k + 1, cut at the size.
    std::vector<std::vector<Hulls>> m_levels;
    std::size_t m_size = 0;

    void Merge(std::size_t from);
    std::size_t RunBefore(std::size_t end, std::int32_t left, std::int32_t right) const;
    std::size_t RunFrom(std::size_t begin, std::int32_t left, std::int32_t right) const;
};

template <class Sides>
void ExtentChunks::Update(std::size_t from, std::size_t size, Sides&& sides) {
    from = std::min(from, std::min(m_size, size));
    m_size = size;
    if (m_levels.empty())
        m_levels.emplace_back();
    std::vector<Hulls>& runs = m_levels.front();
    const std::size_t first = from / Fanout;
    runs.resize((size + Fanout - 1) / Fanout);
    for (std::size_t run = first; run < runs.size(); ++run) {
        Hulls hulls;
        const std::size_t end = std::min(size, (run + 1) * Fanout);
        for (std::size_t slot = run * Fanout; slot < end; ++slot) {
            std::int32_t left = 0, right = 0;
            if (sides(slot, left, right))
                hulls.Add(std::min(left, right), std::max(left, right));
        }
        runs[run] = hulls;
    }
    Merge(from);
}
