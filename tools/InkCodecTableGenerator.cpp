// How the code tables are made
//
// Each of the eight sub-tables codes one field of the ink records: start dx and dy (the jump
// from the end of one stroke to the start of the next), end dx and dy (the extent of one curve
// piece), and the cosine coefficients A (c2) and B (c3) for x and y. All are counted in
// quantiser steps (8 document units for positions, about 9 and 10 units for A and B).
//
// Model. Handwriting is mostly small moves with a long tail of large ones (a jump to the next
// word, a long flourish), so every field is modelled by a discrete Cauchy law,
//     p(v) ~ 1 / (scale^2 + (v - center)^2),
// over the values the sub-table codes directly. The centers say where the pen usually goes:
// the next stroke of a word starts some 9 steps (72 units) right of where the last one ended;
// pieces run a step or so to the right; vertical moves and the coefficients centre on 0.
// The scales set how peaked each field is; they are chosen so that the ideal code length of
// the most frequent value, log2(pi * scale), lands near the shortest length the format fixes.
//
// Lengths. A value's ideal length is -log2 p(v), rounded. A length-limited construction then
// fits the lengths into the sub-table's range so that the code is complete (the sum of
// 2^-length is exactly 1): the values are taken from the most to the least frequent, and each
// gets the feasible length nearest its ideal one, feasible meaning that the values still to
// come can fill the rest of the code space exactly within the range. Lengths never decrease
// along that order, so a more frequent value never has a longer code.
//
// Fixed rows. Below every sub-table hangs the same escape chain: the escape above is the code
// 0...01 of the second greatest length, the escape below the all-zero code of the greatest
// length, and the rarest direct value takes the one other code of the greatest length. The
// rows the format names for sub-tables 0 and 6 are pinned with their codes. The most frequent
// value takes the shortest length where no pinned row does, so both ends of the range are used.
//
// Codes. Within each length, entries are listed pinned rows first, then by falling frequency,
// then the escapes. Codes are handed out in that order from the top of the code tree down (in
// reading order, 1 before 0), skipping every code that a pinned row owns or lies under; so the
// all-zero corner of the tree is left to the escape chain.
//
// Table 11502 has the same layout with fewer entries per sub-table; its limits keep the
// proportions of the matching sub-table of 11501 and its model is scaled alike. No coding
// operation reads it.
//
// Everything here is integer or correctly rounded double arithmetic in a fixed order, so the
// output is the same on every run and every machine.
#include "tools/InkCodecTableGenerator.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

constexpr int kEscapeAbove = 30000;
constexpr int kEscapeBelow = -30000;

struct CodePin {
    int symbol;
    int length;
    std::uint32_t code; // bit 0 is the first bit in the stream
};

struct SubTableRule {
    int min;
    int max;
    int shortest; // code lengths in bits
    int longest;
    double center; // the model, in quantiser steps
    double scale;
    int freeShortest; // shortest length of a value without a pinned row
    std::vector<CodePin> pins;
};

struct Entry {
    int symbol;
    int length = 0;
    std::uint32_t code = 0;
    double probability = 0;
    int group = 1; // 0 pinned row, 1 direct value, 2 escape
    int order = 0; // rank of a pinned row
    bool hasCode = false;
};

[[noreturn]] void Fail(const std::string& what) {
    throw std::logic_error("ink code table generator: " + what);
}

std::uint32_t ReverseBits(std::uint32_t value, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i)
        reversed |= ((value >> i) & 1u) << (length - 1 - i);
    return reversed;
}

// The rows of table 11501, in sub-table order. Escape rows are added to every sub-table.
std::vector<SubTableRule> Table11501() {
    return {
        {-347, 278, 5, 17, 9.5, 9.0, 5, {{8, 5, 23}, {9, 5, 31}, {10, 5, 7}}},
        {-113, 285, 4, 16, 0.0, 5.0, 4, {}},
        {-327, 124, 4, 17, 1.0, 5.0, 4, {}},
        {-88, 99, 4, 17, 0.0, 5.0, 4, {}},
        {-35, 34, 3, 16, 0.0, 2.5, 3, {}},
        {-36, 33, 2, 17, 0.0, 1.3, 2, {}},
        {-16, 15, 2, 15, -0.5, 1.3, 3, {{0, 2, 3}, {-1, 2, 1}, {2, 3, 2}}},
        {-20, 18, 2, 16, 0.0, 1.3, 2, {}},
    };
}

// Table 11502: the entry counts are fixed; limits and model keep the proportions of 11501.
std::vector<SubTableRule> Table11502() {
    static constexpr int kCounts[8] = {281, 165, 109, 120, 32, 40, 28, 45};
    std::vector<SubTableRule> rules = Table11501();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        SubTableRule& rule = rules[i];
        const int span = rule.max - rule.min;
        const int newSpan = kCounts[i] - 1;
        const int below = (2 * newSpan * -rule.min + span) / (2 * span);
        rule.min = -below;
        rule.max = rule.min + newSpan;
        const double ratio = static_cast<double>(newSpan) / span;
        rule.center *= ratio;
        rule.scale = std::max(1.0, rule.scale * ratio);
        rule.freeShortest = rule.shortest;
        rule.pins.clear();
    }
    return rules;
}

// Whether `space` (in units of 2^-longest) can be filled exactly by `count` codes whose
// lengths lie in [shortest, longest].
bool CanFill(std::uint64_t space, int count, int shortest, int longest) {
    if (count == 0)
        return space == 0;
    if (space < static_cast<std::uint64_t>(count))
        return false;
    const int capBits = longest - shortest;
    const std::uint64_t fewest =
        (space >> capBits) + std::popcount(space & ((std::uint64_t{1} << capBits) - 1));
    return fewest <= static_cast<std::uint64_t>(count);
}

int IdealLength(double probability) {
    constexpr double kSqrt2 = 1.4142135623730951;
    int length = 1;
    double scaled = probability * 2.0 * kSqrt2;
    while (scaled < 1.0 && length < 32) {
        scaled *= 2.0;
        ++length;
    }
    return length;
}

void AssignLengths(const SubTableRule& rule, std::vector<Entry>& entries) {
    const int longest = rule.longest;
    const std::uint64_t unit = 1;
    std::uint64_t space = unit << longest;
    auto take = [&](Entry& entry, int length) {
        entry.length = length;
        const std::uint64_t part = unit << (longest - length);
        if (part > space)
            Fail("pinned rows overfill a sub-table");
        space -= part;
    };

    std::vector<Entry*> direct;
    for (Entry& entry : entries) {
        if (entry.hasCode)
            take(entry, entry.length);
        else
            direct.push_back(&entry);
    }
    std::stable_sort(direct.begin(), direct.end(), [](const Entry* a, const Entry* b) {
        return a->probability > b->probability;
    });
    if (direct.size() < 2)
        Fail("too few direct values");

    // The rarest value takes the last free code of the greatest length.
    take(*direct.back(), longest);
    direct.pop_back();
    bool shortestUsed = false;
    for (const Entry& entry : entries)
        shortestUsed = shortestUsed || (entry.length == rule.shortest);
    std::size_t next = 0;
    int previous = rule.freeShortest;
    if (!shortestUsed) {
        take(*direct.front(), rule.shortest);
        previous = rule.shortest;
        next = 1;
    }

    // Direct values may not use the greatest length: its two codes belong to the chain.
    const int freeLongest = longest - 1;
    if (!CanFill(space >> 1, static_cast<int>(direct.size() - next), previous, freeLongest))
        Fail("the lengths cannot be fitted into the range");
    for (; next < direct.size(); ++next) {
        Entry& entry = *direct[next];
        const int left = static_cast<int>(direct.size() - next - 1);
        const int ideal = IdealLength(entry.probability);
        int chosen = 0;
        for (int length = previous; length <= freeLongest; ++length) {
            const std::uint64_t part = unit << (longest - length);
            if (part > space || !CanFill((space - part) >> 1, left, length, freeLongest))
                continue;
            if (chosen == 0 || std::abs(length - ideal) < std::abs(chosen - ideal))
                chosen = length;
        }
        if (chosen == 0)
            Fail("no feasible length");
        take(entry, chosen);
        previous = chosen;
    }
    if (space != 0)
        Fail("the code is not complete");
}

// Hands out the codes from the top of the tree down, in entry order, around the pinned rows.
void AssignCodes(std::vector<Entry>& entries) {
    std::vector<const Entry*> pinned;
    for (const Entry& entry : entries)
        if (entry.hasCode)
            pinned.push_back(&entry);
    auto clashes = [&](std::int64_t candidate, int length) {
        for (const Entry* pin : pinned) {
            const std::int64_t owned = ReverseBits(pin->code, pin->length);
            if (pin->length <= length ? (candidate >> (length - pin->length)) == owned
                                      : (owned >> (pin->length - length)) == candidate)
                return true;
        }
        return false;
    };

    std::int64_t next = 0; // the greatest candidate not yet passed, in reading order
    int length = 0;
    for (Entry& entry : entries) {
        if (entry.length != length) {
            next = ((next + 1) << (entry.length - length)) - 1;
            length = entry.length;
        }
        if (entry.hasCode)
            continue;
        while (next >= 0 && clashes(next, length))
            --next;
        if (next < 0)
            Fail("ran out of codes");
        entry.code = ReverseBits(static_cast<std::uint32_t>(next), length);
        --next;
    }
}

std::vector<Entry> BuildSubTable(const SubTableRule& rule) {
    std::vector<Entry> entries;
    double total = 0;
    for (int value = rule.min + 1; value < rule.max; ++value) {
        const double distance = value - rule.center;
        Entry entry{value};
        entry.probability = 1.0 / (rule.scale * rule.scale + distance * distance);
        total += entry.probability;
        entries.push_back(entry);
    }
    for (Entry& entry : entries)
        entry.probability /= total;
    for (std::size_t i = 0; i < rule.pins.size(); ++i) {
        const CodePin& pin = rule.pins[i];
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.symbol == pin.symbol; });
        if (found == entries.end())
            Fail("pinned row outside the limits");
        found->length = pin.length;
        found->code = pin.code;
        found->hasCode = true;
        found->group = 0;
        found->order = static_cast<int>(i);
    }
    Entry above{kEscapeAbove, rule.longest - 1, 1u << (rule.longest - 2)};
    Entry below{kEscapeBelow, rule.longest, 0};
    for (Entry* escape : {&above, &below}) {
        escape->hasCode = true;
        escape->group = 2;
        escape->order = escape == &above ? 0 : 1;
        entries.push_back(*escape);
    }

    AssignLengths(rule, entries);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.length != b.length)
            return a.length < b.length;
        if (a.group != b.group)
            return a.group < b.group;
        if (a.group != 1)
            return a.order < b.order;
        return a.probability > b.probability;
    });
    AssignCodes(entries);
    return entries;
}

void PutU16(std::vector<std::uint8_t>& out, int value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits & 0xff));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, static_cast<int>(value & 0xffff));
    PutU16(out, static_cast<int>(value >> 16));
}

} // namespace

std::vector<std::uint8_t> GenerateInkCodeTable(int id) {
    std::vector<SubTableRule> rules;
    if (id == 11501)
        rules = Table11501();
    else if (id == 11502)
        rules = Table11502();
    else
        return {};

    std::vector<std::uint8_t> out;
    for (const SubTableRule& rule : rules) {
        const std::vector<Entry> entries = BuildSubTable(rule);
        PutU16(out, static_cast<int>(12 + 8 * entries.size()));
        PutU16(out, static_cast<int>(entries.size()));
        PutU16(out, rule.min);
        PutU16(out, rule.max);
        PutU16(out, kEscapeAbove);
        PutU16(out, kEscapeBelow);
        for (const Entry& entry : entries) {
            PutU16(out, entry.symbol);
            PutU16(out, entry.length);
            PutU32(out, entry.code);
        }
    }
    return out;
}
