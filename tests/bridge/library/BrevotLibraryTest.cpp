// libbrevot.so as the process that holds Mirqual loads it: attached by its constructor,
// reachable only through the thunk, detached by dlclose.
#include "platform/mirqual/MirqualDriver.h"
#include "platform/ostrel/ScriptedOstrelEngine.h"
#include "tests/support/TempDir.h"

#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string CurrentDirectory() {
    return std::filesystem::current_path().string();
}

TEST(BrevotLibraryTest, PlaysAWordThroughTheThunkFromADirectoryOverTheOldPathLimit) {
    // The driver and the engine must exist before dlopen, because the library attaches from its
    // constructor, which runs inside that call.
    CMirqualDriver driver;
    CScriptedOstrelEngine engine;
    engine.script.incremental = 1;
    engine.script.answers = {{"ab", 60}, {"cd", 40}};

    TempDir temp;
    // The two names and the slash between them make 161 characters, so the path passes 128
    // whatever the temporary directory is called. Two levels keep each name below the usual limit
    // of 255.
    const std::filesystem::path directory =
        temp.Path() / std::string(100, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(directory);
    ASSERT_GT(directory.string().size(), 128u);
    const std::filesystem::path library = directory / "libbrevot.so";
    std::filesystem::copy_file(BREVOT_LIBRARY_PATH, library);

    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const Ut32Proc callback = CMirqualDriver::Callback();
    ASSERT_NE(callback, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(callback), &info), 0);
    // The load address of the module that holds the callback; the registration is looked up by it,
    // again after the unload.
    void* module = info.dli_fbase;
    EXPECT_TRUE(UTIsRegistered(module));
    EXPECT_EQ(std::filesystem::canonical(info.dli_fname), std::filesystem::canonical(library));
    // Both the plain and the mangled C++ spellings are tried, since a function left visible could
    // be found under either.
    for (const char* name : {"Ut32Dispatch", "DllMain", "_ZN6Brevot12Ut32DispatchEPvj",
                             "_ZN6Brevot7DllMainEPvj", "_ZN13BridgePortLib12MemAllocLockEj"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dlsym(handle, name), nullptr);
    }

    const std::string before = CurrentDirectory();
    EXPECT_EQ(CMirqualDriver::Open("Reco"), 1);
    // The engine was initialised in the directory of the copied library, not in that of the test
    // program.
    EXPECT_EQ(engine.initDirectory, std::filesystem::canonical(directory).string());
    EXPECT_EQ(CurrentDirectory(), before);

    CMirqualWord word("RECO");
    ASSERT_EQ(CMirqualDriver::CreateContext(word), 1);
    word.AddStroke({{10, 10}, {12, 30}});
    // -7 is the answer while more strokes may follow; once the last portion is marked, the same
    // call returns 6.
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    word.AddStroke({{20, 10}, {22, 30}, {24, 12}});
    EXPECT_EQ(CMirqualDriver::Recognize(word), -7);
    word.SetLastPortion();
    EXPECT_EQ(CMirqualDriver::Recognize(word), 6);

    struct Expected {
        std::uint32_t syv;
        std::int16_t cl;
    };
    // The answers stand between BEGINOR and ENDOR, parted by OR, with 100 on these three marks.
    // Each letter carries the weight of its whole answer: a and b 60, c and d 40. A null symbol
    // closes the list.
    const std::vector<Expected> expected = {
        {SYV_BEGINOR, 100},  {0x10000 + 'a', 60}, {0x10000 + 'b', 60}, {SYV_OR, 100},
        {0x10000 + 'c', 40}, {0x10000 + 'd', 40}, {SYV_ENDOR, 100},    {SYV_NULL, 0}};
    const std::vector<tagSYE> symbols = word.Symbols();
    ASSERT_EQ(symbols.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(symbols[i].syv, expected[i].syv);
        EXPECT_EQ(symbols[i].cl, expected[i].cl);
    }
    EXPECT_EQ(engine.CountCalls("FeedStroke"), 3); // two strokes and the end
    EXPECT_EQ(engine.CountCalls("RecSubTrace"), 1);

    EXPECT_EQ(CMirqualDriver::ReleaseContext(word), 0);
    EXPECT_EQ(CMirqualDriver::Close("reco"), 1);
    EXPECT_EQ(engine.CountCalls("CloseRecognition"), 1);
    EXPECT_EQ(engine.CountCalls("UnPrepareRecInfo"), 2); // the context's copy and the entry's

    EXPECT_EQ(dlclose(handle), 0);
    EXPECT_FALSE(UTIsRegistered(module));
    // Comes after the unload, so that the engine keeps no allocator functions from the time the
    // library was loaded.
    OstrelSetAllocator(nullptr, nullptr);
}

TEST(BrevotLibraryTest, RefusedAttachLeavesTheLibraryLoadedButInert) {
    CMirqualDriver driver;
    // Has to be set before dlopen, as the attach happens during the load.
    CMirqualDriver::RefuseInit(true);
    void* handle = dlopen(BREVOT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    // A constructor can't make dlopen fail, so the handle is valid even here; the refusal shows in
    // the missing callback.
    EXPECT_EQ(CMirqualDriver::Callback(), nullptr);
    EXPECT_EQ(dlclose(handle), 0);
}

} // namespace
