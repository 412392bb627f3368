// The ink-grouping engine's interface: the word grouper fed one stroke at a time, and the
// baseline estimator of one word.
#pragma once

#include "pen/portlib/InkPortLib.h"

#include <cstdint>

namespace InkGrouping {

using InkPortLib::MemHandle;

inline constexpr int kMaxStrokes = 250;      // strokes of one series
inline constexpr int kMaxWords = 250;        // entries of the word table
inline constexpr int kMaxWordPoints = 16379; // points of one word-points buffer

// A point in document units, y growing downwards. A negative y is a pen-up mark: it ends a
// stroke handed to the grouper, and (0, -1) separates the strokes of a word.
struct InkPoint {
    std::int16_t x;
    std::int16_t y;
};

// Call flags of the parameter block.
inline constexpr std::int16_t kCallFinal = 0x01;
inline constexpr std::int16_t kCallReturnStrokes = 0x04;

struct WordGrouperParams {
    std::int16_t pointCount;         // points of this call's stroke, 0 on the final call
    std::int16_t callFlags;          // kCallFinal, kCallReturnStrokes
    std::int16_t holdBackFactor;     // default 5; 0 turns partial emission off
    std::int16_t sensitivity;        // 0..10, default 0 (the computed word-gap threshold)
    std::int16_t fixedLineTolerance; // 0 = computed per stroke
    std::int16_t expectedCharSize;   // default 80
    MemHandle groupingState;         // 0 while no series is open
    void* userData;                  // copied into the grouping state, otherwise unused
};

// Flags of a word-table entry.
inline constexpr std::uint8_t kWordFinished = 0x01;
inline constexpr std::uint8_t kWordTrailingDash = 0x08;
inline constexpr std::uint8_t kWordAfterReturnStroke = 0x10;

struct WordTableEntry {
    std::uint8_t flags;
    std::uint8_t lineNumber;       // from 1
    std::uint8_t wordNumber;       // within its line, from 1; 0 ends the table
    std::uint8_t rightGapStrength; // 0..100
    std::uint8_t spacingRatio;     // percent
    std::uint8_t firstStroke;      // position of its first stroke number in the stroke list
    std::uint8_t strokeCount;
    std::int16_t baseline; // y at the word's middle
    std::int16_t charSize;
    std::int16_t left;
    std::int16_t right;
    std::int16_t letterWidth;
};

struct WordGrouperOutput {
    std::uint8_t wordCount;
    std::uint8_t firstWordOfLastEmission;
    std::uint8_t firstStrokeOfLine;
    WordTableEntry* wordTable;            // kMaxWords entries, owned
    std::uint8_t strokes[kMaxStrokes];    // each word's stroke numbers, contiguous
    std::uint8_t membership[kMaxStrokes]; // 0..100 per stroke number above
};

// Word states of the engine object.
inline constexpr std::uint8_t kWordNotReported = 0;
inline constexpr std::uint8_t kWordReady = 1;
inline constexpr std::uint8_t kWordTaken = 2;

struct WordGrouper {
    WordGrouperParams* params;
    WordGrouperOutput* output;
    std::int16_t strokeCounter; // strokes handed in since creation or reset
    std::uint8_t wordStates[kMaxWords];
};

// Creates an engine (engine null) or resets one, releasing any open series. characterSize, when
// given, is the expected character size (else 80). Answers null, with the whole engine freed,
// when an allocation fails.
WordGrouper* CreateWordGrouper(WordGrouper* engine, const std::int16_t* characterSize);

// Groups one stroke of `count` points (the closing pen-up mark included). The points are copied
// and never changed. Answers the stroke counter (at least 1), or 0 when the engine is null or the
// step failed; a failed step closes the series, and the next stroke starts a new one whose stroke
// numbers begin again at 0. The words found so far stay in the table.
std::int16_t WordGrouperAddStroke(WordGrouper* engine, const InkPoint* points, std::int16_t count);

// With `final`, finishes the series. Then marks every finished, unreported word as ready.
// Answers (flags << 16) | ready words: flag 4 for a final call, 2 when a word became ready now.
std::uint32_t WordGrouperGroup(WordGrouper* engine, int final);

// Takes word `index`: answers its stroke iterator (position << 16 | count) when it is finished,
// else 0. An index outside 0..249 answers 0 and changes nothing.
std::uint32_t WordGrouperTakeWord(WordGrouper* engine, std::int32_t index);

// The next stroke number of `iterator`, which it advances. Call while its count is not 0; an
// iterator reaching past the stroke list is emptied and answers 0.
std::int16_t WordGrouperNextStroke(WordGrouper* engine, std::uint32_t* iterator);

// Kind 0 = line number, 1 = baseline y, 2 = character size of a finished word; else 0.
std::int16_t WordGrouperWordInfo(WordGrouper* engine, std::int32_t index, std::int16_t kind);

// Frees the engine and everything it holds, an open series included. Answers 0.
int DestroyWordGrouper(WordGrouper* engine);

// A word's points for the baseline estimator: a count and up to kMaxWordPoints points, starting
// with the separator (0, -1).
struct WordPoints {
    std::int16_t count;
    InkPoint points[kMaxWordPoints];
};

// Appends one stroke of `count` points, whole or not at all (when it does not fit). A null
// buffer is allocated first, holding the separator. Answers the buffer, null when allocating
// it failed; without points, the buffer as it was (a null one stays null).
WordPoints* AppendWordPoints(WordPoints* buffer, const InkPoint* points, std::int16_t count);
std::int16_t WordPointsCount(const WordPoints* buffer);
const InkPoint* WordPointsData(const WordPoints* buffer);
int FreeWordPoints(WordPoints* buffer);

// Estimates the baseline y and core height of one word. Answers 0, outputs untouched, for null
// arguments or when its work arrays cannot be allocated; else 1, with 0 and 0 when the estimate
// itself fails.
std::int16_t EstimateBaseline(const InkPoint* points, std::int16_t count, std::int16_t* baseline,
                              std::int16_t* coreHeight);

// Receives the baseline and mean line at ten positions across a word: two bytes per position.
struct WordLineDetail {
    std::uint8_t lines[10][2];
};

inline constexpr std::int16_t kGeometryNormal = 16;
inline constexpr std::int16_t kGeometryStrokeEnds = 32;

struct WordGeometry {
    std::int16_t left, top, right, bottom; // filled from the points when bottom is 0
    std::int16_t method;                   // set by the estimate
    std::int16_t methodRequest;            // 2 selects the stroke-end method
    std::uint8_t expectedOptions;          // bit 0: take the expected values unchanged
    std::uint8_t strokeOptions;            // bit 3: tall-stroke mode
    std::uint8_t simpleWritingOption;      // 0 lets simple writing take the tall-stroke test
    WordLineDetail* detail;                // may be null
    std::uint8_t unused[4];
    std::int16_t expectedCoreHeight;
    std::int16_t expectedBaseline;
    std::int16_t coreHeightTrust; // percent
    std::int16_t baselineTrust;   // percent
    std::int16_t coreHeight;
    std::int16_t baseline;
    std::int16_t confidence;      // percent
    std::int16_t confidenceAgain; // the same value
};

// Fits a word's baseline and mean line and writes the core height, baseline y and confidence
// into the block. work is a work area of kWorkAreaBytes (BaselineEstimator.h) or null, in which
// case one is allocated; its contents need not be cleared. Answers 0 on success, 1 on failure
// (the result fields then keep what they held).
std::int16_t EstimateWordGeometry(WordGeometry* block, void* work, const std::int16_t* xs,
                                  const std::int16_t* ys, std::int16_t count);

} // namespace InkGrouping
