// The recognizer table and script contexts: operations 2, 3, 4, 5 and 8.
#include "BridgeFixture.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace P = BridgePortLib;

using OpenRecognizerTest = BridgeTest;
using CloseRecognizerTest = BridgeTest;
using GetRecognizerCapsTest = BridgeTest;
using CreateScriptContextTest = BridgeTest;
using ReleaseScriptContextTest = BridgeTest;

// The name is folded to lower case before the lookup, so the second Open raises useCount to 2 on
// the same entry and the engine is initialised once. The two Close calls take the count from 2 to
// 0, and the engine is closed with the last of them. A third Close finds no entry and returns 0.
TEST_F(OpenRecognizerTest, NamesDifferingInCaseShareOneEntry) {
    EXPECT_EQ(CMirqualDriver::Open("Reco"), 1);
    EXPECT_EQ(CMirqualDriver::Open("rECO"), 1);
    ASSERT_EQ(Brevot::RecognizerCount(), 1);
    EXPECT_STREQ(Brevot::RecognizerAt(0).name, "reco");
    EXPECT_EQ(Brevot::RecognizerAt(0).useCount, 2);
    EXPECT_EQ(engine.CountCalls("InitRecognition"), 1);
    EXPECT_EQ(engine.calls[0], "InitRecognition(reco)");
    EXPECT_EQ(CMirqualDriver::Close("RECO"), 1);
    EXPECT_EQ(CMirqualDriver::Close("reco"), 1);
    EXPECT_EQ(CMirqualDriver::Close("reco"), 0);
    EXPECT_EQ(engine.CountCalls("CloseRecognition"), 1);
}

TEST_F(OpenRecognizerTest, WithoutAnEngineNothingOpens) {
    // Installing an engine returns the one it displaces; it is kept here and put back at the end
    // of the test.
    COstrelEngine* scripted = InstallOstrelEngine(nullptr);
    EXPECT_EQ(CMirqualDriver::Open("reco"), 0);
    EXPECT_EQ(Brevot::RecognizerCount(), 0);
    InstallOstrelEngine(scripted);
}

TEST_F(OpenRecognizerTest, LowerCasingFoldsOnlyAToZ) {
    // The four signs are the neighbours of the letter ranges: @ and [ around A to Z, ` and {
    // around a to z. A bound wrong by one would turn @ into ` or [ into {. The byte C4 is an
    // upper-case letter in Latin-1, so a folding that followed such a locale would change it.
    EXPECT_EQ(CMirqualDriver::Open("\xC4Z@[`{"), 1);
    EXPECT_STREQ(Brevot::RecognizerAt(0).name, "\xC4z@[`{");
    CMirqualDriver::Close("\xC4z@[`{");
}

TEST_F(OpenRecognizerTest, EleventhNameIsRefusedAndBadNamesEverywhere) {
    // The names run from r0 to one below the capacity, which leaves r10 as a new name for a full
    // table.
    for (int i = 0; i < Brevot::kRecognizerCapacity; ++i)
        ASSERT_EQ(CMirqualDriver::Open(("r" + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(CMirqualDriver::Open("r10"), 0);
    EXPECT_EQ(Brevot::RecognizerCount(), Brevot::kRecognizerCapacity);
    EXPECT_EQ(CMirqualDriver::Open("R3"), 1); // open names still work
    // Gives back the second use of r3, so that the single Close per name in the loop below is
    // enough to empty the table.
    CMirqualDriver::Close("r3");

    // The limit counts the NUL: 127 characters and the NUL fill 128 bytes and are accepted at the
    // end of this test, while 128 characters leave no NUL within those bytes.
    const std::string longest(127, 'a');
    const std::string tooLong(128, 'a');
    char unterminated[200];
    std::fill(std::begin(unterminated), std::end(unterminated), 'b'); // scanned 128 bytes only
    for (const char* name : {tooLong.c_str(), static_cast<const char*>(unterminated), "",
                             static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(CMirqualDriver::Close(name), 0);
        EXPECT_EQ(CMirqualDriver::Capabilities(name), 0);
    }
    // The table is emptied before the bad names are opened. With a full table Open would return 0
    // for a good name too, and the checks would prove nothing about the names.
    for (int i = 0; i < Brevot::kRecognizerCapacity; ++i)
        CMirqualDriver::Close(("r" + std::to_string(i)).c_str());
    for (const char* name : {tooLong.c_str(), static_cast<const char*>(unterminated), ""})
        EXPECT_EQ(CMirqualDriver::Open(name), 0);
    EXPECT_EQ(Brevot::RecognizerCount(), 0);
    EXPECT_EQ(CMirqualDriver::Open(longest.c_str()), 1);
    EXPECT_NE(CMirqualDriver::Capabilities(longest.c_str()), 0);
    EXPECT_EQ(CMirqualDriver::Close(longest.c_str()), 1);
}

TEST_F(OpenRecognizerTest, InitRunsInTheLibraryDirectoryAndTheEarlierOneComesBack) {
    // The expected directory is that of the running test program, where the bridge code lives in
    // this test. The link is resolved to get the real path.
    const std::string library = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    TempDir elsewhere;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    // The accepting pass has to come first: once InitRecognition is in the failing set, nothing in
    // the loop takes it out again.
    for (bool refuses : {false, true}) {
        SCOPED_TRACE(refuses);
        if (refuses)
            engine.script.failing.insert("InitRecognition");
        // Cleared on each pass, or the refusing pass could succeed on the directory recorded by
        // the pass before.
        engine.initDirectory.clear();
        EXPECT_EQ(CMirqualDriver::Open("reco"), refuses ? 0 : 1);
        EXPECT_EQ(engine.initDirectory, library);
        // Holds for both passes: the earlier directory has to come back after a refused
        // initialisation as well.
        EXPECT_EQ(std::filesystem::current_path(), elsewhere.Path());
        CMirqualDriver::Close("reco");
    }
    // Leaves the temporary directory before its object is destroyed at the end of the test;
    // otherwise the process would be left in a directory that no longer exists.
    std::filesystem::current_path(before);
    EXPECT_EQ(Brevot::RecognizerCount(), 0);
    // One call belongs to the Close of the first pass, the other to the failed Open, which has to
    // undo its own preparation because no entry remains to be closed.
    EXPECT_EQ(engine.CountCalls("UnPrepareRecInfo"), 2);
}

TEST_F(OpenRecognizerTest, UnreadableCurrentDirectoryChangesNothing) {
    const std::filesystem::path before = std::filesystem::current_path();
    {
        // Linux lets a process's current directory be removed. The inner scope ends the TempDir's
        // life while the process is still inside it.
        TempDir removed;
        std::filesystem::current_path(removed.Path());
    } // the current directory is gone: getcwd fails
    EXPECT_EQ(CMirqualDriver::Open("reco"), 1);
    // An empty record means that the engine ran in the vanished directory: Open did not move to
    // the library's directory, as it had no earlier one to return to.
    EXPECT_EQ(engine.initDirectory, "");
    EXPECT_EQ(sink.Text(), "OpenRecognizer: current directory unknown\n");
    std::filesystem::current_path(before);
    CMirqualDriver::Close("reco");
}

// An entry has two counts, uses and contexts, and stays until both are zero. Here Close ends the
// single use while two contexts live, so the engine is closed by the second release and not by
// Close.
TEST_F(CloseRecognizerTest, LiveContextKeepsTheEntryAndTheLastReleaseRemovesIt) {
    CMirqualWord first("reco"), second("reco");
    OpenWithContext(first);
    ASSERT_EQ(CMirqualDriver::CreateContext(second), 1);
    EXPECT_EQ(Brevot::RecognizerAt(0).contextCount, 2);
    EXPECT_EQ(CMirqualDriver::Close("reco"), 1);
    EXPECT_EQ(Brevot::RecognizerCount(), 1);
    CMirqualDriver::ReleaseContext(first);
    EXPECT_EQ(Brevot::RecognizerCount(), 1);
    EXPECT_EQ(engine.CountCalls("CloseRecognition"), 0);
    CMirqualDriver::ReleaseContext(second);
    EXPECT_EQ(Brevot::RecognizerCount(), 0);
    EXPECT_EQ(engine.CountCalls("CloseRecognition"), 1);
    // The copies are unprepared before their entry is closed.
    EXPECT_EQ(engine.calls.back(), "UnPrepareRecInfo()");
    // Read from the back: the entry's own unprepare, the engine's close, then the unprepare of the
    // second context's copy.
    EXPECT_EQ(engine.calls[engine.calls.size() - 2], "CloseRecognition()");
    EXPECT_EQ(engine.calls[engine.calls.size() - 3], "UnPrepareRecInfo()");
}

TEST_F(GetRecognizerCapsTest, BitsFromTheControlBlockAndTheRecInfo) {
    struct Case {
        std::int16_t input, output;
        std::uint8_t incremental;
        std::uint32_t caps;
    };
    // Bit 0x02 is there for every open recognizer. Input bits 0x01, 0x02 and 0x04 give 0x08, 0x10
    // and 0x20; 0x08 and 0x10 both give 0x40. Output bits 0x01 to 0x04 give 0x100 to 0x400, and
    // incremental gives 0x80. The last row sets everything: 0x700 + 0xfa = 0x7fa.
    for (const Case& c : {Case{0, 0, 0, 0x02}, Case{0x01, 0, 0, 0x0a}, Case{0x02, 0, 0, 0x12},
                          Case{0x04, 0, 0, 0x22}, Case{0x08, 0, 0, 0x42}, Case{0x10, 0, 0, 0x42},
                          Case{0, 0x01, 0, 0x102}, Case{0, 0x02, 0, 0x202}, Case{0, 0x04, 0, 0x402},
                          Case{0, 0, 1, 0x82}, Case{0x1f, 0x07, 1, 0x7fa}}) {
        SCOPED_TRACE(c.caps);
        // The script is set before Open, and the entry is closed at the end of each row, so every
        // row starts from a newly initialised entry.
        engine.script.inputFlags = c.input;
        engine.script.outputFlags = c.output;
        engine.script.incremental = c.incremental;
        ASSERT_EQ(CMirqualDriver::Open("reco"), 1);
        EXPECT_EQ(static_cast<std::uint32_t>(CMirqualDriver::Capabilities("RECO")), c.caps);
        CMirqualDriver::Close("reco");
    }
    // Zero can't be mistaken for an open recognizer without features, which still reports 0x02.
    EXPECT_EQ(CMirqualDriver::Capabilities("reco"), 0);
}

// Valid between a successful CreateContext and the release of that context; before and after, the
// record has no context to follow.
const rec_info_type& CopyOf(CMirqualWord& word) {
    return *static_cast<Brevot::ScriptContext*>(word.Record().context)->recInfo;
}

TEST_F(CreateScriptContextTest, SetsUpTheCopyAndTheContext) {
    engine.script.earlyAnswers = 1;
    // The samples have to be in place before the context is created, which takes their mean: (30 +
    // 60 + 90) / 3 = 60, checked below as meanSpeed.
    Brevot::AddSpeedSample(30);
    Brevot::AddSpeedSample(60);
    Brevot::AddSpeedSample(90);
    CMirqualWord word("Reco");
    OpenWithContext(word);
    const auto& context = *static_cast<Brevot::ScriptContext*>(word.Record().context);
    const rec_info_type& copy = *context.recInfo;
    const rec_info_type& original = *Brevot::RecognizerAt(0).recInfo;
    // The copy owns its control block and trace buffer. If it shared them, settings written for
    // one context would reach the entry and the contexts made from it later.
    EXPECT_NE(copy.control, original.control);
    EXPECT_NE(copy.traceBuffer, original.traceBuffer);
    EXPECT_NE(copy.answers, nullptr);
    EXPECT_NE(copy.workBuffer5, nullptr);
    // These compare addresses, not text: the control block's charset pointers must lead to the
    // copy's own charsets and not to those of the entry.
    for (int i = 0; i < kCharsetCount; ++i)
        EXPECT_EQ(copy.control->charsets[i], copy.charsets[i]);
    EXPECT_EQ(copy.ready, 1);
    // The copy points back at members of its context, so the context must stay at one address for
    // as long as the copy is in use.
    EXPECT_EQ(copy.input, &context.input);
    EXPECT_EQ(copy.strokes, &context.strokes);
    EXPECT_NE(context.workArea, nullptr);
    EXPECT_EQ(context.input.workArea, context.workArea);
    EXPECT_EQ(context.earlyAnswerMode, 5);
    EXPECT_EQ(context.profileByte, 1);
    EXPECT_EQ(context.meanSpeed, 60);
    EXPECT_EQ(context.strokeAreaAddress, context.strokeArea);
    EXPECT_EQ(word.Timing(0).count, 1u);
    EXPECT_EQ(Brevot::RecognizerAt(0).contextCount, 1);
    ReleaseAndClose(word);
}

TEST_F(CreateScriptContextTest, ProfilesWriteTheirFields) {
    struct Case {
        const char* name;
        std::int16_t charsetFlags;
        std::int16_t inputFlags, inputMode, outputFlags, value10, param30;
        bool profiled;
    };
    // Bit 0 of charsetFlags switches the profiles on, bit 1 picks A and bit 2 picks B, with A
    // winning when both are set (0x07). Without bit 0 (0x06), or with bit 0 alone (0x01), nothing
    // is written.
    for (const Case& c : {Case{"A", 0x03, 0x3a, 1, 0x0b | 0x40, 0, 55, true},
                          Case{"B", 0x05, 0x3f, 4, 0x0f | 0x40, 2, 255, true},
                          Case{"A over B", 0x07, 0x3a, 1, 0x0b | 0x40, 0, 55, true},
                          Case{"no restriction", 0x06, 0x100, 7, 0x40, 9, 0, false},
                          Case{"restriction alone", 0x01, 0x100, 7, 0x40, 9, 0, false}}) {
        SCOPED_TRACE(c.name);
        // The two start values show how a profile writes: inputFlags is replaced, so 0x100 is gone
        // in the profiled rows, while outputFlags is merged, so 0x40 survives beside 0x0b or 0x0f.
        engine.script.inputFlags = 0x100;
        engine.script.outputFlags = 0x40;
        CMirqualWord word("reco");
        word.Record().charsetFlags = c.charsetFlags;
        ASSERT_EQ(CMirqualDriver::Open("reco"), 1);
        // What the engine left in the entry's control block, to see what the profile changes.
        Brevot::RecognizerAt(0).recInfo->control->inputMode = 7;
        // Set between Open and CreateContext because the context copies the entry as it then
        // stands. 7, 9 and 1 differ from what either profile writes, so the last two rows show
        // that they were left alone.
        Brevot::RecognizerAt(0).recInfo->control->profileValue = 9;
        Brevot::RecognizerAt(0).recInfo->option1342 = 1;
        ASSERT_EQ(CMirqualDriver::CreateContext(word), 1);
        const rec_info_type& copy = CopyOf(word);
        const RecControlBlock& k = *copy.control;
        EXPECT_EQ(k.inputFlags, c.inputFlags);
        EXPECT_EQ(k.inputMode, c.inputMode);
        EXPECT_EQ(k.outputFlags, c.outputFlags);
        EXPECT_EQ(k.profileValue, c.value10);
        EXPECT_EQ(k.param30, c.param30);
        if (c.profiled) {
            EXPECT_EQ(k.optionWord, 1);
            EXPECT_EQ(k.profile4, 2);
            EXPECT_EQ(k.profile6, 1);
            EXPECT_EQ(copy.option1342, 0);
            EXPECT_EQ(copy.incremental, 1);
            EXPECT_EQ(copy.earlyAnswers, 1);
            EXPECT_EQ(k.profile174, 5);
            const std::int16_t params[] = {k.param24, k.param22, k.param26, k.param28, k.param32,
                                           k.param16, k.param20, k.param34, k.param36, k.param38,
                                           k.param40, k.param42, k.param44};
            // Matched with params by position, so both lists must keep the same order and length;
            // the index is printed on a mismatch.
            const std::int16_t expected[] = {85, 15, 30, 12, 0, 20, 80, 0, 0, 70, 3, 2, 5};
            for (int i = 0; i < 13; ++i)
                EXPECT_EQ(params[i], expected[i]) << i;
            EXPECT_EQ(k.profile179, 1);
            EXPECT_EQ(k.profile180, 0);
            EXPECT_EQ(k.profile173, 1);
            EXPECT_STREQ(copy.charsets[0], "abcdefghijklmnopqrstuvwxyz'");
            EXPECT_STREQ(copy.charsets[3], "'\"-(");
            EXPECT_STREQ(copy.charsets[4], "'\".,!-?:);");
            EXPECT_STREQ(copy.charsets[5], ":.-%,+=$@#&()\xA3");
        } else {
            EXPECT_EQ(copy.option1342, 1);
            EXPECT_STREQ(copy.charsets[0], "");
        }
        ReleaseAndClose(word);
    }
}

TEST_F(CreateScriptContextTest, RecognitionFlags) {
    struct Case {
        const char* name;
        bool boxed;
        std::int16_t inputFlags, outputFlags;
        std::int16_t option1342, option1346, option1348;
        std::uint16_t flags;
    };
    // The plain value is 0x32. Input bit 0x08 or 0x10, or output bit 0x08, adds 0x8000; option1346
    // adds 0x400 and option1348 adds 0x800; option1342 takes 0x10 away, giving 0x22. A boxed
    // record gets 0x31 whatever these say: its row sets option1346, yet 0x400 is missing.
    for (const Case& c :
         {Case{"plain", false, 0, 0, 0, 0, 0, 0x32},
          Case{"input bit 3", false, 0x08, 0, 0, 0, 0, 0x8032},
          Case{"input bit 4", false, 0x10, 0, 0, 0, 0, 0x8032},
          Case{"output bit 3", false, 0, 0x08, 0, 0, 0, 0x8032},
          Case{"1346", false, 0, 0, 0, 1, 0, 0x432}, Case{"1342", false, 0, 0, 1, 0, 0, 0x22},
          Case{"1348", false, 0, 0, 0, 0, 1, 0x832}, Case{"boxed", true, 0, 0, 0, 1, 0, 0x31}}) {
        SCOPED_TRACE(c.name);
        engine.script.inputFlags = c.inputFlags;
        engine.script.outputFlags = c.outputFlags;
        ASSERT_EQ(CMirqualDriver::Open("reco"), 1);
        // Refers into the table's entry, so it must not be used once ReleaseAndClose has removed
        // that entry.
        rec_info_type& entry = *Brevot::RecognizerAt(0).recInfo;
        entry.option1342 = c.option1342;
        entry.option1346 = c.option1346;
        entry.option1348 = c.option1348;
        CMirqualWord word("reco");
        // Boxes have to be set before the context is created, since the flags are worked out then.
        if (c.boxed)
            word.SetBoxed(0, 0, 100, 100, 5, 80);
        ASSERT_EQ(CMirqualDriver::CreateContext(word), 1);
        EXPECT_EQ(CopyOf(word).control->recognitionFlags, c.flags);
        if (c.boxed) {
            EXPECT_EQ(CopyOf(word).boxedOption, 1);
            EXPECT_EQ(CopyOf(word).control->boxedFlag, 1);
            EXPECT_EQ(CopyOf(word).control->inputMode, 3);
            EXPECT_EQ(CopyOf(word).control->inputFlags, 0x3b);
            EXPECT_EQ(CopyOf(word).control->outputFlags, 2);
        }
        ReleaseAndClose(word);
    }
}

TEST_F(CreateScriptContextTest, RefusedRecordsLeaveTheirTimingUntouched) {
    CMirqualWord word("reco");
    OpenWithContext(word);
    // Taken after the first, successful creation, so that a refused call which merely started the
    // timer would show up as a difference.
    const TIMESTAT before = word.Timing(0);
    EXPECT_EQ(CMirqualDriver::Call(REC32_CREATE_CONTEXT, &word.Record()), 0); // has one
    EXPECT_EQ(CMirqualDriver::Call(REC32_CREATE_CONTEXT, nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &word.Timing(0), sizeof before), 0);
    EXPECT_EQ(sink.Text(), "CreateScriptContext ==== return FALSE \n"
                           "CreateScriptContext ==== return FALSE \n");
    // This record is sound, but its name was never opened. The refusal therefore comes later than
    // the two above, when the timing is already running.
    CMirqualWord unknown("other");
    EXPECT_EQ(CMirqualDriver::CreateContext(unknown), 0);
    EXPECT_EQ(unknown.Timing(0).count, 1u); // begun, so ended
    ReleaseAndClose(word);
}

TEST_F(CreateScriptContextTest, EveryFailedAllocationLeavesNothingBehind) {
    // Pass k makes the k-th allocation fail, so each allocation inside Open gets its turn. If Open
    // needed five, passes 1 to 5 would each lose one and pass 6 would find none left to fail and
    // end the loop.
    for (long k = 1;; ++k) {
        SCOPED_TRACE(k);
        P::MemAllocHook hook;
        hook.failAllocation = k;
        P::SetMemAllocHook(&hook);
        const int opened = CMirqualDriver::Open("reco");
        // The hook is a local of this pass and must be unhooked before it goes; this also keeps
        // the Close below out of its counts.
        P::SetMemAllocHook(nullptr);
        if (opened == 0) {
            EXPECT_EQ(Brevot::RecognizerCount(), 0);
            EXPECT_EQ(P::GuardedBlocks().count, 1); // the private stack
            EXPECT_EQ(hook.liveBlocks, 0);
            continue;
        }
        CMirqualDriver::Close("reco");
        // An Open that succeeds although its k-th allocation failed doesn't end the loop, as later
        // allocations are still to be tried.
        if (hook.allocations < k)
            break; // no allocation was left to fail
    }
    ASSERT_EQ(CMirqualDriver::Open("reco"), 1);
    // Counted with the entry already open, so a failed creation has to return to exactly this
    // number while the entry lives on.
    const int blocks = P::GuardedBlocks().count;
    for (long k = 1;; ++k) {
        SCOPED_TRACE(k);
        CMirqualWord word("reco");
        P::MemAllocHook hook;
        hook.failAllocation = k;
        P::SetMemAllocHook(&hook);
        const int created = CMirqualDriver::CreateContext(word);
        P::SetMemAllocHook(nullptr);
        // Stricter than the loop for Open: a context may be created only if no allocation failed,
        // hence fewer than k were made.
        if (created == 1) {
            EXPECT_LT(hook.allocations, k);
            CMirqualDriver::ReleaseContext(word);
            break;
        }
        EXPECT_EQ(word.Record().context, nullptr);
        EXPECT_EQ(Brevot::RecognizerAt(0).contextCount, 0);
        EXPECT_EQ(Brevot::RecognizerAt(0).useCount, 1);
        EXPECT_EQ(P::GuardedBlocks().count, blocks);
        EXPECT_EQ(hook.liveBlocks, 0);
    }
    CMirqualDriver::Close("reco");
}

TEST_F(ReleaseScriptContextTest, RenamedRecordReleasesAgainstItsOwnEntry) {
    CMirqualWord word("first");
    ASSERT_EQ(CMirqualDriver::Open("first"), 1);
    ASSERT_EQ(CMirqualDriver::Open("second"), 1);
    ASSERT_EQ(CMirqualDriver::CreateContext(word), 1);
    CMirqualWord other("second");
    ASSERT_EQ(CMirqualDriver::CreateContext(other), 1);
    // The record now names the other entry. A release that looked the entry up by name would lower
    // the count of "second" and leave "first" in the table for good.
    word.SetName("second");
    CMirqualDriver::Close("first");
    EXPECT_EQ(Brevot::RecognizerCount(), 2); // "first" still has the context
    CMirqualDriver::ReleaseContext(word);
    ASSERT_EQ(Brevot::RecognizerCount(), 1);
    EXPECT_STREQ(Brevot::RecognizerAt(0).name, "second");
    // The context of "other" is still counted, so the release did not touch this entry.
    EXPECT_EQ(Brevot::RecognizerAt(0).contextCount, 1);
    CMirqualDriver::ReleaseContext(other);
    CMirqualDriver::Close("second");
}

TEST_F(ReleaseScriptContextTest, WholeCycleLeavesTheBlocksItFound) {
    // Both counts are taken before anything is opened, and the report at the end must show the
    // same numbers, so a block left over by any step of the cycle would appear in the text.
    const int plain = P::PlainBlocks().count;
    const int guarded = P::GuardedBlocks().count;
    engine.script.answers = {{"word", 70}};
    CMirqualWord word("reco");
    OpenWithContext(word);
    word.AddStroke({{1, 1}, {5, 9}});
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);
    ReleaseAndClose(word);
    // Drops what the cycle may have written, so that the sink holds the block report alone.
    sink.Clear();
    P::QueryBlocks();
    EXPECT_EQ(sink.Text(), "\n====ERR_MSG:+++++++ \nQueryBlocks: " + std::to_string(plain) + " + " +
                               std::to_string(guarded) + " blocks occupied.\n\n");
}

} // namespace
