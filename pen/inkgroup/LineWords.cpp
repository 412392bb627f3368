// Line analysis and word emission: the gaps of the current line, its letter peaks, the
// word-gap threshold, and the words written into the word table.
#include "pen/inkgroup/GroupingState.h"

#include <algorithm>
#include <climits>

namespace InkGrouping {

using namespace InkPortLib;

namespace {

// Gives the current line's ratio until an earlier line has left an average.
int AveragedSpacingRatio(const GroupingState* s) {
    return s->avgSpacingRatio <= 0 ? s->spacingRatio : (s->spacingRatio + s->avgSpacingRatio) / 2;
}

// An average of 0 or less means none yet, and the current value is used unchanged.
int Averaged(int current, int average) {
    return average > 0 ? (current + average) / 2 : current;
}

// The x range of a gap that a word's strokes are gathered from, or scored against.
int GapQuarter(const LineGap& g) {
    // Lies three quarters of the way through the effective gap: middle 100 and width 40 give 110.
    // A stroke whose end reaches a little past the middle thus still counts for the word on its
    // left.
    return g.middle + g.effectiveWidth / 4;
}

// Both bounds are inclusive. The last test catches a box that covers the whole range with neither
// edge inside it.
bool BoxOverlaps(const StrokeBox& box, int from, int to) {
    auto inside = [&](int x) { return x >= from && x <= to; };
    return inside(box.left) || inside(box.rightEnd) || (box.left <= from && box.rightEnd >= to);
}

// One word's strokes while the line is emitted: up to 251 (stroke number, membership) pairs.
struct WordMembers {
    std::uint8_t pairs[kMaxStrokes + 1][2];
};

// The slots that an emission takes: 0 up to this end, exclusive.
int SlotEnd(const GroupingState* s) {
    // The newest stroke is not yet counted in strokesInLine during an emission, so including it
    // takes one slot more.
    switch (s->emissionMode) {
    case kEmitLineBreak:
        return s->strokesInLine; // the newest stroke opens the next line
    case kEmitFinal:
        return (s->workFlags & kWorkNoStroke) ? s->strokesInLine : s->strokesInLine + 1;
    default:
        return s->strokesInLine + 1;
    }
}

} // namespace

// Rebuilds the gap list from the line's columns at each call. Non-core columns between two cores
// form a gap; empty ones count fully, thinly inked ones in part. Returns 1 if the array cannot be
// allocated.
std::int16_t FindLineGaps(GroupingState* s) {
    // The percentage by which thin ink shortens a gap; loosely spaced writing gets a larger
    // deduction.
    const int r = std::clamp(AveragedSpacingRatio(s) + 10, 10, 90);
    if (s->gapHandle != nullptr) {
        MemUnlock(s->gapHandle);
        MemFree(s->gapHandle);
        s->gapHandle = nullptr;
        s->gaps = nullptr;
        s->gapCapacity = 0;
    }
    s->gapCount = 0;
    // A stroke marks at most one unbroken core, so n earlier strokes and the newest one leave at
    // most n + 2 gaps, counting both ends of the line.
    const int capacity = s->strokeCount - s->firstStrokeOfLine + 4;
    s->gapHandle = MemAlloc(static_cast<std::uint32_t>(capacity) * sizeof(LineGap));
    s->gaps = static_cast<LineGap*>(MemLock(s->gapHandle));
    if (s->gaps == nullptr)
        return 1;
    s->gapCapacity = capacity;

    int start = s->lineLeft;
    int firstEmpty = s->lineLeft;
    int columns = 0;
    int empty = 0;
    bool seenCore = false;
    for (int x = s->lineLeft; x < s->lineRight + 4; x += 4) {
        // The position at lineRight acts as a core and closes a gap that is still open. It is
        // tested first, so the column array is not read there, even when the line fills its whole
        // extent.
        const bool core = x >= s->lineRight || (s->columns[x / 4] & kColumnCore) != 0;
        if (!core) {
            if (columns == 0)
                start = x;
            if ((s->columns[x / 4] & kColumnDensity) == 0) {
                if (empty == 0)
                    firstEmpty = x;
                ++empty;
            }
            ++columns;
            continue;
        }
        // The first core records a gap even if its width is 0. Entry 0 therefore stands for the
        // line's left edge, and the loops over inner gaps start at 1.
        if (columns > 0 || !seenCore) {
            const int middle = (start + x) / 2;
            const int inked = columns - empty;
            // Gaps beyond the array's capacity are dropped.
            if (s->gapCount < s->gapCapacity) {
                LineGap& g = s->gaps[s->gapCount++];
                g.middle = static_cast<std::int16_t>(middle);
                g.start = static_cast<std::int16_t>(start);
                g.firstEmpty = static_cast<std::int16_t>(empty > 0 ? firstEmpty : middle);
                // With 10 columns, 6 of them empty, and r = 40, the 4 inked ones count as 4 * 60 /
                // 100 = 2, so the effective width is 4 * 8 = 32 against a total of 40.
                g.effectiveWidth = static_cast<std::int16_t>(4 * (empty + inked * (100 - r) / 100));
                g.emptyWidth = static_cast<std::int16_t>(4 * empty);
                g.totalWidth = static_cast<std::int16_t>(4 * columns);
            }
            columns = 0;
            empty = 0;
        } else {
            start = x;
            firstEmpty = x;
        }
        seenCore = true;
    }
    return 0;
}

// Estimates the number of letters as the number of density peaks within the line's core. A turn
// counts once the density differs by 3 from the last extreme, so small ripples are ignored.
void CountLinePeaks(GroupingState* s) {
    const int ratio = AveragedSpacingRatio(s);
    // The distance in x passed over after each turn. Size 80 and ratio 50 give 5 + 5 = 10, which
    // skips three columns.
    const int skip = s->charSize / 16 + ratio * (s->charSize / 16) / 50;
    bool rising = true;
    int c = 0;
    int d = 1;
    int skipCounter = 0;
    bool leading = true;
    int peaks = 0;
    for (int x = s->lineCoreLeft; x < s->lineCoreRight; x += 4) {
        if (skipCounter > 0) {
            skipCounter -= 4;
            continue;
        }
        const int density = s->columns[x / 4] & kColumnDensity;
        if (leading) {
            if (density == 0)
                continue;
            leading = false;
        }
        if (rising) {
            if (density > c) {
                c = density;
            } else if (density <= c - 3) {
                ++peaks;
                rising = false;
                d = density;
                skipCounter = skip;
            }
        } else if (density < d) {
            d = density;
        } else if (density >= d + 3) {
            rising = true;
            c = density;
            skipCounter = skip;
        }
    }
    // A peak still open at the line's end counts too, so the result is at least 1.
    s->linePeaks = static_cast<std::int16_t>(peaks + (rising ? 1 : 0));
}

// Derives letter width, pitch and spacing ratio from the gaps and peaks. Up to three peaks are too
// few to measure, so width and pitch fall back to earlier lines or to half the character size, and
// the ratio stays as it was.
void MeasureLineGaps(GroupingState* s) {
    const int peaks = s->linePeaks;
    const int lineWidth = s->lineRight - s->lineLeft;
    if (peaks > 3) {
        // A provisional pitch that still contains the word gaps. It is needed to tell word gaps
        // from letter gaps below and is then refined.
        s->letterPitch = static_cast<std::int16_t>(lineWidth / peaks);
    } else {
        const int pitch = s->avgLetterPitch > 0 ? s->avgLetterPitch : s->charSize / 2;
        s->letterWidth = s->letterPitch = static_cast<std::int16_t>(pitch);
    }
    const int a = Averaged(s->letterPitch, s->avgLetterPitch);
    const int b = peaks > 3 ? a : s->charSize;
    std::int32_t wordGapSum = 0;
    std::int32_t excess = 0;
    std::int32_t letterGapSum = 0;
    std::int32_t letterGapWidthSum = 0;
    // The first and last entries are left out, as they bound the line.
    for (int i = 1; i < s->gapCount - 1; ++i) {
        const LineGap& g = s->gaps[i];
        const int w = g.effectiveWidth;
        // A gap more than 30 percent wider than the reference size counts as a word gap. Its
        // contribution is capped at three pitches and the rest goes to excess, so one huge space
        // does not distort the measures.
        if (w > b + 30 * b / 100) {
            wordGapSum += std::min(w, 3 * a);
            if (w > 3 * a)
                excess += w - 3 * a;
        } else {
            if (g.emptyWidth <= a)
                letterGapSum += std::min(a / 2, static_cast<int>(g.emptyWidth));
            letterGapWidthSum += g.totalWidth;
        }
    }
    // At least 1, because it is a divisor below.
    const std::int32_t inkWidth = std::max<std::int32_t>(lineWidth - wordGapSum, 1);
    s->lineInkWidth = static_cast<std::int16_t>(std::min<std::int32_t>(inkWidth, 32767));
    if (peaks > 3) {
        s->letterWidth = static_cast<std::int16_t>(inkWidth / peaks);
        s->letterPitch = static_cast<std::int16_t>((lineWidth - excess) / peaks);
        // Space between letters relative to ink: letter gaps of 30 with a total width of 40 give
        // (30 + 10) * 200 / 420 = 19.
        const std::int32_t ratio = (letterGapSum + letterGapWidthSum / 4) * 200 / inkWidth;
        s->spacingRatio = static_cast<std::int16_t>(std::clamp<std::int32_t>(ratio, 2, 100));
    }
}

// Sorts the inner gaps into small and large and puts the limit between their means if they differ
// clearly; otherwise derives it from pitch and spacing ratio. The result is at least 1, so it can
// be divided by.
int WordGapThreshold(const GroupingState* s) {
    const int a = Averaged(s->letterWidth, s->avgLetterWidth);
    const int b = std::max(Averaged(s->letterPitch, s->avgLetterPitch), 1);
    const int c = s->spacingRatio;
    std::int32_t smallSum = 0, largeSum = 0;
    int smallCount = 0, largeCount = 0;
    for (int i = 1; i < s->gapCount - 1; ++i) {
        const int w = s->gaps[i].effectiveWidth;
        if (w < b) {
            smallSum += std::max(w, b / 8);
            ++smallCount;
        } else if (w > b + (c / 2) * b / 100) {
            largeSum += std::min(w, 3 * b);
            ++largeCount;
        }
    }
    const int e = smallCount > 0 ? static_cast<int>(smallSum / smallCount) : 0;
    const int d = largeCount > 0 ? static_cast<int>(largeSum / largeCount) : 0;
    int threshold;
    // Small mean 10, large mean 100, letter width 42 and pitch 60 pass the three tests and give 10
    // + 49 * 90 / 100 = 54. An empty group has mean 0, and without large gaps the test fails.
    if (e < 37 * d / 100 && a < 80 * d / 100 && b < 91 * d / 100)
        threshold = e + 49 * (d - e) / 100; // two clearly separated kinds of gap
    else
        threshold = static_cast<int>(b + std::int64_t{c} * b * 140 / 10000);
    // Whatever the gaps say, the limit stays between three quarters of the pitch and twice the
    // pitch.
    return std::clamp(threshold, b - b / 4, 2 * b);
}

namespace {

// The words of one emission while they are built.
struct Emission {
    // The spans are kept in the state's array, of which the first spanCount entries are valid.
    GroupingState* s;
    int slotEnd;
    int threshold;
    int letterWidth;
    int spanCount = 0;

    const LineGap& Left(int k) const { return s->gaps[s->spans[k].leftGap]; }
    const LineGap& Right(int k) const { return s->gaps[s->spans[k].rightGap]; }

    // Closes the hole by moving the later spans down, so index k then names the next span.
    void RemoveSpan(int k) {
        std::copy(s->spans + k + 1, s->spans + spanCount, s->spans + k);
        --spanCount;
    }

    // Joins span k to its right neighbour (or, with toRight false, its left one).
    void Join(int k, bool toRight) {
        // The neighbour takes over span k's outer gap, and the gap between the two stops being a
        // word boundary. The caller makes sure that the neighbour exists.
        if (toRight)
            s->spans[k + 1].leftGap = s->spans[k].leftGap;
        else
            s->spans[k - 1].rightGap = s->spans[k].rightGap;
        RemoveSpan(k);
    }

    // Turns gaps wider than the threshold into word boundaries. Each span starts at the gap that
    // ended the one before, and the last gap ends the last span whatever its width.
    void CutSpans(int maxSpans) {
        int previous = 0;
        const int last = s->gapCount - 1;
        for (int g = 1; g <= last && spanCount < maxSpans; ++g) {
            const LineGap& gap = s->gaps[g];
            const bool cuts = gap.start > s->lineLeft && gap.effectiveWidth > threshold;
            // The last free span is kept for the final gap, so a line with too many words ends in
            // one long word rather than losing strokes.
            if (!(cuts && spanCount < maxSpans - 1) && g != last)
                continue;
            s->spans[spanCount++] = {static_cast<std::uint8_t>(previous),
                                     static_cast<std::uint8_t>(g)};
            previous = g;
        }
        // A line whose only gap is the one before its first core is one word.
        if (spanCount == 0 && s->gapCount > 0 && maxSpans > 0)
            s->spans[spanCount++] = {0, static_cast<std::uint8_t>(last)};
    }

    // Attaches fragments such as punctuation or a loose stroke to a neighbouring word, unless both
    // of their gaps are at least twice the threshold.
    void JoinTinyWords() {
        const int L = letterWidth;
        for (int k = 0; k < spanCount && spanCount > 1;) {
            const LineGap& G = Left(k);
            const LineGap& H = Right(k);
            // The width of the word's core. A word with long thin ink beyond its core is not tiny,
            // although this width may be small.
            const int inner = H.start - (G.start + G.totalWidth);
            const bool tiny = inner <= L / 2 &&
                              !(H.firstEmpty - (G.firstEmpty + G.emptyWidth) > L && inner > L / 8);
            // The outer side of the first and last word counts as extremely wide, so it cannot be
            // the reason for a join.
            const int lw = k == 0 ? 32000 : G.effectiveWidth;
            const int rw = k == spanCount - 1 ? 32000 : H.effectiveWidth;
            if (!tiny || !(rw < 2 * threshold || lw < 2 * threshold)) {
                ++k;
                continue;
            }
            // The left neighbour is preferred: the word goes right when that gap is less than half
            // the left one, as with 20 against 50, but not with 30 against 50.
            bool toRight = rw < lw / 2;
            if (k == 0)
                toRight = true;
            else if (k == spanCount - 1)
                toRight = false;
            // k is not advanced, so the span that has moved to this index is examined next.
            Join(k, toRight);
        }
    }

    // Joins a narrow word to the next one when it holds strokes taller than the character size,
    // because large letters leave wider gaps inside a word.
    void JoinTallWords() {
        const int L = letterWidth;
        for (int k = 0; k < spanCount - 1;) {
            const LineGap& G = Left(k);
            const LineGap& H = Right(k);
            const int s0 = G.middle + G.effectiveWidth / 2;
            const int s1 = H.middle - H.effectiveWidth / 2;
            if (s1 - s0 >= 2 * L) {
                ++k;
                continue;
            }
            const int base = ProfileAt(s, H.middle);
            int tallest = INT_MIN;
            for (int slot = 0; slot < slotEnd; ++slot) {
                if (BoxOverlaps(s->boxes[slot], s0, s1))
                    tallest = std::max(tallest, base - s->boxes[slot].top);
            }
            // Half the excess height is taken off the gap. Height 120 at size 80 gives 20, which
            // turns a gap of 70 into 50, below a threshold of 60. Past the first word just 10 is
            // taken off, and the gap of 60 stays.
            int v = tallest == INT_MIN ? 0 : (tallest - s->charSize) / 2;
            if (v > 0 && k > 0)
                v /= 2;
            if (v > 0 && H.effectiveWidth - v < threshold)
                Join(k, true);
            else
                ++k;
        }
    }

    // The outermost words reach to the line's edges, so strokes lying in the end gaps are gathered
    // as well.
    int LeftLimit(int k) const { return k == 0 ? s->lineLeft : GapQuarter(Left(k)); }
    int RightLimit(int k) const { return k == spanCount - 1 ? s->lineRight : GapQuarter(Right(k)); }

    // How firmly a stroke whose core ends before coreEnd belongs to its word, 0..100.
    int Membership(int coreEnd) const {
        int w = 0;
        for (int i = 1; i < s->gapCount - 1; ++i) {
            const LineGap& g = s->gaps[i];
            // Looks for the inner gap whose left half contains the end of the stroke's core.
            if (g.middle - g.effectiveWidth / 2 < coreEnd && coreEnd < g.middle) {
                w = g.effectiveWidth;
                break;
            }
        }
        // The wider that gap, the weaker the tie: at threshold 60 a width of 15 gives 75, and 60
        // or more gives 0. Without such a gap the result is 100.
        return 100 - std::min<std::int64_t>(100, std::int64_t{100} * w / threshold);
    }

    // The signed overlap of a stroke's box with the scoring span of word k.
    int Overlap(int slot, int k) const {
        const StrokeBox& box = s->boxes[slot];
        const int from = GapQuarter(Left(k));
        const int to = GapQuarter(Right(k));
        // Negative when the box and the span are apart. A box from 100 to 140 against a span from
        // 120 to 300 scores 20.
        return std::min<int>(box.rightEnd, to) - std::max<int>(box.left, from);
    }
};

} // namespace

// Cuts the line at its gaps, joins doubtful pieces, gives each gathered stroke to one word and
// writes the result into the output tables. Emissions of the same line start at the same word and
// stroke positions, so a later one replaces an earlier one. Returns 1 if the working memory cannot
// be allocated, before the output is touched.
std::int16_t EmitLineWords(GroupingState* s, WordGrouperOutput* output) {
    Emission em{s, SlotEnd(s), WordGapThreshold(s),
                s->avgLetterWidth < 1 ? s->letterWidth : (s->letterWidth + s->avgLetterWidth) / 2};
    const int spacing =
        s->avgSpacingRatio < 1 ? s->spacingRatio : (s->spacingRatio + s->avgSpacingRatio) / 2;
    const int sensitivity = s->sensitivity;
    // Settings 1 to 6 scale the threshold from 0 to 100 percent in steps of 20, and 7 to 10
    // multiply it by 1 to 4; 0 leaves it as measured. Higher values thus give fewer, longer words,
    // and the floor of 1 protects the divisions.
    if (sensitivity >= 1 && sensitivity <= 6)
        em.threshold = std::max(
            static_cast<int>((sensitivity - 1) * 20 * std::int64_t{em.threshold} / 100), 1);
    else if (sensitivity >= 7)
        em.threshold = std::max(em.threshold * (sensitivity - 6), 1);

    const int firstWord = s->firstWordOfLine;
    // Words of earlier lines keep their entries; this line gets what is left of the table.
    em.CutSpans(std::max(kMaxWords - firstWord, 0));
    // Tiny words are joined before tall ones, so the second step sees the merged spans and their
    // outer gaps.
    em.JoinTinyWords();
    em.JoinTallWords();

    auto* members = static_cast<WordMembers*>(
        MemAllocLock(static_cast<std::uint32_t>(em.spanCount) * sizeof(WordMembers)));
    if (members == nullptr)
        return 1;
    int counts[kMaxWords] = {};

    WordTableEntry* table = output->wordTable;
    for (int k = 0; k < em.spanCount; ++k) {
        const int leftLimit = em.LeftLimit(k);
        const int rightLimit = em.RightLimit(k);
        for (int slot = 0; slot < em.slotEnd; ++slot) {
            const StrokeBox& box = s->boxes[slot];
            // Neighbouring words may both gather a stroke here; the loop after this one settles
            // it.
            if (!BoxOverlaps(box, leftLimit, rightLimit))
                continue;
            // Slots count from the line's first stroke, while the output uses numbers that run
            // through the series.
            members[k].pairs[counts[k]][0] = static_cast<std::uint8_t>(s->firstStrokeOfLine + slot);
            members[k].pairs[counts[k]][1] =
                static_cast<std::uint8_t>(em.Membership(box.coreRightEnd));
            ++counts[k];
        }
        const LineGap& G = em.Left(k);
        const LineGap& H = em.Right(k);
        const bool last = k == em.spanCount - 1;
        WordTableEntry& entry = table[firstWord + k];
        entry = {};
        if (s->emissionMode == kEmitLineBreak || s->emissionMode == kEmitFinal)
            entry.flags |= kWordFinished;
        if (k == 0 && s->returnStrokeMark)
            entry.flags |= kWordAfterReturnStroke;
        entry.lineNumber = static_cast<std::uint8_t>(s->lineCount);
        entry.wordNumber = static_cast<std::uint8_t>(k + 1);
        entry.rightGapStrength = static_cast<std::uint8_t>(
            last ? 100 : std::min(100, 100 * (H.effectiveWidth / (2 * em.threshold))));
        entry.spacingRatio = static_cast<std::uint8_t>(spacing);
        // The baseline is read midway between the word's limits.
        entry.baseline = ProfileAt(s, (rightLimit + std::max<int>(s->lineLeft, leftLimit)) / 2);
        entry.charSize = s->charSize;
        entry.left = static_cast<std::int16_t>(G.middle + G.effectiveWidth / 2);
        entry.right = static_cast<std::int16_t>(H.middle - H.effectiveWidth / 2);
        entry.letterWidth = static_cast<std::int16_t>(em.letterWidth);
    }

    // One stroke, one word: a stroke gathered by several words stays in the one whose span it
    // overlaps most, the leftmost on a tie.
    for (int slot = 0; slot < em.slotEnd; ++slot) {
        const auto number = static_cast<std::uint8_t>(s->firstStrokeOfLine + slot);
        int keep = -1;
        int best = 0;
        for (int k = 0; k < em.spanCount; ++k) {
            for (int i = 0; i < counts[k]; ++i) {
                if (members[k].pairs[i][0] != number)
                    continue;
                const int score = em.Overlap(slot, k);
                // The first word found is accepted even with a negative score, so a gathered
                // stroke is not lost from all words.
                if (keep < 0 || score > best) {
                    keep = k;
                    best = score;
                }
            }
        }
        for (int k = 0; k < em.spanCount; ++k) {
            if (k == keep)
                continue;
            // Compacts the list in place, keeping the order of the remaining strokes.
            int kept = 0;
            for (int i = 0; i < counts[k]; ++i) {
                if (members[k].pairs[i][0] == number)
                    continue;
                members[k].pairs[kept][0] = members[k].pairs[i][0];
                members[k].pairs[kept][1] = members[k].pairs[i][1];
                ++kept;
            }
            counts[k] = kept;
        }
    }

    // The line's strokes are laid out word by word, so a word is a start and a count. If the line
    // starts at stroke 5 and its words have 3 and 2 strokes, they take positions 5 to 7 and 8 to
    // 9.
    int position = s->firstStrokeOfLine;
    for (int k = 0; k < em.spanCount; ++k) {
        WordTableEntry& entry = table[firstWord + k];
        entry.firstStroke = static_cast<std::uint8_t>(std::min(position, kMaxStrokes - 1));
        int written = 0;
        for (int i = 0; i < counts[k] && position < kMaxStrokes; ++i, ++position, ++written) {
            output->strokes[position] = members[k].pairs[i][0];
            output->membership[position] = members[k].pairs[i][1];
        }
        entry.strokeCount = static_cast<std::uint8_t>(written);
    }
    MemFreeLock(members);

    int emitted = em.spanCount;
    if (s->holdBackDistance > 0) {
        for (int k = 0; k < em.spanCount; ++k) {
            // Words near the line's end may still change with the next stroke. With the line
            // ending at 500 and 120 held back, output stops at the first word whose right gap has
            // its middle beyond 380.
            if (em.Right(k).middle > s->lineRight - s->holdBackDistance) {
                emitted = k;
                break;
            }
        }
    }
    // Words left without strokes are removed by moving the later entries down; k stays, since the
    // moved entry must be tested too.
    for (int k = 0; k < emitted;) {
        if (table[firstWord + k].strokeCount != 0) {
            ++k;
            continue;
        }
        std::copy(table + firstWord + k + 1, table + firstWord + emitted, table + firstWord + k);
        --emitted;
    }
    // Clear what this emission did not write: held-back and removed words, and the words of an
    // earlier emission of the line that had more of them.
    const int end = firstWord + emitted;
    std::fill(table + end, table + std::max<int>(s->lineWordEnd, firstWord + em.spanCount),
              WordTableEntry{});
    s->lineWordEnd = static_cast<std::int16_t>(end);

    // A possible dash at the line's end can be judged when the line is complete, so this runs at a
    // line break.
    if (s->emissionMode == kEmitLineBreak && emitted > 0) {
        const int leftColumn = s->lineLeft / 4;
        int lastColumn = s->lineRight / 4 - 1;
        // Blank columns at the right edge are not part of the tail.
        while (lastColumn > leftColumn && s->columns[lastColumn] == 0)
            --lastColumn;
        int stop = lastColumn;
        int fours = 0;
        // Walks left over columns of density 1, passing a single column of density 4. An empty
        // column, a second 4, another density or the line's left edge ends the walk.
        for (;;) {
            const int density = s->columns[stop] & kColumnDensity;
            if (density == 0)
                break;
            if (density == 4) {
                if (fours == 1)
                    break;
                ++fours;
            } else if (density > 1) {
                break;
            }
            if (stop <= leftColumn)
                break;
            --stop;
        }
        const int tail = (lastColumn - stop) * 4;
        WordTableEntry& lastWord = table[end - 1];
        // The tail must have passed one column of density 4, leave at least a letter's width of
        // word before it, and be longer than half a character but shorter than two: 44 to 156
        // units at size 80.
        if (fours == 1 && lastWord.left < stop * 4 - em.letterWidth && 2 * tail > s->charSize &&
            tail < 2 * s->charSize)
            lastWord.flags |= kWordTrailingDash;
    }

    // Counts the words up to the end of this line's current emission, so it can fall when a later
    // emission joins words. StartNewLine takes it as the first entry of the next line.
    s->wordCount = static_cast<std::int16_t>(end);
    output->wordCount = static_cast<std::uint8_t>(end);
    output->firstWordOfLastEmission = static_cast<std::uint8_t>(firstWord);
    output->firstStrokeOfLine = static_cast<std::uint8_t>(s->firstStrokeOfLine);
    return 0;
}

} // namespace InkGrouping
