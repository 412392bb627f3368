/*
 * Plays the recognition engine from a script, so that the code calling the library can be tested
 * without real recognition. An instance installs itself on construction and puts the previous
 * engine back on destruction; in between, the library's forwarded calls land here. Each call is
 * first logged through Record, which also tells whether the script wants it to fail, and then
 * answers from the script. The rec info's buffers come from the allocator handed to the library,
 * so that must be set before InitRecognition can succeed.
 */
#include "platform/ostrel/ScriptedOstrelEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Null when no allocator is set. The size is in bytes, so arrays pass the count times the element
// size.
template <typename T>
T* Allocate(std::uint32_t size = sizeof(T)) {
    return static_cast<T*>(OstrelAllocateBuffer(size));
}

// With a null buffer getcwd allocates the string itself, hence the free. A failure gives an empty
// string, and free accepts null.
std::string CurrentDirectory() {
    char* path = ::getcwd(nullptr, 0);
    std::string text = path != nullptr ? path : "";
    std::free(path);
    return text;
}

} // namespace

CScriptedOstrelEngine::CScriptedOstrelEngine() : m_previous(InstallOstrelEngine(this)) {}

// With several instances, destroy them in reverse order of construction; otherwise a pointer to a
// destroyed engine could be installed again.
CScriptedOstrelEngine::~CScriptedOstrelEngine() {
    InstallOstrelEngine(m_previous);
}

// Matches by prefix: "Prepare" counts the calls for all three buffers, "Prepare1" those for one,
// and an empty name counts everything.
int CScriptedOstrelEngine::CountCalls(const std::string& name) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.compare(0, name.size(), name) == 0;
    }));
}

// Answers true when the call should succeed. The name looked up in `failing` is the text before
// the parenthesis, so "FeedStroke(0,5)" is found as "FeedStroke". Failing calls are logged as
// well.
bool CScriptedOstrelEngine::Record(const std::string& call, const void* local) {
    calls.push_back(call);
    locals.push_back(reinterpret_cast<std::uintptr_t>(local));
    return script.failing.count(call.substr(0, call.find('('))) == 0;
}

int CScriptedOstrelEngine::InitRecognition(const char* name, rec_info_type* info) {
    int local = 0;
    initDirectory = CurrentDirectory();
    const bool succeeds = Record("InitRecognition(" + std::string(name) + ")", &local);
    // Allocation goes ahead even when the script fails the call, so the caller still has buffers
    // to release through UnPrepareRecInfo.
    info->control = Allocate<RecControlBlock>();
    info->traceBuffer = Allocate<RecPoint>(kTraceCapacity * sizeof(RecPoint));
    info->answers = Allocate<RecAnswer>(kAnswerCount * sizeof(RecAnswer));
    if (info->control == nullptr || info->traceBuffer == nullptr || info->answers == nullptr)
        return 0;
    info->control->inputFlags = script.inputFlags;
    info->control->outputFlags = script.outputFlags;
    info->earlyAnswers = script.earlyAnswers;
    info->incremental = script.incremental;
    return succeeds ? 1 : 0;
}

int CScriptedOstrelEngine::CloseRecognition(rec_info_type*) {
    int local = 0;
    return Record("CloseRecognition()", &local) ? 1 : 0;
}

int CScriptedOstrelEngine::UnPrepareRecInfo(rec_info_type* info) {
    int local = 0;
    // The result is ignored: the buffers are freed even if the script lists this call as failing.
    Record("UnPrepareRecInfo()", &local);
    OstrelFreeRecInfoBuffers(info);
    return 1;
}

int CScriptedOstrelEngine::RecSubTrace(rec_info_type* info) {
    int local = 0;
    const bool succeeds =
        Record("RecSubTrace(" + std::to_string(info->tracePointCount) + ")", &local);
    // Runs before the failure check, so a failing call reaches the callback too.
    if (onRecSubTrace != nullptr)
        onRecSubTrace(onRecSubTraceContext);
    if (!succeeds)
        return -1;
    // Zeroing leaves an empty text after the last scripted answer, which ends the list, and a NUL
    // after a text cut to 71 bytes.
    std::memset(info->answers, 0, kAnswerCount * sizeof(RecAnswer));
    const std::size_t n = std::min<std::size_t>(script.answers.size(), kAnswerCount);
    for (std::size_t i = 0; i < n; ++i) {
        std::strncpy(info->answers[i].text, script.answers[i].text.c_str(), kAnswerTextSize - 1);
        info->answers[i].weight = script.answers[i].weight;
    }
    info->control->speedSample = script.speed;
    return 0;
}

std::int32_t CScriptedOstrelEngine::StrokeValueB(std::int32_t stroke, StrokeTable*) {
    int local = 0;
    return Record("StrokeValueB(" + std::to_string(stroke) + ")", &local) ? script.valueB : 0;
}

std::int32_t CScriptedOstrelEngine::StrokeValueA(std::int32_t stroke, StrokeTable*) {
    int local = 0;
    return Record("StrokeValueA(" + std::to_string(stroke) + ")", &local) ? script.valueA : 0;
}

std::int32_t CScriptedOstrelEngine::FeedStroke(std::int32_t a, std::int32_t* b,
                                               EngineInputRecord*) {
    int local = 0;
    const bool succeeds =
        Record("FeedStroke(" + std::to_string(a) + "," + std::to_string(*b) + ")", &local);
    // With refuseFeeds at 2, two feeds answer -1 and the third 0. A feed failed by name uses up
    // one refusal as well.
    if (!succeeds || script.refuseFeeds > 0) {
        if (script.refuseFeeds > 0)
            --script.refuseFeeds;
        return -1;
    }
    return 0;
}

std::int32_t CScriptedOstrelEngine::ReadTrace(std::int32_t one, EngineInputRecord* input,
                                              RecPoint* trace, StrokeTable* table) {
    int local = 0;
    if (!Record("ReadTrace(" + std::to_string(one) + ")", &local))
        return 0;
    // A negative count means the whole table: strokes of 3 and 4 entries give 7 points, end
    // markers included. Copying starts at the first point on every call, not where the last call
    // ended.
    int n = script.tracePoints;
    if (n < 0) {
        n = 0;
        for (int i = 0; i < table->strokeCount; ++i)
            n += table->strokes[i].count;
    }
    n = std::min(n, kTraceCapacity);
    for (int i = 0; i < n; ++i)
        trace[i] = table->points[i];
    input->wordSteps = script.wordSteps;
    return n;
}

void CScriptedOstrelEngine::PrepareBuffer(int which, void*) {
    int local = 0;
    Record("Prepare" + std::to_string(which) + "()", &local);
}

void CScriptedOstrelEngine::ReleaseBuffer(int which, void*) {
    int local = 0;
    Record("Release" + std::to_string(which) + "()", &local);
}
