// The universal thunk stand-in: registration against the table of 16-bit modules.
#include "platform/thunk/UniversalThunk.h"

#include <gtest/gtest.h>

namespace {

// Init is a plain function without a context argument, so these globals link it to the test. The
// loop sets both before the call it checks; otherwise a value from the previous case would show
// through.
Ut32Proc gReceived = nullptr;
std::uint32_t gInitAnswer = 1;

// Stands for the init entry of the 16-bit module: it notes the callback it is given, and an answer
// of 0 refuses the registration.
std::uint32_t Init(Ut32Proc callback) {
    gReceived = callback;
    return gInitAnswer;
}

std::uint32_t Proc16(void*, std::uint32_t) {
    return 16;
}

std::uint32_t Proc32(void*, std::uint32_t) {
    return 32;
}

TEST(UTRegisterTest, RegistersOnlyAKnownModuleWithBothEntriesAndAnAcceptingInit) {
    // An entry carries either an init function or a procedure, and the other pointer is null.
    // Naming "Proc" as the init entry therefore finds the name but no init function, and
    // registration fails.
    EnterModule16("M16.DLL",
                  {Ut16Entry{"Init", &Init, nullptr}, Ut16Entry{"Proc", nullptr, &Proc16}});
    struct Case {
        const char* name;
        const char* module16;
        const char* init;
        const char* proc;
        std::uint32_t initAnswer;
        bool registered; // before the call
        int expected;
    };
    const Case cases[] = {
        {"unknown module", "OTHER.DLL", "Init", "Proc", 1, false, 0},
        {"missing init entry", "M16.DLL", "NoInit", "Proc", 1, false, 0},
        {"missing procedure", "M16.DLL", "Init", "NoProc", 1, false, 0},
        {"procedure named as init", "M16.DLL", "Proc", "Proc", 1, false, 0},
        {"refusing init entry", "M16.DLL", "Init", "Proc", 0, false, 0},
        {"already registered", "M16.DLL", "Init", "Proc", 1, true, 0},
        {"success", "M16.DLL", "Init", "Proc", 1, false, 1},
    };
    // Its address identifies the module in every call. All cases share it, so each round has to
    // end unregistered or the next would start as already registered.
    int module = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Registers first, so the checked call repeats a valid request and still returns 0. The
        // earlier registration survives that refusal, which is why UTIsRegistered is expected to
        // be true for this case.
        if (c.registered) {
            gInitAnswer = 1;
            ASSERT_EQ(UTRegister(&module, "M16.DLL", "Init", "Proc", nullptr, &Proc32, nullptr), 1);
        }
        gReceived = nullptr;
        gInitAnswer = c.initAnswer;
        Ut16Proc proc = nullptr;
        EXPECT_EQ(UTRegister(&module, c.module16, c.init, c.proc, &proc, &Proc32, nullptr),
                  c.expected);
        EXPECT_EQ(UTIsRegistered(&module), c.expected == 1 || c.registered);
        // The procedure pointer is filled in only on success; after a refusal it is still null.
        EXPECT_EQ(proc, c.expected == 1 ? &Proc16 : nullptr);
        if (c.expected == 1) {
            EXPECT_EQ(gReceived, &Proc32);
        }
        UTUnRegister(&module);
        EXPECT_FALSE(UTIsRegistered(&module));
        UTUnRegister(&module); // unregistered: nothing happens
    }
    RemoveModule16("M16.DLL");
    // An accepting init leaves the removed module as the only reason for the failure below.
    gInitAnswer = 1;
    EXPECT_EQ(UTRegister(&module, "M16.DLL", "Init", "Proc", nullptr, &Proc32, nullptr), 0);
}

} // namespace
