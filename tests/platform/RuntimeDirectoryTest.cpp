/*
 * Tests where the private runtime directory goes, how it is made ready, and the lock file that has
 * one holder at a time. The path test works on strings alone. The others use real entries in a
 * fresh temporary directory and read the resulting modes back through ModeOf.
 */
#include "platform/RuntimeDirectory.h"

#include "platform/Diagnostics.h"
#include "platform/InstanceLock.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(RuntimeDirectoryPathTest, RuntimeDirectoryElseTemporaryDirectoryWithTheUserId) {
    struct Case {
        const char* runtimeDirectory;
        const char* tempDirectory;
        const char* expected;
    };
    // An empty or relative path counts as not set, for both directories, and /tmp is the last
    // resort. The user id is added only below a temporary directory, which users may share:
    // /var/tmp gives /var/tmp/tandrel-1000, while /run/user/1000 needs no suffix.
    const Case cases[] = {
        {"/run/user/1000", "/var/tmp", "/run/user/1000/tandrel"},
        {nullptr, "/var/tmp", "/var/tmp/tandrel-1000"},
        {"", nullptr, "/tmp/tandrel-1000"},
        {"relative", "also-relative", "/tmp/tandrel-1000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuntimeDirectoryPath(c.runtimeDirectory, c.tempDirectory, 1000), c.expected);
}

// lstat does not follow a link, so the mode is that of the path itself. The mask 07777 keeps the
// set-id and sticky bits, so comparing with 0700 rules those out too.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(PreparePrivateDirectoryTest, MakesItPrivateAndRefusesAnythingElse) {
    const TempDir dir;
    CDiagnosticCapture capture;

    const std::string made = dir.File("made");
    EXPECT_TRUE(PreparePrivateDirectory(made));
    EXPECT_EQ(ModeOf(made), 0700u);
    EXPECT_TRUE(PreparePrivateDirectory(made)) << "an existing private directory is kept";

    const std::string open = dir.File("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    // mkdir has its mode cut by the umask and chmod does not, so this gives exactly 0755. An
    // existing directory that others can read is refused.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(PreparePrivateDirectory(open));

    const std::string link = dir.File("link");
    std::filesystem::create_directory_symlink(made, link);
    EXPECT_FALSE(PreparePrivateDirectory(link)) << "a symbolic link, even to a private directory";

    const std::string file = dir.File("file");
    std::ofstream(file) << "x";
    EXPECT_FALSE(PreparePrivateDirectory(file));

    // Only the last part of a path is made; a parent that does not exist is a failure.
    EXPECT_FALSE(PreparePrivateDirectory(dir.File("missing/parent")));
}

TEST(CInstanceLockTest, OneHolderAtATime) {
    const TempDir dir;
    const std::string path = dir.File("tandrel.lock");
    CInstanceLock first;
    EXPECT_EQ(first.TryLock(path), CInstanceLock::acquired);
    EXPECT_EQ(ModeOf(path), 0600u);
    {
        CInstanceLock second; // a second open of the file: a copy of its own
        EXPECT_EQ(second.TryLock(path), CInstanceLock::heldElsewhere);
        EXPECT_FALSE(second.IsHeld());
    }
    // The object first stays in scope, so it is Release and not the destructor that lets third in.
    first.Release();
    CInstanceLock third;
    EXPECT_EQ(third.TryLock(path), CInstanceLock::acquired);
}

TEST(CInstanceLockTest, RefusesASymbolicLink) {
    const TempDir dir;
    std::ofstream(dir.File("target")) << "";
    // The link leads to an ordinary file that could be opened, so the refusal comes from the link
    // itself. The answer is failed and not heldElsewhere, because no other holder is involved.
    std::filesystem::create_symlink(dir.File("target"), dir.File("tandrel.lock"));
    CDiagnosticCapture capture;
    CInstanceLock lock;
    EXPECT_EQ(lock.TryLock(dir.File("tandrel.lock")), CInstanceLock::failed);
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
