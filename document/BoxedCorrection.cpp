/*
 * Applies handwriting-style box corrections to a text and finds which character boxes a rectangle
 * covers. The merge walks the pieces in order, turning a box number into an index in the text as
 * it stands by then, so a running count of inserted and removed characters carries over from one
 * piece to the next. The cover test compares areas in 64 bits and answers in ascending box order.
 */
#include "document/BoxedCorrection.h"

#include "document/GestureTarget.h"

#include <algorithm>
#include <cstdint>

namespace {

// The pieces of a NUL-separated text; a final NUL ends the last piece, no empty one follows.
std::vector<std::string_view> SplitPieces(std::string_view pieces) {
    std::vector<std::string_view> out;
    while (!pieces.empty()) {
        const std::size_t end = pieces.find('\0');
        out.push_back(pieces.substr(0, end));
        if (end == std::string_view::npos)
            break;
        pieces.remove_prefix(end + 1);
    }
    return out;
}

// Three quarters of area, rounded down, without overflow.
std::uint64_t ThreeQuarters(std::uint64_t area) {
    // Dividing first keeps the product in range, and the second term restores what the division
    // dropped: 7 gives 3 + 2 = 5.
    return area / 4 * 3 + area % 4 * 3 / 4;
}

} // namespace

std::string MergeBoxedCorrection(std::string_view text, std::span<const WORD> starts,
                                 std::string_view pieces, bool erase) {
    std::string merged(text);
    // Measured on the original text, since box numbers refer to it however much merged has grown
    // or shrunk.
    const std::int64_t beyond = 2 * static_cast<std::int64_t>(text.size());
    const std::vector<std::string_view> split = SplitPieces(pieces);
    const std::size_t count = std::min(split.size(), starts.size());
    std::int64_t added = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t b = static_cast<std::int16_t>(starts[i]);
        if (b < 0)
            continue;
        // Successive characters alternate between gaps and characters: with "cat", start 2 and
        // piece "ou", the o goes in before the a ("coat"), then the u in box 3 replaces the a
        // ("cout").
        for (const char c : split[i]) {
            const auto length = static_cast<std::int64_t>(merged.size());
            if (b >= beyond) {
                if (!erase) {
                    merged.push_back(c);
                    ++added;
                }
            } else if (b % 2 == 0) {
                // Box 4 is the gap before character 2; after one earlier insertion it lies at (2 +
                // 4) / 2 = 3.
                const std::int64_t at = std::clamp<std::int64_t>((2 * added + b) / 2, 0, length);
                merged.insert(merged.begin() + at, c);
                ++added;
            } else if (length > 0) {
                const std::int64_t at =
                    std::clamp<std::int64_t>((2 * added + b - 1) / 2, 0, length - 1);
                if (erase) {
                    merged.erase(merged.begin() + at);
                    --added;
                } else {
                    merged[static_cast<std::size_t>(at)] = c;
                }
            }
            ++b;
        }
    }
    return merged;
}

std::vector<WORD> CoveredOddBoxes(const WritingGuide& guide, const LRect& rect) {
    std::vector<WORD> covered;
    const std::int64_t width = guide.boxWidth;
    const std::int64_t height = guide.boxHeight;
    if (width <= 0 || height <= 0 || guide.boxesAcross <= 0 || guide.boxesDown <= 0)
        return covered;
    const std::uint64_t rectShare = ThreeQuarters(OverlapArea(rect, rect));
    const std::uint64_t boxShare = ThreeQuarters(static_cast<std::uint64_t>(width * height));
    const auto at = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    };
    std::int64_t number = 0;
    for (std::int64_t j = 0; j < guide.boxesDown; ++j) {
        for (std::int64_t k = 0; k < guide.boxesAcross; ++k, ++number) {
            if (number % 2 == 0 || number > 0xFFFF)
                continue;
            const LRect box(at(guide.xOrigin + k * width), at(guide.yOrigin + j * height),
                            at(guide.xOrigin + (k + 1) * width),
                            at(guide.yOrigin + (j + 1) * height));
            const std::uint64_t common = OverlapArea(box, rect);
            // The test for zero is needed because a share can itself be 0, as for an area of 1,
            // and would then be met by no overlap.
            if (common > 0 && (common >= rectShare || common >= boxShare))
                covered.push_back(static_cast<WORD>(number));
        }
    }
    return covered;
}
