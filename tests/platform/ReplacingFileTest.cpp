/*
 * Tests a file writer whose output reaches the target only on Commit. The tests mostly go through
 * Save, which writes and commits in one go, and then look at the target's contents, its mode and
 * the number of entries in the fixture's own directory. That count shows whether a stray file was
 * left beside the target.
 */
#include "platform/ReplacingFile.h"

#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::size_t EntryCount(const fs::path& directory) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// The writer is destroyed on the way out, also when Write or Commit throws, so its cleanup has run
// before the caller counts the directory entries.
void Save(const fs::path& target, const std::string& text) {
    CReplacingFile file(target.string());
    file.Write(text.data(), text.size());
    file.Commit();
}

class CReplacingFileTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path target = dir.Path() / "notes.qvx";
};

TEST_F(CReplacingFileTest, CommitReplacesTheFileKeepingItsPermissions) {
    WriteAll(target, "old");
    // 0640 differs from the 0644 that a new file gets under umask 022, so a writer that ignored
    // the old mode would show up there.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Save(target, "new contents");
    EXPECT_EQ(ReadAll(target), "new contents");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST_F(CReplacingFileTest, NewFileGetsTheUsualModeAndUncommittedWorkVanishes) {
    {
        // The block ends without a Commit, so the destructor has to discard the three bytes.
        // Neither the target nor any other entry may remain.
        CReplacingFile file(target.string());
        file.Write("abc", 3);
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(EntryCount(dir.Path()), 0u);
    // The umask belongs to the whole process. Setting it to 022 makes the expected mode 0666 &
    // ~022 = 0644 in any environment, and it is put back before the check so that later tests keep
    // theirs.
    const mode_t mask = ::umask(022);
    Save(target, "x");
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(CReplacingFileTest, ALinkKeepsPointingAtTheReplacedFile) {
    const fs::path real = dir.Path() / "real.qvx";
    WriteAll(real, "old");
    // The link holds a relative name, which is resolved against the directory of the link and not
    // the working directory.
    fs::create_symlink("real.qvx", target);
    Save(target, "new");
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(ReadAll(real), "new");
    // Now the link points at nothing. Saving has to create real.qvx again at the place the link
    // names.
    fs::remove(real);
    Save(target, "through a dangling link");
    EXPECT_EQ(ReadAll(real), "through a dangling link");
}

TEST_F(CReplacingFileTest, FailuresLeaveTheOldFile) {
    // The limit of 4 lies below the 12 bytes of "new contents", so that write fails before the
    // whole text is through.
    const struct {
        ScopedReplacingFileFailure::Mode mode;
        std::size_t after;
    } cases[] = {{ScopedReplacingFileFailure::writeAfterBytes, 4},
                 {ScopedReplacingFileFailure::flush, 0},
                 {ScopedReplacingFileFailure::commit, 0}};
    for (const auto& c : cases) {
        WriteAll(target, "old");
        // Made anew in each round, so FailureCount covers one mode alone.
        ScopedReplacingFileFailure failure(c.mode, c.after);
        EXPECT_THROW(Save(target, "new contents"), CFileException) << c.mode;
        EXPECT_EQ(failure.FailureCount(), 1);
        EXPECT_EQ(ReadAll(target), "old") << c.mode;
        EXPECT_EQ(EntryCount(dir.Path()), 1u) << c.mode;
    }
}

TEST_F(CReplacingFileTest, AMissingDirectoryThrows) {
    // The constructor itself throws; no Write or Commit is needed to find out.
    EXPECT_THROW(CReplacingFile((dir.Path() / "missing" / "a.qvx").string()), CFileException);
}

} // namespace
