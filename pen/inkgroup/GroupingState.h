// The grouping state of one series of strokes, and the steps of the incremental grouping.
#pragma once

#include "pen/inkgroup/WordGrouper.h"

#include <cstdint>

namespace InkGrouping {

// One line of writing is followed over x in 0..kLineExtent-1.
inline constexpr int kLineExtent = 10032;
inline constexpr int kMaxDeslantedX = 10028;
inline constexpr int kColumns = 2508;       // one per 4 units of x
inline constexpr int kProfileEntries = 627; // one per 16 units of x
inline constexpr std::uint8_t kColumnDensity = 0x3f;
inline constexpr std::uint8_t kColumnCore = 0x80;

// Working flags.
inline constexpr std::int16_t kWorkFinal = 0x01;
inline constexpr std::int16_t kWorkNoStroke = 0x02;
inline constexpr std::int16_t kWorkReturnStroke = 0x10;
inline constexpr std::int16_t kWorkDotLike = 0x80;

// Emission modes.
inline constexpr std::int16_t kEmitPartial = 0;
inline constexpr std::int16_t kEmitLineBreak = 1;
inline constexpr std::int16_t kEmitFinal = 2;

// A stroke of the line: deslanted left, deslanted right + 1, top, core right + 1.
struct StrokeBox {
    std::int16_t left;
    std::int16_t rightEnd;
    std::int16_t top;
    std::int16_t coreRightEnd;
};

// A gap between inked cores of the line, in units of x.
struct LineGap {
    std::int16_t middle;
    std::int16_t start;
    std::int16_t firstEmpty;
    std::int16_t effectiveWidth;
    std::int16_t emptyWidth;
    std::int16_t totalWidth;
};

// The gaps on a word's left and right, as indices into the gap array.
struct WordSpan {
    std::uint8_t leftGap;
    std::uint8_t rightGap;
};

struct GroupingState {
    const InkPoint* points; // the current stroke, valid during one call
    std::int16_t holdBackDistance;
    std::int16_t sensitivity;        // 0..10
    std::int16_t fixedLineTolerance; // >= 0
    std::int16_t callerFlags;
    std::int16_t workFlags;

    // The current stroke. left and right become deslanted multiples of 4 once its density is built.
    std::int16_t pointCount;
    std::int16_t left, right, top, bottom, width, height, meanY, coreLeft, coreRight;

    std::int16_t returnStrokeMark; // of the current line
    std::int16_t letterWidth, letterPitch, charSize;
    std::int16_t firstStrokeOfLine, firstWordOfLine;
    std::int16_t lineLeft, lineRight, lineCoreLeft, lineCoreRight;
    std::int16_t linePeaks, strokesInLine, lineInkWidth, spacingRatio, lineRightAtEmission;
    std::int16_t gapCount;
    std::int16_t emissionMode;
    std::int16_t wordCount, strokeCount, lineCount;
    std::int16_t avgLetterWidth, avgLetterPitch, avgSpacingRatio; // 0 = none yet
    std::int16_t finishedLinePeaks;
    // Sum of heights of tall strokes. 32 bits: a long series of ordinary strokes passes 32,767.
    std::int32_t tallSum;
    std::int16_t tallCount, tallMean;
    std::int16_t slant;                       // x shift per 100 units of rise
    std::int32_t slantShiftSum, slantRiseSum; // 32-bit sums that wrap
    std::int16_t densityOrigin;
    std::int16_t lineWordEnd; // end of the entries the line's emissions have written

    std::uint8_t columns[kColumns]; // bits 0..5 density, bit 7 core
    std::uint8_t* strokeDensity;    // the current stroke's, from densityOrigin, or null
    std::int32_t strokeDensitySize;
    std::int16_t profile[kProfileEntries]; // baseline y per 16 units of x, 0 = unknown
    StrokeBox boxes[kMaxStrokes];          // slot 0 is the line's first stroke

    WordSpan spans[kMaxWords];
    MemHandle gapHandle;
    LineGap* gaps; // locked during a call
    std::int32_t gapCapacity;
    void* userData;
};

// The incremental step: 0 done, 1 failed (the grouping state then is released).
std::int16_t GroupStroke(const InkPoint* points, WordGrouperParams* params,
                         WordGrouperOutput* output);

// 0 with *state locked (created at the first call of a series); 1 on failure.
std::int16_t AttachGroupingState(WordGrouperParams* params, GroupingState** state);
// Unlocks the state between calls; *state becomes null.
void DetachGroupingState(WordGrouperParams* params, GroupingState** state);
// Frees the state and everything it holds; the series is closed. Safe without a state.
void ReleaseGroupingState(WordGrouperParams* params, GroupingState** state);

void StartNewLine(GroupingState* state);
std::int16_t MeasureStroke(GroupingState* state);
void UpdateCharSize(GroupingState* state);
std::int16_t StrokeLeavesLine(GroupingState* state);
bool IsReturnStroke(const GroupingState* state);
std::int16_t BuildStrokeDensity(GroupingState* state);
void MergeStrokeDensity(GroupingState* state);
void UpdateBaselineProfile(GroupingState* state);

std::int16_t FindLineGaps(GroupingState* state);
void CountLinePeaks(GroupingState* state);
void MeasureLineGaps(GroupingState* state);
int WordGapThreshold(const GroupingState* state);
std::int16_t EmitLineWords(GroupingState* state, WordGrouperOutput* output);

// The baseline profile at x, with x clamped into the line's extent.
std::int16_t ProfileAt(const GroupingState* state, int x);

} // namespace InkGrouping
