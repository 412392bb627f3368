// Script contexts: a recognition record's private copy of its recognizer's engine information,
// with fresh work buffers, set up for the record's input mode and character sets.
#pragma once

#include "bridge/RecognizerTable.h"
#include "platform/mirqual/MirqualRecord.h"
#include "platform/ostrel/OstrelInterface.h"

#include <cstdint>

namespace Brevot {

inline constexpr std::uint32_t kWorkAreaSize = 4250;
inline constexpr int kStrokeAreaSize = 250;
// Bit of ScriptContext::flags.
inline constexpr std::uint32_t kEndOfInkFed = 0x01;

// Owned by the bridge and named by the record's context field (1809 bytes in the engine's
// layout; the offsets are those of that layout).
struct ScriptContext {
    rec_info_type* recInfo;                   // 0: the context's own copy
    void* workArea;                           // 4: kWorkAreaSize bytes, zero-filled
    EngineInputRecord input;                  // 8: handed to entries 4 and 5
    std::int32_t strokeValue;                 // 515: value b handed to entry 4
    std::uint32_t flags;                      // 519: kEndOfInkFed
    std::int32_t earlyAnswerMode;             // 523: 5 when the engine answers early, else 0
    std::int32_t profileByte;                 // 527: control byte 174 + 1 at creation
    std::int32_t meanSpeed;                   // 535: mean recognition speed at creation
    std::uint8_t* strokeAreaAddress;          // 543: strokeArea
    StrokeTable strokes;                      // 547
    std::uint8_t strokeArea[kStrokeAreaSize]; // 1555: per-stroke area for the engine
    std::int32_t nextStroke;                  // 1805: next stroke to hand to the engine

    // The bridge's own: the entry it was made from (released against it, whatever the record
    // is named later), the record it was stored in, and the next live context.
    char recognizerName[kRecognizerNameSize];
    const RecRecord* owner;
    ScriptContext* nextLive;
};

// A copy of `source` with buffers of its own (trace, control block, work buffers), all from the
// guarded allocation. Null, with "DuplicateRecInfo() error\n", when the source or its control
// block is missing or memory runs out; a partial copy is unprepared and freed.
rec_info_type* DuplicateRecInfo(const rec_info_type* source);

// Operation 4: a new context for the record's recognizer, stored in the record. 1, or 0 with
// "CreateScriptContext ==== return FALSE \n" for a null record, a record that already has a
// context, an unknown recognizer or no memory; the record's field then stays null and the
// counts as they were. Only a begun timing is ended.
int CreateScriptContext(RecRecord* record);

// Releases a live context: unprepares and frees its copy and its work area, then lowers the
// context count of the entry it was made from and purges.
void ReleaseScriptContext(ScriptContext* context);

// The record's context when it is live and was stored in that record; else null. Operations 5
// and 6 act only through this.
ScriptContext* LiveContextOf(const RecRecord* record);
int LiveContextCount();

} // namespace Brevot
