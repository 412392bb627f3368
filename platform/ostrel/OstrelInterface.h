// Our stand-in for the interface of the 32-bit recognition engine, Ostrel: its records, the
// calls imported by name, and its numbered entries as named functions. The library forwards
// every call to the engine installed in it; with none installed every call answers failure.
// Native records: the byte offsets in the comments are those of the engine's own layout, kept
// as documentation; nothing stores or sends these records.
#pragma once

#include "platform/mirqual/RecPoint.h"

#include <cstdint>

// Capacities and the sizes of the buffers that the bridge only passes on.
inline constexpr int kTraceCapacity = 15000; // points of the trace buffer
inline constexpr int kAnswerCount = 10;
inline constexpr int kAnswerTextSize = 72;
inline constexpr int kCharsetCount = 6;
inline constexpr int kCharsetSize = 64;
inline constexpr int kStrokeCapacity = 250;
inline constexpr std::uint32_t kWorkBuffer1Size = 2040; // rec info offset 28
inline constexpr std::uint32_t kWorkBuffer3Size = 830;  // offset 36
inline constexpr std::uint32_t kWorkBuffer4Size = 6264; // offset 40
inline constexpr std::uint32_t kWorkBuffer5Size = 17;   // offset 44

// One answer of the engine; an empty text ends the list.
struct RecAnswer {
    char text[kAnswerTextSize]; // 0: NUL-terminated
    std::int16_t weight;        // 72
    std::uint8_t reserved[4];
};

// The engine's control block (239 bytes in the engine's layout).
struct RecControlBlock {
    std::int16_t inputMode;    // 0
    std::int16_t inputFlags;   // 2
    std::int16_t profile4;     // 4
    std::int16_t profile6;     // 6
    std::int16_t outputFlags;  // 8
    std::int16_t profileValue; // 10
    std::int16_t boxedFlag;    // 14
    // Recognition parameters by offset.
    std::int16_t param16, param20, param22, param24, param26, param28, param30, param32, param34,
        param36, param38, param40, param42, param44;
    void* engineBuffer46;           // 46: prepared by entry 6, released by entry 7
    void* engineBuffer50;           // 50: entries 10 and 11
    void* engineBuffer110;          // 110: entries 8 and 9
    char* charsets[kCharsetCount];  // 118: the character-set slots of the rec info holding it
    std::uint16_t recognitionFlags; // 142
    std::int16_t optionWord;        // 144
    std::int16_t tracePointCount;   // 148
    std::uint8_t profile173, profile174, profile179, profile180;
    std::int16_t speedSample; // 223: speed of the last recognition
};

// The engine input record, inside a script context.
struct EngineInputRecord {
    std::uint8_t wordSteps; // 0: steps the engine expects for the whole word
    void* workArea;         // 3 (offset 11 of the context): the context's 4250-byte work area
    std::uint8_t engineData[496];
};

// Strokes of the ink delivered so far.
struct StrokeEntry {
    std::int16_t first; // index of its first point
    std::int16_t count; // its points, the end marker included
};
struct StrokeTable {
    const RecPoint* points;               // 0: the record's point array
    std::int32_t strokeCount;             // 4
    StrokeEntry strokes[kStrokeCapacity]; // 8
};

// The engine information of one recognizer or script context (1350 bytes in the engine's
// layout).
struct rec_info_type {
    std::int16_t ready;           // 4: 1 when a context is created and before each call
    std::int16_t tracePointCount; // 8
    RecPoint* traceBuffer;        // 16: kTraceCapacity points
    std::int16_t xHeightLine;     // 20: boxed: the box's x-height line
    std::int16_t baseline;        // 22: boxed: the box's baseline
    RecControlBlock* control;     // 24
    void* workBuffer1;            // 28: kWorkBuffer1Size bytes
    RecAnswer* answers;           // 32: kAnswerCount answers
    void* workBuffer3;            // 36
    void* workBuffer4;            // 40
    void* workBuffer5;            // 44
    EngineInputRecord* input;     // 48: the context's
    StrokeTable* strokes;         // 52: the context's
    std::int32_t stepCount;       // 56: recognition steps done in the context
    char charsets[kCharsetCount][kCharsetSize]; // 60
    std::uint8_t earlyAnswers;                  // 1340: answers before the last portion
    std::uint8_t incremental;                   // 1341: ink stroke by stroke
    std::int16_t option1342;
    std::int16_t boxedOption; // 1344: 1 in boxed mode
    std::int16_t option1346;
    std::int16_t option1348;
};

// How the engine allocates and frees rec-info buffers: the bridge hands over its own.
using OstrelAllocate = void* (*)(std::uint32_t size);
using OstrelFree = int (*)(void* address);

// What the library forwards to.
class COstrelEngine {
public:
    virtual ~COstrelEngine() = default;
    virtual int InitRecognition(const char* name, rec_info_type* info) = 0;
    virtual int CloseRecognition(rec_info_type* info) = 0;
    virtual int UnPrepareRecInfo(rec_info_type* info) = 0;
    virtual int RecSubTrace(rec_info_type* info) = 0;
    virtual std::int32_t StrokeValueB(std::int32_t stroke, StrokeTable* table) = 0;
    virtual std::int32_t StrokeValueA(std::int32_t stroke, StrokeTable* table) = 0;
    virtual std::int32_t FeedStroke(std::int32_t a, std::int32_t* b, EngineInputRecord* in) = 0;
    virtual std::int32_t ReadTrace(std::int32_t one, EngineInputRecord* in, RecPoint* trace,
                                   StrokeTable* table) = 0;
    // `which` 1, 2, 3: the buffers of control offsets 46, 110 and 50.
    virtual void PrepareBuffer(int which, void* buffer) = 0;
    virtual void ReleaseBuffer(int which, void* buffer) = 0;
};

// Installs the engine (null removes it) and answers the one it replaces.
COstrelEngine* InstallOstrelEngine(COstrelEngine* engine);
// The allocator last handed over, for the engine's rec-info buffers; null before.
void* OstrelAllocateBuffer(std::uint32_t size);
// Frees through it; a null address does nothing.
void OstrelFreeBuffer(void* address);
// Frees through it every buffer the rec info names (trace, control block, answers, work
// buffers) and clears their addresses: what an engine's UnPrepareRecInfo releases.
void OstrelFreeRecInfoBuffers(rec_info_type* info);

extern "C" {
// Calls imported by name.
int InitRecognition(const char* name, rec_info_type* info); // non-zero: filled
int CloseRecognition(rec_info_type* info);
int UnPrepareRecInfo(rec_info_type* info); // releases the buffers the rec info names
int RecSubTrace(rec_info_type* info);      // 0: answers are in the answers buffer

// Numbered entries.
void OstrelSetAllocator(OstrelAllocate allocate, OstrelFree release);
std::int32_t OstrelStrokeValueB(std::int32_t stroke, StrokeTable* table); // entry 1
std::int32_t OstrelStrokeValueA(std::int32_t stroke, StrokeTable* table); // entry 2
// Entry 4: feeds a stroke (a = 0: the end of the ink); 0 when the engine took it.
std::int32_t OstrelFeedStroke(std::int32_t a, std::int32_t* b, EngineInputRecord* input);
// Entry 5: writes the trace points ready into `trace` and answers their number; below 1: none.
std::int32_t OstrelReadTrace(std::int32_t one, EngineInputRecord* input, RecPoint* trace,
                             StrokeTable* table);
void OstrelPrepareBuffer46(void* buffer);  // entry 6
void OstrelReleaseBuffer46(void* buffer);  // entry 7
void OstrelPrepareBuffer110(void* buffer); // entry 8
void OstrelReleaseBuffer110(void* buffer); // entry 9
void OstrelPrepareBuffer50(void* buffer);  // entry 10
void OstrelReleaseBuffer50(void* buffer);  // entry 11
}
