/*
 * Turns the pending ink of a record into recognised symbols. RecognizeWord picks one of three
 * ways: boxed input split by grid cell, a whole trace handled once the last portion is there, or
 * incremental feeding stroke by stroke. Each fills the trace buffer, runs RecSubTrace between
 * preparing and releasing the engine's buffers, and writes the answers into the record's symbol
 * array. The boxed and whole-trace ways keep their progress in firstPending, the incremental one
 * in the script context. A small window of speed samples is shared by the whole program.
 */
#include "bridge/RecognizeWord.h"

#include "bridge/ScriptContext.h"
#include "bridge/TickCount.h"
#include "pen/portlib/BridgePortLib.h"

#include <algorithm>
#include <cstring>

namespace Brevot {

namespace P = BridgePortLib;

namespace {

constexpr int kMaxAnswerLength = 24; // characters written of one answer; it ends the writing
// Carried by the markers around and between alternatives; the letters carry their answer's own
// weight.
constexpr std::int16_t kAlternativeConfidence = 100;

std::int32_t gSpeedSamples[5];
int gSpeedCount = 0;

// The record's live context with its copy, or null.
ScriptContext* UsableContext(const RecRecord* record) {
    ScriptContext* context = LiveContextOf(record);
    return context != nullptr && context->recInfo != nullptr ? context : nullptr;
}

bool FirstPendingIsValid(const RecRecord& record) {
    // At least 1, because LoadTrace also reads the point before it. Equal to pointCount is valid
    // and means that nothing is pending.
    return record.firstPending >= 1 && record.firstPending <= record.pointCount;
}

// Copies the n + 1 points from the stroke end before the first pending point into the trace
// buffer, and tells the engine their number. Needs a valid first pending index and n + 1 below
// the trace capacity.
void LoadTrace(const RecRecord& record, rec_info_type& info, int n) {
    // With firstPending 1 and n = 3 this copies points 0 to 3, four in all; point 0 is the stroke
    // end that leads the trace.
    const RecPoint* from = record.points + (record.firstPending - 1);
    for (int i = 0; i <= n; ++i)
        info.traceBuffer[i] = from[i];
    info.ready = 1;
    info.tracePointCount = static_cast<std::int16_t>(n + 1);
    info.control->tracePointCount = static_cast<std::int16_t>(n + 1);
}

void PrepareBuffers(const RecControlBlock& control) {
    OstrelPrepareBuffer46(control.engineBuffer46);
    OstrelPrepareBuffer110(control.engineBuffer110);
    OstrelPrepareBuffer50(control.engineBuffer50);
}

void ReleaseBuffers(const RecControlBlock& control) {
    // The reverse of the order in PrepareBuffers.
    OstrelReleaseBuffer50(control.engineBuffer50);
    OstrelReleaseBuffer110(control.engineBuffer110);
    OstrelReleaseBuffer46(control.engineBuffer46);
}

// RecSubTrace between the buffers' preparation and release; true when answers are ready.
bool RunEngine(rec_info_type& info, TIMESTAT* timing) {
    PrepareBuffers(*info.control);
    BeginTiming(timing);
    // Zero from the engine means success. The timing covers this call alone, not the buffer work
    // around it.
    const bool answered = RecSubTrace(&info) == 0;
    EndTiming(timing);
    ReleaseBuffers(*info.control);
    return answered;
}

// Writes the answers after a successful RecSubTrace, else the unknown element; false when the
// writing fails.
bool WriteAnswers(RecRecord* record, bool answered, bool sampleSpeed, const rec_info_type& info) {
    if (!answered)
        return WriteUnknownSye(record) != 0;
    if (WriteWordsToSyes(record) == 0)
        return false;
    if (sampleSpeed)
        AddSpeedSample(info.control->speedSample);
    return true;
}

// Brings the stroke table up to date, feeds the engine the strokes it has not had, then reads back
// one trace and recognises it. One call makes at most one recognition step; kRecognizeMoreInk asks
// the caller to come again.
std::int16_t RecognizeIncremental(RecRecord* record, ScriptContext& context) {
    rec_info_type& info = *context.recInfo;
    if (AddNewPortionToInkInfo(record->points, record->pointCount, &context.strokes) == 0)
        return kRecognizeError;
    // The stroke index advances, and the end is marked fed, only once the engine has taken it:
    // after a refusal the same ink is offered again.
    while (context.nextStroke < context.strokes.strokeCount) {
        const std::int32_t stroke = context.nextStroke;
        const std::int32_t a = OstrelStrokeValueA(stroke, &context.strokes);
        const std::int32_t b = OstrelStrokeValueB(stroke, &context.strokes);
        if (a == 0 || b == 0)
            return kRecognizeError;
        // Feeding another stroke clears the end-of-ink mark, so the end is fed again after it.
        context.flags = 0;
        context.strokeValue = b;
        if (OstrelFeedStroke(a, &context.strokeValue, &context.input) != 0)
            return kRecognizeError;
        context.nextStroke = stroke + 1;
    }
    if (record->lastPortion != 0 && (context.flags & kEndOfInkFed) == 0) {
        context.strokeValue = 0;
        if (OstrelFeedStroke(0, &context.strokeValue, &context.input) != 0)
            return kRecognizeError;
        context.flags |= kEndOfInkFed;
    }
    // Unless early answers are wanted, nothing is read before the end of the ink has been fed.
    if (info.earlyAnswers == 0 && (context.flags & kEndOfInkFed) == 0)
        return kRecognizeNothingYet;
    const std::int32_t n = OstrelReadTrace(1, &context.input, info.traceBuffer, &context.strokes);
    if (n < 1) {
        // No trace to read means waiting while more ink may come; after the last portion it means
        // that the word is finished, with an empty step.
        if (record->lastPortion == 0)
            return kRecognizeNothingYet;
        record->stepLength = 0;
        return kRecognizeWordDone;
    }
    if (n > kTraceCapacity)
        return kRecognizeError;
    info.ready = 1;
    info.tracePointCount = static_cast<std::int16_t>(n);
    info.control->tracePointCount = static_cast<std::int16_t>(n);
    const bool answered = RunEngine(info, record->engineTiming);
    if (!WriteAnswers(record, answered, true, info))
        return kRecognizeError;
    ++info.stepCount;
    record->stepLength = static_cast<std::int16_t>(n);
    // The last portion alone does not finish the word: the steps made must also have reached the
    // engine's wordSteps. With wordSteps 3 and stepCount 2, the caller is sent round once more.
    const bool done = record->lastPortion != 0 && context.input.wordSteps == info.stepCount;
    return done ? kRecognizeWordDone : kRecognizeMoreInk;
}

bool PutSymbol(RecRecord* record, int& i, const tagSYE& symbol, int answer, int character) {
    // During writing syeCount is the capacity of the array, not the number of symbols in it.
    if (i >= record->syeCount) {
        P::DebugPrint("WriteWordsToSyes() error i/j/k:%d/%d/%d\n", i, answer, character);
        return false;
    }
    record->syes[i++] = symbol;
    return true;
}

bool BoxGridIsValid(const RecRecord& record) {
    // All three are divisors, in BoxSplit or in the baseline calculation, so zero must be kept
    // out.
    return record.boxWidth > 0 && record.boxHeight > 0 && record.boxesPerRow > 0;
}

} // namespace

std::int16_t RecognizeWord(RecRecord* record) {
    if (record == nullptr) {
        P::DebugPrint("RecognizeWord() error\n");
        return kRecognizeError;
    }
    BeginTiming(record->operationTiming);
    std::int16_t result = kRecognizeError;
    // The boxed flag is tested first and wins over the context's incremental setting.
    if ((record->inputFlags & kRecordBoxedInput) != 0) {
        result = RecognizeBoxedWord(record);
    } else if (ScriptContext* context = UsableContext(record)) {
        result = context->recInfo->incremental == 0 ? RecognizeWholeTrace(record)
                                                    : RecognizeIncremental(record, *context);
        // RecognizeIncremental leaves most of its failures unreported, so the debug line is
        // written here; RecognizeWholeTrace writes its own.
        if (result == kRecognizeError && context->recInfo->incremental != 0)
            P::DebugPrint("RecognizeWord() error\n");
    } else {
        P::DebugPrint("RecognizeWord() error\n");
    }
    EndTiming(record->operationTiming);
    return result;
}

// Recognises the strokes of one box per call and moves firstPending past them. The engine gets two
// guide lines derived from the box's row.
std::int16_t RecognizeBoxedWord(RecRecord* record) {
    ScriptContext* context = UsableContext(record);
    if (context == nullptr || !BoxGridIsValid(*record) || !FirstPendingIsValid(*record)) {
        P::DebugPrint("RecognizeBoxedWord() error\n");
        return kRecognizeError;
    }
    rec_info_type& info = *context->recInfo;
    const BoxPortion portion = BoxSplit(record);
    int n = portion.count;
    // A count of 0 means that no stroke in another box has closed this one yet. After the last
    // portion none will come, so all the pending points become the step.
    if (n == 0 && record->lastPortion != 0)
        n = record->pointCount - record->firstPending;
    record->stepLength = static_cast<std::int16_t>(n);
    if (n == 0)
        return record->lastPortion != 0 ? kRecognizeWordDone : kRecognizeNothingYet;
    // LoadTrace copies one point more than n, and the total has to stay below the capacity.
    if (n + 1 >= kTraceCapacity) {
        P::DebugPrint("RecognizeBoxedWord() error\n");
        return kRecognizeError;
    }
    record->lastBox = static_cast<std::int16_t>(portion.box);
    LoadTrace(*record, info, n);
    // The row is the box number divided by the boxes per row. With 10 per row, box 23 is in row 2;
    // height 120, gridY 50 and offset 90 give 240 + 50 + 90 = 380. The line below then lies 120 *
    // 5 / 12 = 50 higher, at 330.
    const std::int32_t baseline = (portion.box / record->boxesPerRow) * record->boxHeight +
                                  record->gridY + record->baselineOffset;
    info.baseline = static_cast<std::int16_t>(baseline);
    info.xHeightLine = static_cast<std::int16_t>(baseline - record->boxHeight * 5 / 12);
    const bool answered = RunEngine(info, nullptr);
    if (!answered)
        P::DebugPrint("BOXED RecSubTrace() returned ERROR\n");
    if (!WriteAnswers(record, answered, false, info)) {
        P::DebugPrint("RecognizeBoxedWord() error\n");
        return kRecognizeError;
    }
    ++info.stepCount;
    record->firstPending = static_cast<std::uint16_t>(record->firstPending + record->stepLength);
    return record->firstPending >= record->pointCount ? kRecognizeWordDone : kRecognizeMoreInk;
}

// Finds how many pending points belong to the first box, by placing each finished stroke in a cell
// and stopping at the first stroke in a different one. It also sets the record's wordBreak and, if
// still unset, firstBox.
BoxPortion BoxSplit(RecRecord* record) {
    if (record == nullptr || record->points == nullptr || !BoxGridIsValid(*record) ||
        !FirstPendingIsValid(*record)) {
        P::DebugPrint("BoxSplit() error\n");
        return {0, -1};
    }
    const RecRecord& r = *record;
    bool haveBox = false, changed = false, wordBreak = false, inStroke = false;
    std::int32_t portionBox = -1;
    int lastEnd = 0;
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = r.firstPending; i < r.pointCount && i < kTraceCapacity; ++i) {
        const RecPoint p = r.points[i];
        if (p.y != kStrokeEndY) {
            if (!inStroke) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                inStroke = true;
            }
            minX = std::min<std::int32_t>(minX, p.x);
            maxX = std::max<std::int32_t>(maxX, p.x);
            minY = std::min<std::int32_t>(minY, p.y);
            maxY = std::max<std::int32_t>(maxY, p.y);
            continue;
        }
        if (!inStroke)
            continue; // an end marker without points ends no stroke
        inStroke = false;
        // The middle of the stroke's bounding rectangle decides the cell. With gridX 50 and
        // boxWidth 100, a stroke from x 260 to 300 has its middle at 280, hence column 2; in row 1
        // of a grid with 10 per row that is box 12.
        const std::int32_t column = ((minX + maxX) / 2 - r.gridX) / r.boxWidth;
        const std::int32_t row = ((minY + maxY) / 2 - r.gridY) / r.boxHeight;
        const std::int32_t box = row * r.boxesPerRow + column;
        if (!haveBox) {
            haveBox = true;
            portionBox = box;
        } else if (box != portionBox) {
            changed = true;
            // Going on to the next box number continues the word unless boxMode is 1. Numbers run
            // on across rows, so with 10 per row a step from box 9 to box 10 is no break.
            wordBreak = r.boxMode == 1 || box != portionBox + 1;
            break;
        }
        // Not reached by the stroke that changed the box, so that stroke stays pending for the
        // next step.
        lastEnd = i;
    }
    // Set just while it is -1, so later steps keep the box where the word began.
    if (record->firstBox == -1 && haveBox)
        record->firstBox = static_cast<std::int16_t>(portionBox);
    record->wordBreak = wordBreak ? 1 : 0;
    if (!changed)
        return {0, portionBox};
    // Both ends count: firstPending 5 and lastEnd 20 give 16 points, and the next step starts at
    // 21.
    return {static_cast<std::int16_t>(lastEnd - r.firstPending + 1), portionBox};
}

std::int16_t RecognizeWholeTrace(RecRecord* record) {
    // Nothing is recognised in pieces here; until the last portion arrives the ink just waits.
    if (record == nullptr || record->lastPortion == 0)
        return record == nullptr ? kRecognizeError : kRecognizeNothingYet;
    ScriptContext* context = UsableContext(record);
    if (context == nullptr || !FirstPendingIsValid(*record)) {
        P::DebugPrint("RecognizeWholeTrace() error\n");
        return kRecognizeError;
    }
    rec_info_type& info = *context->recInfo;
    const int n = record->pointCount - record->firstPending;
    record->stepLength = static_cast<std::int16_t>(n);
    if (n == 0)
        return kRecognizeWordDone;
    if (n + 1 >= kTraceCapacity) {
        P::DebugPrint("RecognizeWholeTrace() error\n");
        return kRecognizeError;
    }
    LoadTrace(*record, info, n);
    const bool answered = RunEngine(info, nullptr);
    if (!WriteAnswers(record, answered, true, info)) {
        P::DebugPrint("RecognizeWholeTrace() error\n");
        return kRecognizeError;
    }
    ++info.stepCount;
    // n covers everything that was pending, so this lands on pointCount and the word is done.
    record->firstPending = static_cast<std::uint16_t>(record->firstPending + n);
    return record->firstPending >= record->pointCount ? kRecognizeWordDone : kRecognizeMoreInk;
}

// Adds the strokes finished since the last call to the table; points must be the full array from
// its beginning, not just the new part. Points after the last end marker are not recorded and are
// looked at again next time.
int AddNewPortionToInkInfo(const RecPoint* points, std::uint16_t pointCount, StrokeTable* table) {
    int start = 1;
    if (table->strokeCount > 0) {
        const StrokeEntry& last = table->strokes[table->strokeCount - 1];
        // A count includes the stroke's end marker, so a stroke with first 1 and count 10 is
        // followed by one starting at 11. The very first starts at 1, since point 0 comes before
        // the strokes.
        start = last.first + last.count;
    }
    int strokeStart = start;
    for (int i = start; i < pointCount; ++i) {
        if (points[i].y >= 0)
            continue;
        // The entries hold 16-bit indices. Strokes added before a refusal stay in the table, and
        // the next call goes on after them.
        if (table->strokeCount == kStrokeCapacity || i > INT16_MAX) {
            P::DebugPrint("AddNewPortionToInkInfo() error\n");
            return 0;
        }
        table->strokes[table->strokeCount++] = StrokeEntry{
            static_cast<std::int16_t>(strokeStart), static_cast<std::int16_t>(i - strokeStart + 1)};
        strokeStart = i + 1;
    }
    table->points = points;
    return 1;
}

// Writes the answers as one symbol list. Two answers "on" and "in" become begin-or, o, n, or, i,
// n, end-or, null: eight symbols. A single answer has no markers, just its letters and the null.
int WriteWordsToSyes(RecRecord* record) {
    const ScriptContext* context = UsableContext(record);
    if (context == nullptr || record->syes == nullptr || context->recInfo->answers == nullptr ||
        record->syeCount <= 0) {
        P::DebugPrint("WriteWordsToSyes() error\n");
        return 0;
    }
    const RecAnswer* answers = context->recInfo->answers;
    int count = 0;
    // The first empty text ends the answers, even if later entries are filled.
    while (count < kAnswerCount && answers[count].text[0] != '\0')
        ++count;
    if (count == 0)
        return WriteUnknownSye(record);

    const bool alternatives = count >= 2;
    int i = 0;
    if (alternatives && !PutSymbol(record, i, {SYV_BEGINOR, 0, kAlternativeConfidence, 0}, 0, 0))
        return 0;
    for (int j = 0; j < count; ++j) {
        const RecAnswer& answer = answers[j];
        // Bounded, because a text may fill its array without a terminator.
        const int length = static_cast<int>(::strnlen(answer.text, kAnswerTextSize));
        bool lastWritten = false;
        for (int k = 0; k < length && !lastWritten; ++k) {
            const auto byte = static_cast<unsigned char>(answer.text[k]);
            if (!PutSymbol(record, i, {SYV_ANSI_BASE + byte, 0, answer.weight, 0}, j, k))
                return 0;
            lastWritten = k + 1 == kMaxAnswerLength;
        }
        // An answer that reaches the length limit is the last one written; the closing marker and
        // the null still follow.
        if (lastWritten)
            break;
        if (alternatives && j + 1 < count &&
            !PutSymbol(record, i, {SYV_OR, 0, kAlternativeConfidence, 0}, j, length))
            return 0;
    }
    if (alternatives && !PutSymbol(record, i, {SYV_ENDOR, 0, kAlternativeConfidence, -1}, count, 0))
        return 0;
    if (!PutSymbol(record, i, {SYV_NULL, 0, 0, 0}, count, 0))
        return 0;
    // From capacity to the number written, the null included. The caller has to set the capacity
    // again before the next step.
    record->syeCount = static_cast<std::int16_t>(i);
    record->answersField = 0;
    return 1;
}

int WriteUnknownSye(RecRecord* record) {
    // Both symbols must fit; with less room nothing is written and the step fails.
    if (record == nullptr || record->syes == nullptr || record->syeCount < 2)
        return 0;
    record->syes[0] = tagSYE{SYV_UNKNOWN, 0, 0, -1};
    record->syes[1] = tagSYE{SYV_NULL, 0, 0, 0};
    record->syeCount = 2;
    record->answersField = 0;
    return 1;
}

void AddSpeedSample(std::int32_t sample) {
    if (sample <= 0)
        return;
    if (gSpeedCount == 5) {
        // The oldest sample drops out, so the window holds the latest five.
        for (int i = 1; i < 5; ++i)
            gSpeedSamples[i - 1] = gSpeedSamples[i];
        --gSpeedCount;
    }
    gSpeedSamples[gSpeedCount++] = sample;
}

std::int32_t GetMeanSpeed() {
    // With fewer than three samples a fixed 80 is answered. Samples 90, 100 and 120 give 310 / 3 =
    // 103; the sum is 64 bits wide so that large samples cannot overflow it.
    if (gSpeedCount < 3)
        return 80;
    std::int64_t sum = 0;
    for (int i = 0; i < gSpeedCount; ++i)
        sum += gSpeedSamples[i];
    return static_cast<std::int32_t>(sum / gSpeedCount);
}

void ClearSpeedSamples() {
    // The old values may stay: nothing beyond the count is read.
    gSpeedCount = 0;
}

} // namespace Brevot
