/*
 * Builds and tears down the private state the engine works on for one record. Creation copies the
 * engine information of the record's recognizer, gives it new buffers and a work area, links the
 * context into a process-wide list and then tunes the copy for boxed ink or a character-set
 * profile. The recognizer's entry counts its contexts, which keeps it open until the last is
 * released. LiveContextOf goes through the list, so a record's pointer counts only while the list
 * holds that context for that record.
 */
#include "bridge/ScriptContext.h"

#include "bridge/RecognizeWord.h"
#include "bridge/TickCount.h"
#include "pen/portlib/BridgePortLib.h"

#include <cstring>

namespace Brevot {

namespace P = BridgePortLib;

namespace {

ScriptContext* gLive = nullptr;

template <typename T>
T* AllocateZeroed(std::uint32_t size = sizeof(T)) {
    // Does no clearing of its own: it relies on MemAllocLock for zero-filled memory, and no
    // constructor runs.
    return static_cast<T*>(P::MemAllocLock(size));
}

// The six character sets of both profiles; the last ends with the pound sign of Windows-1252.
constexpr const char* kCharsets[kCharsetCount] = {
    "abcdefghijklmnopqrstuvwxyz'", "0123456789", "+-=()$%*/.,", "'\"-(", "'\".,!-?:);",
    ":.-%,+=$@#&()\xA3",
};

struct Profile {
    std::int16_t inputFlags, inputMode, outputFlagsOr, value10, param30;
};
constexpr Profile kProfileA{0x3a, 1, 0x0b, 0, 55};
constexpr Profile kProfileB{0x3f, 4, 0x0f, 2, 255};

void ApplyProfile(rec_info_type& info, const Profile& profile) {
    RecControlBlock& c = *info.control;
    c.optionWord = 1;
    c.profile4 = 2;
    c.profile6 = 1;
    c.inputFlags = profile.inputFlags;
    c.inputMode = profile.inputMode;
    // Output flags are merged, not replaced like the other settings: with 0x04 already set,
    // profile A gives 0x0f.
    c.outputFlags = static_cast<std::int16_t>(c.outputFlags | profile.outputFlagsOr);
    c.profileValue = profile.value10;
    info.boxedOption = 0;
    info.option1342 = 0;
    info.option1346 = 0;
    info.option1348 = 0;
    info.incremental = 1;
    info.earlyAnswers = 1;
    c.profile174 = 5;
    c.param24 = 85;
    c.param22 = 15;
    c.param26 = 30;
    c.param28 = 12;
    c.param30 = profile.param30;
    c.param32 = 0;
    c.param16 = 20;
    c.param20 = 80;
    c.param34 = 0;
    c.param36 = 0;
    c.param38 = 70;
    c.param40 = 3;
    c.param42 = 2;
    c.param44 = 5;
    c.profile179 = 1;
    c.profile180 = 0;
    c.profile173 = 1;
    for (int i = 0; i < kCharsetCount; ++i)
        P::StrNCpy(info.charsets[i], kCharsets[i], kCharsetSize - 1);
}

// Under profile A, boxedOption 0 gives 0x02, input flags 0x3a meet 0x18 and add 0x8000, and option
// word 1 with option1342 at 0 adds 0x30: 0x8032 in all.
std::uint16_t RecognitionFlags(const rec_info_type& info) {
    const RecControlBlock& c = *info.control;
    const auto input = static_cast<std::uint16_t>(c.inputFlags);
    const auto output = static_cast<std::uint16_t>(c.outputFlags);
    const auto option = static_cast<std::uint16_t>(c.optionWord);
    std::uint16_t flags = 0;
    if (info.boxedOption == 0) {
        flags |= 0x02;
        if ((input & 0x18) != 0 || (option & 0x02) != 0 || (output & 0x08) != 0)
            flags |= 0x8000;
        if (info.option1346 != 0)
            flags |= 0x400;
    } else {
        flags |= 0x01;
    }
    flags |= ((option & 0x02) == 0 && info.option1342 == 0) ? 0x30 : 0x20;
    if (info.option1348 != 0)
        flags |= 0x800;
    return flags;
}

void Unlink(ScriptContext* context) {
    // Walks the links rather than the contexts, so the head is removed like any other.
    for (ScriptContext** link = &gLive; *link != nullptr; link = &(*link)->nextLive) {
        if (*link == context) {
            *link = context->nextLive;
            return;
        }
    }
}

// Frees what a context holds and the context; `counted` says whether its entry's context count
// includes it.
void Destroy(ScriptContext* context, bool counted) {
    if (context->recInfo != nullptr) {
        UnPrepareRecInfo(context->recInfo);
        P::MemFreeLock(context->recInfo);
    }
    P::MemFreeLock(context->workArea);
    if (counted) {
        // Looks the entry up by the name kept in the context, so the context is freed last. If the
        // entry has no opens left and this was its last context, the purge closes the recognizer,
        // after the copy is gone.
        if (RecognizerEntry* entry = FindRecognizer(context->recognizerName)) {
            --entry->contextCount;
            PurgeRecognizers();
        }
    }
    P::MemFreeLock(context);
}

} // namespace

rec_info_type* DuplicateRecInfo(const rec_info_type* source) {
    if (source == nullptr || source->control == nullptr) {
        P::DebugPrint("DuplicateRecInfo() error\n");
        return nullptr;
    }
    auto* copy = AllocateZeroed<rec_info_type>();
    if (copy == nullptr) {
        P::DebugPrint("DuplicateRecInfo() error\n");
        return nullptr;
    }
    *copy = *source;
    // The struct copy brought over the source's buffer pointers. They are cleared before any
    // allocation can fail, or unpreparing a partial copy would release buffers the source still
    // uses.
    copy->traceBuffer = nullptr;
    copy->control = nullptr;
    copy->workBuffer1 = nullptr;
    copy->answers = nullptr;
    copy->workBuffer3 = nullptr;
    copy->workBuffer4 = nullptr;
    copy->workBuffer5 = nullptr;

    copy->control = AllocateZeroed<RecControlBlock>();
    if (copy->control != nullptr) {
        *copy->control = *source->control;
        // The copied control block still points at the source's character sets, so it is aimed at
        // the copy's own.
        for (int i = 0; i < kCharsetCount; ++i)
            copy->control->charsets[i] = copy->charsets[i];
    }
    // Each allocation runs only if the one before succeeded, so a null workBuffer5 reveals a
    // failure anywhere in the chain.
    if (copy->control != nullptr)
        copy->traceBuffer = AllocateZeroed<RecPoint>(kTraceCapacity * sizeof(RecPoint));
    if (copy->traceBuffer != nullptr)
        copy->workBuffer1 = AllocateZeroed<void>(kWorkBuffer1Size);
    if (copy->workBuffer1 != nullptr)
        copy->answers = AllocateZeroed<RecAnswer>(kAnswerCount * sizeof(RecAnswer));
    if (copy->answers != nullptr)
        copy->workBuffer3 = AllocateZeroed<void>(kWorkBuffer3Size);
    if (copy->workBuffer3 != nullptr)
        copy->workBuffer4 = AllocateZeroed<void>(kWorkBuffer4Size);
    if (copy->workBuffer4 != nullptr)
        copy->workBuffer5 = AllocateZeroed<void>(kWorkBuffer5Size);
    if (copy->workBuffer5 == nullptr) {
        P::DebugPrint("DuplicateRecInfo() error\n");
        UnPrepareRecInfo(copy);
        P::MemFreeLock(copy);
        return nullptr;
    }
    return copy;
}

int CreateScriptContext(RecRecord* record) {
    if (record == nullptr || record->context != nullptr) {
        P::DebugPrint("CreateScriptContext ==== return FALSE \n");
        return 0;
    }
    BeginTiming(record->contextTiming);
    ScriptContext* context = nullptr;
    // Tells Destroy whether to undo the increment: false after a failed copy, true after a failed
    // work area.
    bool counted = false;
    RecognizerEntry* entry = FindRecognizer(record->recognizerName);
    if (entry != nullptr)
        context = AllocateZeroed<ScriptContext>();
    if (context != nullptr) {
        P::StrCpy(context->recognizerName, entry->name);
        context->recInfo = DuplicateRecInfo(entry->recInfo);
    }
    if (context != nullptr && context->recInfo != nullptr) {
        ++entry->contextCount;
        counted = true;
        context->workArea = P::MemAllocLock(kWorkAreaSize);
    }
    if (context == nullptr || context->workArea == nullptr) {
        if (context != nullptr)
            Destroy(context, counted);
        EndTiming(record->contextTiming);
        P::DebugPrint("CreateScriptContext ==== return FALSE \n");
        return 0;
    }

    rec_info_type& info = *context->recInfo;
    context->input.workArea = context->workArea;
    context->profileByte = info.control->profile174 + 1;
    context->meanSpeed = GetMeanSpeed();
    context->earlyAnswerMode = info.earlyAnswers != 0 ? 5 : 0;
    // This pointer and info's input and strokes lead into the context itself, so a context must
    // never be moved.
    context->strokeAreaAddress = context->strokeArea;
    info.ready = 1;
    info.stepCount = 0;
    info.input = &context->input;
    info.strokes = &context->strokes;
    context->owner = record;
    context->nextLive = gLive;
    gLive = context;
    record->context = context;

    RecControlBlock& control = *info.control;
    // Boxed input takes precedence over the character-set flags. Input flags gain 0x3b, so 0x04
    // becomes 0x3f, while output flags are replaced.
    if ((record->inputFlags & kRecordBoxedInput) != 0) {
        info.boxedOption = 1;
        control.boxedFlag = 1;
        control.inputMode = 3;
        control.inputFlags = static_cast<std::int16_t>(control.inputFlags | 0x3b);
        control.outputFlags = 2;
    } else if ((record->charsetFlags & kCharsetRestrict) != 0) {
        // Profile A wins when both bits are set; with neither, the copied settings stand.
        if ((record->charsetFlags & kCharsetProfileA) != 0)
            ApplyProfile(info, kProfileA);
        else if ((record->charsetFlags & kCharsetProfileB) != 0)
            ApplyProfile(info, kProfileB);
    }
    // Must follow the branches above, whose options and flags it reads.
    control.recognitionFlags = RecognitionFlags(info);
    EndTiming(record->contextTiming);
    return 1;
}

void ReleaseScriptContext(ScriptContext* context) {
    // Unlinked first, so the list never holds a freed context. The record's context field is not
    // cleared here, and CreateScriptContext refuses the record until it is null.
    Unlink(context);
    Destroy(context, true);
}

ScriptContext* LiveContextOf(const RecRecord* record) {
    if (record == nullptr || record->context == nullptr)
        return nullptr;
    for (ScriptContext* live = gLive; live != nullptr; live = live->nextLive) {
        // Only addresses are compared until one matches, so a pointer to a released context is not
        // followed. The owner test turns away a record that carries another record's context.
        if (live == record->context)
            return live->owner == record ? live : nullptr;
    }
    return nullptr;
}

int LiveContextCount() {
    int n = 0;
    for (const ScriptContext* live = gLive; live != nullptr; live = live->nextLive)
        ++n;
    return n;
}

} // namespace Brevot
