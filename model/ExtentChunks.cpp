/*
 * Builds and searches a tree of interval sets that sum up where the children of a list lie
 * sideways. Merge joins the runs of a level into the next until one run is left. RunBefore and
 * RunFrom try the widest run that ends or starts at the slot, then narrower ones. The intervals
 * may cover too much but not too little, so a doubtful run is looked at, not passed over.
 */
#include "model/ExtentChunks.h"

#include <algorithm>
#include <limits>

void ExtentChunks::Hulls::Add(std::int32_t newLow, std::int32_t newHigh) {
    for (int i = 0; i < count; ++i)
        if (low[i] <= newLow && newHigh <= high[i])
            return; // mostly so: children keep to a few columns
    std::int32_t lows[MaxHulls + 1], highs[MaxHulls + 1];
    int n = 0;
    bool placed = false;
    for (int i = 0; i < count; ++i) {
        if (high[i] < newLow) { // wholly before
            lows[n] = low[i];
            highs[n++] = high[i];
        } else if (low[i] > newHigh) { // wholly after
            if (!placed) {
                lows[n] = newLow;
                highs[n++] = newHigh;
                placed = true;
            }
            lows[n] = low[i];
            highs[n++] = high[i];
        } else { // meets the new one, which takes it in
            // Intervals that overlap or touch are absorbed before the new one is placed: adding
            // 25-45 to 0-10, 20-30 and 40-50 leaves 0-10 and 20-50.
            newLow = std::min(newLow, low[i]);
            newHigh = std::max(newHigh, high[i]);
        }
    }
    if (!placed) {
        lows[n] = newLow;
        highs[n++] = newHigh;
    }
    if (n > MaxHulls) {
        // One too many: the two nearest become one.
        int nearest = 0;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        // Gaps are taken in 64 bits, as the distance between two 32-bit sides can overflow. Of
        // 0-1, 5-6, 7-8, 20-21 and 40-41, the second and third become 5-8.
        for (int i = 0; i + 1 < n; ++i)
            if (const std::int64_t apart = std::int64_t{lows[i + 1]} - highs[i]; apart < least) {
                least = apart;
                nearest = i;
            }
        highs[nearest] = highs[nearest + 1];
        for (int i = nearest + 1; i + 1 < n; ++i) {
            lows[i] = lows[i + 1];
            highs[i] = highs[i + 1];
        }
        --n;
    }
    std::copy(lows, lows + n, low);
    std::copy(highs, highs + n, high);
    count = n;
}

bool ExtentChunks::Hulls::MayMeet(std::int32_t left, std::int32_t right) const {
    // Touching sides do not meet, and a run without intervals answers false, so it is passed over.
    for (int i = 0; i < count; ++i)
        if (high[i] > left && low[i] < right)
            return true;
    return false;
}

void ExtentChunks::Merge(std::size_t from) {
    std::size_t width = Fanout; // slots per run of the level below
    std::size_t level = 1;
    while (m_levels[level - 1].size() > 1) {
        if (m_levels.size() == level)
            m_levels.emplace_back();
        // Bound after emplace_back, which may move the levels and leave an earlier reference
        // dangling.
        const std::vector<Hulls>& below = m_levels[level - 1];
        std::vector<Hulls>& runs = m_levels[level];
        width *= Fanout;
        runs.resize((below.size() + Fanout - 1) / Fanout);
        // Runs wholly before from stay: for from = 300, the level with runs of 256 slots is redone
        // from run 1.
        for (std::size_t run = from / width; run < runs.size(); ++run) {
            Hulls hulls;
            const std::size_t end = std::min(below.size(), (run + 1) * Fanout);
            for (std::size_t part = run * Fanout; part < end; ++part)
                for (int i = 0; i < below[part].count; ++i)
                    hulls.Add(below[part].low[i], below[part].high[i]);
            runs[run] = hulls;
        }
        ++level;
    }
    // Drops levels left from a larger size; 1000 slots need three, of 63, 4 and 1 runs.
    m_levels.resize(level);
}

void ExtentChunks::Clear() {
    m_levels.clear();
    m_size = 0;
}

std::size_t ExtentChunks::RunBefore(std::size_t end, std::int32_t left, std::int32_t right) const {
    if (end == 0 || end > m_size)
        return end;
    // A run ends at end when end is a multiple of its width or the size; the widest first.
    std::size_t width = Fanout;
    for (std::size_t level = 1; level < m_levels.size(); ++level)
        width *= Fanout;
    for (std::size_t level = m_levels.size(); level-- > 0; width /= Fanout) {
        // With 1000 slots and end = 512, the widest run ends at 1000 and does not fit. The
        // 256-slot run ends here and gives 256 if it lies beside the column; else the 16-slot run
        // may give 496.
        const std::size_t run = (end - 1) / width;
        if (std::min(m_size, (run + 1) * width) == end &&
            !m_levels[level][run].MayMeet(left, right))
            return run * width;
    }
    return end;
}

std::size_t ExtentChunks::RunFrom(std::size_t begin, std::int32_t left, std::int32_t right) const {
    if (begin >= m_size)
        return begin;
    std::size_t width = Fanout;
    for (std::size_t level = 1; level < m_levels.size(); ++level)
        width *= Fanout;
    for (std::size_t level = m_levels.size(); level-- > 0; width /= Fanout) {
        const std::size_t run = begin / width;
        if (run * width == begin && !m_levels[level][run].MayMeet(left, right))
            return std::min(m_size, (run + 1) * width);
    }
    return begin;
}
