/*
 * Runs RecognizeWord on a separately allocated stack by switching user contexts.
 * RecognizeOnPrivateStack builds the worker context, passes the record through a global and
 * switches; RunWorker leaves its result in another global and switches back. There is one stack
 * and one pair of contexts, so a second run must not start before the first has ended, which
 * gRunning checks.
 */
#include "bridge/PrivateStack.h"

#include "bridge/RecognizeWord.h"
#include "pen/portlib/BridgePortLib.h"

#include <ucontext.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define BREVOT_ANNOUNCE_FIBERS 1
#else
#define BREVOT_ANNOUNCE_FIBERS 0
#endif

namespace Brevot {

namespace P = BridgePortLib;

namespace {

void* gStack = nullptr;
bool gRunning = false;
RecRecord* gRecord = nullptr;
std::int16_t gResult = 0; // the result of the last operation 6
ucontext_t gCaller;
ucontext_t gWorker;

#if BREVOT_ANNOUNCE_FIBERS
// AddressSanitizer must be told of each switch, or it takes the new stack for a wild one.
void* gCallerFakeStack = nullptr;
const void* gCallerBottom = nullptr;
std::size_t gCallerSize = 0;
#endif

void RunWorker() {
#if BREVOT_ANNOUNCE_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &gCallerBottom, &gCallerSize);
#endif
    gResult = RecognizeWord(gRecord);
#if BREVOT_ANNOUNCE_FIBERS
    // The null first argument tells AddressSanitizer that this fiber is ending and its fake stack
    // can go.
    __sanitizer_start_switch_fiber(nullptr, gCallerBottom, gCallerSize);
#endif
    // The worker is not resumed after this; the next run builds its context anew.
    swapcontext(&gWorker, &gCaller);
}

} // namespace

bool AllocatePrivateStack() {
    if (gStack == nullptr)
        gStack = P::MemAllocLock(kPrivateStackSize);
    return gStack != nullptr;
}

void FreePrivateStack() {
    P::MemFreeLock(gStack);
    gStack = nullptr;
}

const void* PrivateStackBase() {
    return gStack;
}

std::int16_t RecognizeOnPrivateStack(RecRecord* record) {
    if (gStack == nullptr) {
        P::DebugPrint("REC32_RECOGNIZE_WORD: no private stack\n");
        return kRecognizeError;
    }
    if (gRunning) {
        P::DebugPrint("REC32_RECOGNIZE_WORD: private stack in use\n");
        return kRecognizeError;
    }
    // makecontext needs a context already filled in by getcontext; the stack and the link must be
    // set between the two calls.
    if (getcontext(&gWorker) != 0)
        return kRecognizeError;
    gWorker.uc_stack.ss_sp = gStack;
    gWorker.uc_stack.ss_size = kPrivateStackSize;
    gWorker.uc_link = &gCaller;
    makecontext(&gWorker, &RunWorker, 0);
    gRecord = record;
    gRunning = true;
#if BREVOT_ANNOUNCE_FIBERS
    __sanitizer_start_switch_fiber(&gCallerFakeStack, gStack, kPrivateStackSize);
#endif
    swapcontext(&gCaller, &gWorker);
#if BREVOT_ANNOUNCE_FIBERS
    __sanitizer_finish_switch_fiber(gCallerFakeStack, nullptr, nullptr);
#endif
    gRunning = false;
    gRecord = nullptr;
    return gResult;
}

} // namespace Brevot
