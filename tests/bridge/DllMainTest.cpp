// The library entry and the thunk procedure.
#include "BridgeFixture.h"
#include "bridge/PrivateStack.h"
#include "bridge/TickCount.h"
#include "bridge/Ut32Dispatch.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

namespace P = BridgePortLib;
using Brevot::DllMain;

// Drives the library entry through attach and detach, then the dispatch procedure through the
// driver, and last the tick totals. DllMainTest starts with nothing attached, so its tests attach
// and detach themselves; Ut32DispatchTest gets one attach from the shared SetUp and works on a
// private stack. Results are read from the attach count, the driver's registration and callback,
// the block counts and the exact text in the debug sink. TearDown detaches at most once, so a test
// may leave one attach behind but not two.
class DllMainTest : public BridgeTest {
protected:
    // SetUp reads the flag, so it has to be cleared in the constructor, which runs earlier.
    DllMainTest() { attach = false; }
};

TEST_F(DllMainTest, TwoAttachesRegisterOnceAndOnlyTheLastDetachUnregisters) {
    ASSERT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_ATTACH), 1);
    const void* stack = Brevot::PrivateStackBase();
    ASSERT_NE(stack, nullptr);
    EXPECT_TRUE(UTIsRegistered(Module()));
    EXPECT_EQ(CMirqualDriver::Callback(), &Brevot::Ut32Dispatch);
    EXPECT_EQ(Brevot::Thunk16Proc(), CMirqualDriver::ModuleProc());

    // With the recorded callback wiped, a second registration would show up as a non-null
    // callback.
    CMirqualDriver::ForgetCallback();
    EXPECT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_ATTACH), 1);
    EXPECT_EQ(CMirqualDriver::Callback(), nullptr); // not registered again
    EXPECT_EQ(Brevot::PrivateStackBase(), stack);
    EXPECT_EQ(P::GuardedBlocks().count, 1);
    // A thread attach answers 1 but is not counted: the two process detaches below are enough to
    // unregister the module.
    EXPECT_EQ(DllMain(Module(), Brevot::DLL_THREAD_ATTACH), 1);

    EXPECT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_DETACH), 1);
    EXPECT_TRUE(UTIsRegistered(Module()));
    EXPECT_EQ(Brevot::PrivateStackBase(), stack);
    EXPECT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_DETACH), 1);
    EXPECT_FALSE(UTIsRegistered(Module()));
    EXPECT_EQ(Brevot::PrivateStackBase(), nullptr);
    EXPECT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_DETACH), 1); // nothing attached
}

// Hides only the register entry and passes other names to dlsym, so the attach fails at that one
// symbol.
void* MissingRegistration(const char* name) {
    return std::strcmp(name, kUTRegisterName) == 0 ? nullptr : dlsym(RTLD_DEFAULT, name);
}

// Each case breaks one step of the attach, and whatever the earlier steps did must have been
// undone by the time it answers 0.
TEST_F(DllMainTest, RefusedAttachLeavesNothingAllocatedOrRegistered) {
    struct Case {
        const char* name;
        void* module;
        bool missingRegistration;
        bool refusingInit;
        bool failingStack;
    };
    for (const Case& c : {Case{"null module", nullptr, false, false, false},
                          Case{"missing UTRegister", Module(), true, false, false},
                          Case{"refusing init entry", Module(), false, true, false},
                          Case{"no memory for the stack", Module(), false, false, true}}) {
        SCOPED_TRACE(c.name);
        Brevot::ThunkSymbolLookup previous = nullptr;
        if (c.missingRegistration)
            previous = Brevot::SetThunkSymbolLookup(&MissingRegistration);
        CMirqualDriver::RefuseInit(c.refusingInit);
        P::MemAllocHook hook;
        if (c.failingStack)
            hook.failAllocation = 1;
        P::SetMemAllocHook(&hook);

        EXPECT_EQ(DllMain(c.module, Brevot::DLL_PROCESS_ATTACH), 0);
        // A detach after the refused attach answers 1 as if nothing were wrong; only the null
        // module gets 0.
        EXPECT_EQ(DllMain(c.module, Brevot::DLL_PROCESS_DETACH), c.module ? 1 : 0);

        // The hook is local to this pass, so it is taken out before it goes out of scope. The
        // lookup and the refusal are reset too, or they would leak into the next case.
        P::SetMemAllocHook(nullptr);
        CMirqualDriver::RefuseInit(false);
        if (c.missingRegistration)
            Brevot::SetThunkSymbolLookup(previous);
        EXPECT_EQ(hook.liveBlocks, 0);
        EXPECT_EQ(Brevot::AttachCount(), 0);
        EXPECT_EQ(Brevot::PrivateStackBase(), nullptr);
        EXPECT_FALSE(UTIsRegistered(Module()));
        EXPECT_EQ(CMirqualDriver::Callback(), nullptr);
    }
}

void* MissingUnregistration(const char* name) {
    return std::strcmp(name, kUTUnRegisterName) == 0 ? nullptr : dlsym(RTLD_DEFAULT, name);
}

// Without the unregister entry the detach still answers 1 and frees the stack, but the module
// stays registered.
TEST_F(DllMainTest, MissingUnregistrationStillFreesTheStack) {
    ASSERT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_ATTACH), 1);
    const Brevot::ThunkSymbolLookup previous = Brevot::SetThunkSymbolLookup(&MissingUnregistration);
    EXPECT_EQ(DllMain(Module(), Brevot::DLL_PROCESS_DETACH), 1);
    Brevot::SetThunkSymbolLookup(previous);
    EXPECT_EQ(Brevot::PrivateStackBase(), nullptr);
    EXPECT_TRUE(UTIsRegistered(Module())); // nothing could unregister it
    // The detach left the registration in place, so the test removes it itself.
    UTUnRegister(Module());
}

using Ut32DispatchTest = BridgeTest;

TEST_F(Ut32DispatchTest, UnusedOperationsAnswerZeroAndTouchNothing) {
    CMirqualWord word("reco");
    word.AddStroke({{1, 2}, {3, 4}});
    // A byte copy of the whole record, so that a write to any field shows in the memcmp below.
    std::vector<unsigned char> before(sizeof(RecRecord));
    std::memcpy(before.data(), &word.Record(), sizeof(RecRecord));
    // The last two values have the top bit set and would be negative if the operation were taken
    // as signed.
    for (std::uint32_t operation : {0u, 1u, 7u, 9u, 10u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(operation);
        EXPECT_EQ(CMirqualDriver::Call(operation, &word.Record()), 0);
        EXPECT_EQ(std::memcmp(before.data(), &word.Record(), sizeof(RecRecord)), 0);
    }
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(sink.Text(), "");
}

// A null record and a record without a context take the same way out: answer 0, one message each,
// and no timing counted.
TEST_F(Ut32DispatchTest, ReleaseWithoutALiveContextSendsNullBuffers) {
    CMirqualWord word("reco");
    EXPECT_EQ(CMirqualDriver::Call(REC32_RELEASE_CONTEXT, nullptr), 0);
    EXPECT_EQ(CMirqualDriver::ReleaseContext(word), 0);
    EXPECT_EQ(sink.Text(), "REC32_RELEASE_CONTEXT: null buffers\n"
                           "REC32_RELEASE_CONTEXT: null buffers\n");
    EXPECT_EQ(word.Timing(0).count, 0u);
}

// After the first release the record still holds the old pointer, so a non-null field does not
// prove a live context. The second release must notice this, and the engine's clean-up must run
// once only.
TEST_F(Ut32DispatchTest, SecondReleaseAndRecognitionAfterItAreRefused) {
    CMirqualWord word("reco");
    OpenWithContext(word);
    void* context = word.Record().context;
    EXPECT_EQ(CMirqualDriver::ReleaseContext(word), 0);
    EXPECT_EQ(word.Record().context, context); // the field stays; Mirqual clears it
    EXPECT_EQ(word.Timing(0).count, 2u);       // creation and release
    sink.Clear();
    EXPECT_EQ(CMirqualDriver::ReleaseContext(word), 0);
    EXPECT_EQ(sink.Text(), "REC32_RELEASE_CONTEXT: null buffers\n");
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), -3);
    EXPECT_EQ(engine.CountCalls("UnPrepareRecInfo"), 1);
    // Cleared and closed by hand, because ReleaseAndClose would release the context once more.
    word.Record().context = nullptr;
    CMirqualDriver::Close("reco");
}

// The pointer is live but belongs to the first word's record, so being live is not enough. The
// refused release also answers 0; only the live count shows that the context survived.
TEST_F(Ut32DispatchTest, ContextOfAnotherRecordIsRefused) {
    CMirqualWord word("reco");
    OpenWithContext(word);
    CMirqualWord other("reco");
    other.Record().context = word.Record().context;
    other.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(other), -3);
    EXPECT_EQ(CMirqualDriver::ReleaseContext(other), 0);
    EXPECT_EQ(Brevot::LiveContextCount(), 1);
    ReleaseAndClose(word);
}

// Runs inside RecSubTrace on the stack that recognition uses.
struct Reentry {
    CMirqualWord* word = nullptr;
    std::int32_t answer = 0;
};

void RecognizeAgain(void* context) {
    auto* reentry = static_cast<Reentry*>(context);
    reentry->answer = CMirqualDriver::Recognize(*reentry->word);
}

TEST_F(Ut32DispatchTest, RecognitionRunsOnThePrivateStackAndCannotBeEnteredAgain) {
    CMirqualWord word("reco");
    OpenWithContext(word);
    word.AddStroke({{10, 10}, {20, 20}});
    word.SetLastPortion();
    engine.script.answers = {{"ab", 40}};
    // Starts at 1, so the -3 checked later can only come from the nested call.
    Reentry reentry{&word, 1};
    engine.onRecSubTrace = &RecognizeAgain;
    engine.onRecSubTraceContext = &reentry;

    // Known values on the caller's own stack; they must come through the switch to the private
    // stack and back unchanged.
    volatile std::uint64_t guard[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::size_t callsBefore = engine.calls.size();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    for (std::uint64_t i = 0; i < 8; ++i)
        EXPECT_EQ(guard[i], i + 1);
    EXPECT_EQ(reentry.answer, -3);
    EXPECT_NE(sink.Text().find("REC32_RECOGNIZE_WORD: private stack in use\n"), std::string::npos);

    const auto base = reinterpret_cast<std::uintptr_t>(Brevot::PrivateStackBase());
    // Makes sure that at least one engine call was recorded, or the loop below would pass without
    // checking anything.
    ASSERT_GT(engine.locals.size(), callsBefore);
    // calls and locals share an index. Each recorded address must lie in the half-open range from
    // base to base + kPrivateStackSize.
    for (std::size_t i = callsBefore; i < engine.locals.size(); ++i) {
        SCOPED_TRACE(engine.calls[i]);
        EXPECT_GE(engine.locals[i], base);
        EXPECT_LT(engine.locals[i], base + Brevot::kPrivateStackSize);
    }
    engine.onRecSubTrace = nullptr;
    ReleaseAndClose(word);
}

// No attach has run, so there is neither a stack nor a registered callback, and the test calls
// Ut32Dispatch directly. The message differs from the one for a stack in use.
TEST_F(DllMainTest, RecognitionWithoutAStackAnswersError) {
    CMirqualWord word("reco");
    EXPECT_EQ(static_cast<std::int32_t>(Brevot::Ut32Dispatch(&word.Record(), REC32_RECOGNIZE_WORD)),
              -3);
    EXPECT_EQ(sink.Text(), "REC32_RECOGNIZE_WORD: no private stack\n");
}

std::uint32_t gTicks = 0;
std::uint32_t ScriptedTicks() {
    return gTicks;
}

// The first span is 130 - 100 = 30. The second starts 16 ticks before the wrap and ends 16 after
// it, and unsigned subtraction gives 0x20, so the total is 62. A null record is accepted by both
// calls.
TEST(TimingTest, TotalsAddEndMinusStartAcrossTheWrap) {
    const Brevot::TickSource previous = Brevot::SetTickSource(&ScriptedTicks);
    TIMESTAT timing{};
    gTicks = 100;
    Brevot::BeginTiming(&timing);
    EXPECT_EQ(timing.startTick, 100u);
    EXPECT_EQ(timing.endTick, 0u);
    gTicks = 130;
    Brevot::EndTiming(&timing);
    gTicks = 0xFFFFFFF0u;
    Brevot::BeginTiming(&timing);
    gTicks = 0x10u;
    Brevot::EndTiming(&timing);
    EXPECT_EQ(timing.endTick, 0x10u);
    EXPECT_EQ(timing.totalTicks, 30u + 0x20u);
    EXPECT_EQ(timing.count, 2u);
    Brevot::BeginTiming(nullptr);
    Brevot::EndTiming(nullptr);
    Brevot::SetTickSource(previous);
}

} // namespace
