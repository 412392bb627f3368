// The desktop's mail library: it loads only where xdg-email is an executable file on the PATH,
// and has exactly the four entries.
#include "platform/qt/XdgMailLibrary.h"

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(CXdgMailLibraryTest, FindsOnlyExecutableFilesOnThePath) {
    TempDir dir;
    // The last entry makes a directory with the very name looked for. Directories normally carry
    // execute bits, so a check of permissions alone would accept it.
    for (const char* sub : {"plain", "exec", "folder/xdg-email"})
        fs::create_directories(dir / sub);
    // Files are created without execute permission, so this one has the right name but must be
    // passed over.
    std::ofstream(dir / "plain" / "xdg-email") << "#!/bin/sh\n";
    std::ofstream(dir / "exec" / "xdg-email") << "#!/bin/sh\n";
    ::chmod((dir / "exec" / "xdg-email").c_str(), 0755);
    const std::string plain = (dir / "plain").string();
    const std::string exec = (dir / "exec").string();
    const std::string folder = (dir / "folder").string();
    const struct {
        std::string path;
        std::string found; // "" none
    } cases[] = {
        {plain + ":" + folder + ":" + exec,
         exec + "/xdg-email"}, // neither a plain file nor a folder
        {"", ""},
        {"::" + plain, ""}, // empty entries are not the working directory
        {folder + "::" + exec + ":", exec + "/xdg-email"},
    };
    for (const auto& c : cases) {
        // The search path is an argument, so these cases do not depend on the PATH of the process.
        const auto found = CXdgMailLibrary::FindOnPath("xdg-email", c.path);
        EXPECT_EQ(found ? found->string() : "", c.found) << c.path;
    }
}

TEST(CXdgMailLibraryTest, LoadsWithXdgEmailAndHasTheFourEntries) {
    TempDir dir;
    std::ofstream(dir / "xdg-email") << "#!/bin/sh\n";
    ::chmod((dir / "xdg-email").c_str(), 0755);
    const char* saved = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string path = saved ? saved : "";
    CXdgMailLibrary library;

    setenv("PATH", (dir / "none").c_str(), 1);
    // By the Windows convention, a handle below HINSTANCE_ERROR is an error code. Here the
    // directory on the PATH does not exist.
    EXPECT_LT(library.LoadLibrary("MAPI.DLL"), HINSTANCE_ERROR);
    setenv("PATH", dir.Path().c_str(), 1);
    // Now xdg-email can be found, so the refusal comes from the library's name alone.
    EXPECT_LT(library.LoadLibrary("OTHER.DLL"), HINSTANCE_ERROR);
    const HINSTANCE handle = library.LoadLibrary("mapi.dll");
    // PATH is put back before the assertion, which may leave the test early. The handle stays
    // usable without it.
    setenv("PATH", path.c_str(), 1);
    ASSERT_GE(handle, HINSTANCE_ERROR);
    for (const char* entry : {"MAPISendDocuments", "MAPILogon", "MAPILogoff", "MAPISendMail"})
        EXPECT_NE(library.GetProcAddress(handle, entry), nullptr) << entry;
    EXPECT_EQ(library.GetProcAddress(handle, "MAPIResolveName"), nullptr);
    library.FreeLibrary(handle);
    // Once freed, the handle no longer yields even an entry it had before.
    EXPECT_EQ(library.GetProcAddress(handle, "MAPISendDocuments"), nullptr);
}

} // namespace
