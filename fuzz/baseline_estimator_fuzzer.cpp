// EstimateBaseline over arbitrary points: the bytes are little-endian (x, y) pairs of 16 bits,
// a negative y a pen-up mark, laid into the word-points buffer stroke by stroke as the collector
// does. A succeeding estimate must report a core of at least 12.
#include "pen/inkgroup/WordGrouper.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<InkGrouping::InkPoint> stroke;
    InkGrouping::WordPoints* buffer = nullptr;
    auto flush = [&] {
        buffer = InkGrouping::AppendWordPoints(buffer, stroke.data(),
                                               static_cast<std::int16_t>(stroke.size()));
        stroke.clear();
    };
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        const auto x = static_cast<std::int16_t>(data[i] | data[i + 1] << 8);
        const auto y = static_cast<std::int16_t>(data[i + 2] | data[i + 3] << 8);
        stroke.push_back({x, y});
        if (y < 0)
            flush(); // the pen-up mark closes the stroke
    }
    if (!stroke.empty()) {
        stroke.push_back({0, -1});
        flush();
    }
    std::int16_t baseline = 0, core = 0;
    const std::int16_t answer =
        InkGrouping::EstimateBaseline(InkGrouping::WordPointsData(buffer),
                                      InkGrouping::WordPointsCount(buffer), &baseline, &core);
    if (buffer != nullptr && answer == 1 && core != 0 && core < 12)
        __builtin_trap();
    InkGrouping::FreeWordPoints(buffer);
    return 0;
}
