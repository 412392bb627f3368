// The recognition engine of the Ostrel library: draws each trace into an image and reads it with
// Tesseract 5 and its English data. Tesseract starts at the first open recognizer and ends after
// the last; all its calls run on a thread of the engine's own, with an ordinary stack, while the
// caller waits.
#pragma once

#include "platform/ostrel/OstrelInterface.h"

#include <memory>

class CTesseractEngine final : public COstrelEngine {
public:
    CTesseractEngine();
    ~CTesseractEngine() override;

    // Accepts only kMirqualRecognizerName ("eng"). Starts Tesseract at the first open (traced
    // once when it cannot start, for example without its English data, which it looks for in its
    // own default directory or TESSDATA_PREFIX) and allocates the rec info's buffers through the
    // bridge's allocator. 0 on any failure.
    int InitRecognition(const char* name, rec_info_type* info) override;
    // Ends Tesseract after the last open recognizer.
    int CloseRecognition(rec_info_type* info) override;
    // Frees every buffer the rec info names, for a recognizer's and a context's alike.
    int UnPrepareRecInfo(rec_info_type* info) override;
    // Reads the trace as one word, or in boxed mode as one character: the best reading in
    // Windows-1252 (characters without a code there dropped) with a score of 0 to 100 from
    // Tesseract's confidence, and the time taken in milliseconds as the speed sample. 0 when a
    // reading was written; -1 when nothing was read.
    int RecSubTrace(rec_info_type* info) override;
    // The stroke-by-stroke entries refuse: this engine reads whole traces.
    std::int32_t StrokeValueB(std::int32_t, StrokeTable*) override { return 0; }
    std::int32_t StrokeValueA(std::int32_t, StrokeTable*) override { return 0; }
    std::int32_t FeedStroke(std::int32_t, std::int32_t*, EngineInputRecord*) override { return -1; }
    std::int32_t ReadTrace(std::int32_t, EngineInputRecord*, RecPoint*, StrokeTable*) override {
        return 0;
    }
    void PrepareBuffer(int, void*) override {}
    void ReleaseBuffer(int, void*) override {}

private:
    class Worker;
    bool Start();
    void Stop();

    std::unique_ptr<Worker> m_worker; // with Tesseract; null while no recognizer is open
    int m_openCount = 0;
};

// The engine installed when the library loads.
COstrelEngine& TesseractEngine();

// Windows-1252 text of UTF-8 text: characters without a code there, control characters and
// broken sequences are dropped.
std::string Utf8ToWindows1252(const std::string& text);
