// The engine library: forwards every call to the installed engine, the Tesseract engine unless
// another is installed.
#include "platform/ostrel/OstrelInterface.h"
#include "platform/ostrel/TesseractEngine.h"

namespace {

// The call builds the engine's function-local static on first use, so this initializer needs no
// particular order among source files. No thread starts here; that waits for the first
// InitRecognition.
COstrelEngine* gEngine = &TesseractEngine(); // until a test installs another
// Both stay null until OstrelSetAllocator runs; until then OstrelAllocateBuffer answers null and
// an engine's InitRecognition fails for lack of buffers.
OstrelAllocate gAllocate = nullptr;
OstrelFree gFree = nullptr;

} // namespace

// The library does not own the engine: whoever installs one keeps it alive while it is installed
// and can pass the returned pointer back in to restore the earlier one.
COstrelEngine* InstallOstrelEngine(COstrelEngine* engine) {
    COstrelEngine* previous = gEngine;
    gEngine = engine;
    return previous;
}

void* OstrelAllocateBuffer(std::uint32_t size) {
    return gAllocate != nullptr ? gAllocate(size) : nullptr;
}

void OstrelFreeBuffer(void* address) {
    if (address != nullptr && gFree != nullptr)
        gFree(address);
}

// Works on the addresses of the fields so that it can null them too; a second call then frees
// nothing. The control block goes without its own engineBuffer pointers being followed.
void OstrelFreeRecInfoBuffers(rec_info_type* info) {
    for (void** buffer :
         {reinterpret_cast<void**>(&info->traceBuffer), reinterpret_cast<void**>(&info->control),
          &info->workBuffer1, reinterpret_cast<void**>(&info->answers), &info->workBuffer3,
          &info->workBuffer4, &info->workBuffer5}) {
        OstrelFreeBuffer(*buffer);
        *buffer = nullptr;
    }
}

void OstrelSetAllocator(OstrelAllocate allocate, OstrelFree release) {
    gAllocate = allocate;
    gFree = release;
}

int InitRecognition(const char* name, rec_info_type* info) {
    return gEngine != nullptr ? gEngine->InitRecognition(name, info) : 0;
}

int CloseRecognition(rec_info_type* info) {
    return gEngine != nullptr ? gEngine->CloseRecognition(info) : 0;
}

int UnPrepareRecInfo(rec_info_type* info) {
    return gEngine != nullptr ? gEngine->UnPrepareRecInfo(info) : 0;
}

// Without an engine the answer is -1, because 0 means success here, unlike in the three calls
// above.
int RecSubTrace(rec_info_type* info) {
    return gEngine != nullptr ? gEngine->RecSubTrace(info) : -1;
}

std::int32_t OstrelStrokeValueB(std::int32_t stroke, StrokeTable* table) {
    return gEngine != nullptr ? gEngine->StrokeValueB(stroke, table) : 0;
}

std::int32_t OstrelStrokeValueA(std::int32_t stroke, StrokeTable* table) {
    return gEngine != nullptr ? gEngine->StrokeValueA(stroke, table) : 0;
}

std::int32_t OstrelFeedStroke(std::int32_t a, std::int32_t* b, EngineInputRecord* input) {
    return gEngine != nullptr ? gEngine->FeedStroke(a, b, input) : -1;
}

std::int32_t OstrelReadTrace(std::int32_t one, EngineInputRecord* input, RecPoint* trace,
                             StrokeTable* table) {
    return gEngine != nullptr ? gEngine->ReadTrace(one, input, trace, table) : 0;
}

// Defines a Prepare and Release pair by pasting the control offset into both names; `which` is the
// number the engine gets instead, so offset 110 arrives as 2.
#define OSTREL_BUFFER_ENTRIES(offset, which)                                                       \
    void OstrelPrepareBuffer##offset(void* buffer) {                                               \
        if (gEngine != nullptr)                                                                    \
            gEngine->PrepareBuffer(which, buffer);                                                 \
    }                                                                                              \
    void OstrelReleaseBuffer##offset(void* buffer) {                                               \
        if (gEngine != nullptr)                                                                    \
            gEngine->ReleaseBuffer(which, buffer);                                                 \
    }
OSTREL_BUFFER_ENTRIES(46, 1)
OSTREL_BUFFER_ENTRIES(110, 2)
OSTREL_BUFFER_ENTRIES(50, 3)
#undef OSTREL_BUFFER_ENTRIES
