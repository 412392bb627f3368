// A scripted engine for tests: fills rec infos with scripted flags, answers stroke values,
// accepts or refuses strokes, writes traces and scripted answers, fails any call on demand, and
// records every call.
#pragma once

#include "platform/ostrel/OstrelInterface.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CScriptedOstrelEngine final : public COstrelEngine {
public:
    struct Answer {
        std::string text;
        std::int16_t weight = 50;
    };
    struct Script {
        std::int16_t inputFlags = 0;
        std::int16_t outputFlags = 0;
        std::uint8_t earlyAnswers = 0; // rec info byte 1340
        std::uint8_t incremental = 0;  // rec info byte 1341
        std::int32_t valueA = 11;      // entry 2
        std::int32_t valueB = 22;      // entry 1
        int refuseFeeds = 0;           // the next this many feeds answer non-zero
        int tracePoints = -1;          // entry 5: points written; -1: every point of the table
        std::uint8_t wordSteps = 1;    // written into the input record by entry 5
        std::vector<Answer> answers;   // written by RecSubTrace
        std::int16_t speed = 0;        // control offset 223, written by RecSubTrace
        std::set<std::string> failing; // calls, by name, that answer failure
    };

    CScriptedOstrelEngine();           // installs itself
    ~CScriptedOstrelEngine() override; // removes itself

    Script script;
    // Every call as "Name(arguments)", in order.
    std::vector<std::string> calls;
    // The address of a local of each call, in order.
    std::vector<std::uintptr_t> locals;
    // The directory current during the last InitRecognition.
    std::string initDirectory;
    // Called inside RecSubTrace, on the stack it runs on; may be empty.
    void (*onRecSubTrace)(void* context) = nullptr;
    void* onRecSubTraceContext = nullptr;

    // Calls whose names start with `name`.
    int CountCalls(const std::string& name) const;

    int InitRecognition(const char* name, rec_info_type* info) override;
    int CloseRecognition(rec_info_type* info) override;
    int UnPrepareRecInfo(rec_info_type* info) override;
    int RecSubTrace(rec_info_type* info) override;
    std::int32_t StrokeValueB(std::int32_t stroke, StrokeTable* table) override;
    std::int32_t StrokeValueA(std::int32_t stroke, StrokeTable* table) override;
    std::int32_t FeedStroke(std::int32_t a, std::int32_t* b, EngineInputRecord* input) override;
    std::int32_t ReadTrace(std::int32_t one, EngineInputRecord* input, RecPoint* trace,
                           StrokeTable* table) override;
    void PrepareBuffer(int which, void* buffer) override;
    void ReleaseBuffer(int which, void* buffer) override;

private:
    bool Record(const std::string& call, const void* local);

    COstrelEngine* m_previous;
};
