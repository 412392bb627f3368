// What the 16-bit recognizer, Mirqual, passes through the thunk: the operation numbers, the
// recognition record it owns, its timing records and the symbol elements it receives.
// Native records: the byte offsets in the comments are those of Mirqual's own layout, kept as
// documentation; nothing stores or sends these records.
#pragma once

#include "platform/SymbolValues.h"
#include "platform/mirqual/RecPoint.h"

#include <cstdint>

// Operations of the bridge's thunk procedure; every other number answers 0.
inline constexpr std::uint32_t REC32_OPEN_RECOGNIZER = 2;  // buffer: recognizer name
inline constexpr std::uint32_t REC32_CLOSE_RECOGNIZER = 3; // buffer: recognizer name
inline constexpr std::uint32_t REC32_CREATE_CONTEXT = 4;   // buffer: RecRecord
inline constexpr std::uint32_t REC32_RELEASE_CONTEXT = 5;  // buffer: RecRecord
inline constexpr std::uint32_t REC32_RECOGNIZE_WORD = 6;   // buffer: RecRecord
inline constexpr std::uint32_t REC32_CAPABILITIES = 8;     // buffer: recognizer name

// Results of REC32_RECOGNIZE_WORD.
inline constexpr std::int16_t kRecognizeMoreInk = 0;
inline constexpr std::int16_t kRecognizeWordDone = 6;
inline constexpr std::int16_t kRecognizeNothingYet = -7;
inline constexpr std::int16_t kRecognizeError = -3;

// One timed step: ticks in milliseconds of a counter that wraps.
struct TIMESTAT {
    std::uint32_t startTick;
    std::uint32_t endTick; // 0 while the step runs
    std::uint32_t totalTicks;
    std::uint32_t count;
};

// A Pen Windows symbol element.
struct tagSYE {
    std::uint32_t syv;      // symbol value
    std::int32_t lRecogVal; // recognizer's value
    std::int16_t cl;        // confidence
    std::int16_t iSyc;      // index of the symbol's ink
};

// Capacity of the recognizer name in the record: the bytes up to the boxed-input flags.
inline constexpr int kRecordNameSize = 387;

// Character-set flags (record offset 78).
inline constexpr std::int16_t kCharsetRestrict = 0x01;
inline constexpr std::int16_t kCharsetProfileA = 0x02;
inline constexpr std::int16_t kCharsetProfileB = 0x04;

// The recognition record, owned by Mirqual, read and filled in place by the bridge.
struct RecRecord {
    std::int16_t lastPortion;   // 6: non-zero once every point of the word is delivered
    std::uint16_t pointCount;   // 14: entries of the point array delivered, index 0 included
    std::uint16_t firstPending; // 16: first point not yet recognised; 1 for a new word
    std::int16_t stepLength;    // 20: points taken by the last recognition step
    std::int16_t wordBreak;     // 24: boxed: 1 when the next box begins a new word
    std::int16_t firstBox;      // 26: boxed: the word's first box; -1 until known
    std::int16_t charsetFlags;  // 78: kCharset... flags
    std::int16_t lastBox;       // 178: boxed: the box recognised last
    std::int16_t syeCount;      // 188: in: capacity of `syes`; out: elements written with the null
    std::int16_t answersField;  // 194: set to 0 whenever answers are written
    RecPoint* points;           // 256: index 0 holds an end marker, the first point is at 1
    tagSYE* syes;               // 260: the symbol-element array
    void* context;              // 268: the bridge's script context; null when there is none
    char recognizerName[kRecordNameSize]; // 272: NUL-terminated (Mirqual's; not trusted)
    std::uint8_t inputFlags;              // 659: bit 0 boxed input
    std::int16_t boxMode;                 // 700: 1 = every box holds a word of its own
    std::int16_t gridX;                   // 702: origin of the box grid
    std::int16_t gridY;                   // 704
    std::int16_t boxWidth;                // 706
    std::int16_t boxHeight;               // 708
    std::int16_t baselineOffset;          // 712: writing baseline below a box's top
    std::int16_t boxesPerRow;             // 714
    TIMESTAT* contextTiming;              // 720: context creation and release
    TIMESTAT* engineTiming;               // 724: the engine's recognition calls
    TIMESTAT* operationTiming;            // 728: whole recognition operations
};

// Bit of RecRecord::inputFlags.
inline constexpr std::uint8_t kRecordBoxedInput = 0x01;
