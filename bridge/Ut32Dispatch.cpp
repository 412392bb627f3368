/*
 * Routes a numbered request from the recognizer's caller to the function that serves it and brings
 * each answer to 32 unsigned bits. Opening, closing and the capability query take the buffer as a
 * name; the context and word operations take it as a record. Only releasing a context does its
 * work here, timed through the record.
 */
#include "bridge/Ut32Dispatch.h"

#include "bridge/PrivateStack.h"
#include "bridge/RecognizerTable.h"
#include "bridge/ScriptContext.h"
#include "bridge/TickCount.h"
#include "pen/portlib/BridgePortLib.h"
#include "platform/mirqual/MirqualRecord.h"

namespace Brevot {

namespace {

// Answers 0 whether or not a live context was found, so the caller cannot tell the two apart.
std::uint32_t ReleaseContext(RecRecord* record) {
    ScriptContext* context = LiveContextOf(record);
    if (context == nullptr) {
        BridgePortLib::DebugPrint("REC32_RELEASE_CONTEXT: null buffers\n");
        return 0;
    }
    // The record's field keeps naming the context; Mirqual clears it before the next
    // operation 4, and the live set refuses it until then.
    BeginTiming(record->contextTiming);
    ReleaseScriptContext(context);
    EndTiming(record->contextTiming);
    return 0;
}

// Widening through int32_t keeps the sign: -1 becomes 0xFFFFFFFF, not 0x0000FFFF.
std::uint32_t SignExtended(std::int16_t result) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(result));
}

} // namespace

std::uint32_t Ut32Dispatch(void* buffer, std::uint32_t operation) {
    auto* name = static_cast<const char*>(buffer);
    auto* record = static_cast<RecRecord*>(buffer);
    switch (operation) {
    case REC32_OPEN_RECOGNIZER:
        return static_cast<std::uint32_t>(OpenRecognizer(name));
    case REC32_CLOSE_RECOGNIZER:
        return static_cast<std::uint32_t>(CloseRecognizer(name));
    case REC32_CREATE_CONTEXT:
        return static_cast<std::uint32_t>(CreateScriptContext(record));
    case REC32_RELEASE_CONTEXT:
        return ReleaseContext(record);
    case REC32_RECOGNIZE_WORD:
        return SignExtended(RecognizeOnPrivateStack(record));
    case REC32_CAPABILITIES:
        return GetRecognizerCaps(name);
    default:
        return 0;
    }
}

} // namespace Brevot
