// Feeds synthetic strokes through a word grouper and reads back the words it found.
#pragma once

#include "SyntheticInk.h"
#include "pen/inkgroup/WordGrouper.h"

#include <cstdint>
#include <vector>

namespace SyntheticInk {

using Words = std::vector<std::vector<int>>;

struct GroupingOptions {
    std::int16_t characterSize = 80;
    std::int16_t sensitivity = 0;
    std::int16_t holdBackFactor = 5;
};

// An engine, destroyed with the harness.
class GroupingHarness {
public:
    explicit GroupingHarness(const GroupingOptions& options = {});
    ~GroupingHarness();
    GroupingHarness(const GroupingHarness&) = delete;
    GroupingHarness& operator=(const GroupingHarness&) = delete;

    InkGrouping::WordGrouper* Engine() const { return engine_; }

    // Hands every stroke in; answers what WordGrouperAddStroke answered for each.
    std::vector<std::int16_t> Add(const std::vector<Stroke>& strokes);
    std::int16_t Add(const Stroke& stroke);

    // WordGrouperGroup, then every reported word taken, as stroke numbers.
    Words Group(bool final, std::uint32_t* result = nullptr);

    // The engine's word table up to its end marker.
    std::vector<InkGrouping::WordTableEntry> Table() const;

private:
    InkGrouping::WordGrouper* engine_;
};

// Writes each word as {a, b, ...} for failure messages.
std::string Describe(const Words& words);

} // namespace SyntheticInk
