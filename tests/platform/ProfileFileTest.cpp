/*
 * Drives CProfileFile against real files in a temporary directory, comparing answers and whole
 * file contents rather than internal state. Tests on the fixture start from the same sample text
 * on disk, and some put it back between cases. Reads fall back to the caller's default, while
 * writes report success or failure and are then judged by reading the file again. Failures are
 * forced either by a scoped fault in the replacing file or by putting a directory where the file
 * would be.
 */
#include "platform/ProfileFile.h"

#include "platform/Diagnostics.h"
#include "platform/ReplacingFile.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// The sample mixes well-formed keys with awkward lines: a comment, a line without an equals sign,
// padding round names and values, a number with letters after it and one too large for an int.
// Tests compare whole files with it, so a change here also changes their expected text.
constexpr const char* kProfile = "; written by hand\n"
                                 "[Windows Position]\n"
                                 "Main Window = 10,20,630,470\n"
                                 "\n"
                                 "[Default tool]\n"
                                 "Tool color=RGB(0, 0, 255)\n"
                                 "some line a user left\n"
                                 "Tool width=  3  \n"
                                 "[Internet]\n"
                                 "Hosts=alpha.example, beta.example (backup),gamma\n"
                                 "[Scale]\n"
                                 "Scale=-40abc\n"
                                 "Big=99999999999\n";

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk when
// the function returns.
void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class ProfileFileTest : public ::testing::Test {
protected:
    // SetUp runs after the members are built, so m_profile exists before its file does. The tests
    // pass only if the contents are read later than construction.
    void SetUp() override { WriteAll(m_path, kProfile); }

    // The order of these members matters: m_path is built from m_dir, and m_profile from m_path.
    TempDir m_dir;
    std::string m_path = m_dir.File("tandrel.ini");
    CProfileFile m_profile{m_path};
    CDiagnosticCapture m_capture;
};

// An explicit file path wins, then an absolute configuration directory, then .config under the
// home directory. Null and empty count alike as unset, and a relative configuration directory is
// passed over.
TEST(ProfileFilePathTest, EnvironmentRules) {
    struct Case {
        const char* tandrelIni;
        const char* xdgConfigHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/test.ini", "/cfg", "/home/ann", "/srv/test.ini"},
        {"", "/cfg", "/home/ann", "/cfg/tandrel/tandrel.ini"},
        {nullptr, "/cfg", "/home/ann", "/cfg/tandrel/tandrel.ini"},
        {nullptr, nullptr, "/home/ann", "/home/ann/.config/tandrel/tandrel.ini"},
        {nullptr, "", "/home/ann", "/home/ann/.config/tandrel/tandrel.ini"},
        {nullptr, "relative", "/home/ann", "/home/ann/.config/tandrel/tandrel.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProfileFile::PathFrom(c.tandrelIni, c.xdgConfigHome, c.home), c.expected)
            << c.expected;
}

TEST_F(ProfileFileTest, ReadsNamesInAnyCaseAndValuesAsWritten) {
    struct Case {
        const char* section;
        const char* entry;
        const char* expected;
    };
    // Padding round a value is dropped, but commas, spaces and parentheses inside it stay. "Tool"
    // must not match "Tool color" or "Tool width" as a prefix, and a line without an equals sign
    // is no key.
    const Case cases[] = {
        {"windows position", "MAIN WINDOW", "10,20,630,470"},
        {"DEFAULT TOOL", "tool color", "RGB(0, 0, 255)"},
        {"Internet", "Hosts", "alpha.example, beta.example (backup),gamma"},
        {"Default tool", "Tool width", "3"},
        {"Default tool", "some line a user left", "(none)"},
        {"Default tool", "Tool", "(none)"},
        {"Missing", "Hosts", "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_profile.GetProfileString(c.section, c.entry, "(none)"), c.expected)
            << c.section << " / " << c.entry;
}

TEST_F(ProfileFileTest, ReadsIntegersOrTheDefault) {
    struct Case {
        const char* section;
        const char* entry;
        int expected;
    };
    // Digits are read up to the first other character, so "-40abc" gives -40 and "10,20,630,470"
    // gives 10. "RGB(0, 0, 255)" has no leading number and gives the default, 77, and 99999999999
    // stops at the largest int.
    const Case cases[] = {
        {"default tool", "TOOL WIDTH", 3},  {"Scale", "Scale", -40},
        {"Scale", "Big", INT32_MAX},        {"Windows Position", "Main Window", 10},
        {"Default tool", "Tool color", 77}, {"Scale", "Missing", 77},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_profile.GetProfileInt(c.section, c.entry, 77), c.expected)
            << c.section << " / " << c.entry;
}

TEST_F(ProfileFileTest, MissingOrUnreadableFileReadsAsEmpty) {
    const CProfileFile missing(m_dir.File("missing.ini"));
    EXPECT_EQ(missing.GetProfileString("Scale", "Scale", "d"), "d");
    // A directory exists under the name but has no text to read, which is a different failure from
    // a missing file. Both must end in the caller's default.
    const std::string directory = m_dir.File("a-directory.ini");
    std::filesystem::create_directory(directory);
    const CProfileFile unreadable(directory);
    EXPECT_EQ(unreadable.GetProfileInt("Scale", "Scale", 100), 100);
}

TEST_F(ProfileFileTest, WritingOneKeyLeavesTheRestOfTheFileByteForByte) {
    struct Case {
        const char* section;
        const char* entry;
        const char* value;
        const char* before; // the line the write replaces, or the line it is added after
        const char* after;
    };
    // A replaced line takes the caller's spelling of the key and loses the spaces round the equals
    // sign, while the section header keeps its own. A new key goes after the last line of its
    // section, and its value is trimmed, so " brush " becomes "Tool=brush".
    const Case cases[] = {
        {"WINDOWS POSITION", "main window", "0,0,0,0", "Main Window = 10,20,630,470\n",
         "main window=0,0,0,0\n"},
        {"default tool", "Tool", " brush ", "Tool width=  3  \n", "Tool width=  3  \nTool=brush\n"},
        {"Internet", "Hosts", "a, b (c)", "Hosts=alpha.example, beta.example (backup),gamma\n",
         "Hosts=a, b (c)\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from the untouched sample, so an earlier write cannot hide a wrong one.
        WriteAll(m_path, kProfile);
        ASSERT_TRUE(m_profile.WriteProfileString(c.section, c.entry, c.value));
        std::string expected = kProfile;
        // The old line must occur in the sample exactly as given, since replace throws when find
        // answers npos.
        expected.replace(expected.find(c.before), std::strlen(c.before), c.after);
        EXPECT_EQ(ReadAll(m_path), expected) << c.section << " / " << c.entry;
    }

    WriteAll(m_path, kProfile);
    // A section that does not exist yet is added at the end, with a blank line before its header.
    ASSERT_TRUE(m_profile.WriteProfileInt("Timeouts", "Timeout", -30000));
    EXPECT_EQ(ReadAll(m_path), std::string(kProfile) + "\n[Timeouts]\nTimeout=-30000\n");
    EXPECT_EQ(m_profile.GetProfileInt("timeouts", "timeout", 0), -30000);
}

TEST_F(ProfileFileTest, FirstWriteMakesThePrivateDirectory) {
    const std::string path = m_dir.File("config/tandrel/tandrel.ini");
    CProfileFile profile(path);
    // Reading must not create anything; the directories appear only with the first write.
    EXPECT_EQ(profile.GetProfileString("Tandrel position", "Save position on exit", "-"), "-");
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("config")));
    ASSERT_TRUE(profile.WriteProfileString("Tandrel position", "Save position on exit", "on"));
    EXPECT_EQ(ReadAll(path), "[Tandrel position]\nSave position on exit=on\n");
    for (const char* directory : {"config", "config/tandrel"}) {
        // The struct keyword is needed because stat also names the function called below.
        struct stat status {};
        ASSERT_EQ(::stat(m_dir.File(directory).c_str(), &status), 0);
        // The mask keeps the set-id and sticky bits too, so the mode must be exactly owner-only.
        EXPECT_EQ(status.st_mode & 07777, 0700u) << directory;
    }
}

TEST_F(ProfileFileTest, FailedWriteLeavesTheOldFile) {
    const ScopedReplacingFileFailure::Mode modes[] = {ScopedReplacingFileFailure::writeAfterBytes,
                                                      ScopedReplacingFileFailure::flush,
                                                      ScopedReplacingFileFailure::commit};
    for (const auto mode : modes) {
        // Old trace text would satisfy the "not written" check below without this round having
        // reported anything.
        m_capture.Clear();
        {
            // The fault lasts only for this block, so its count is read inside it and the file is
            // examined after it has gone.
            ScopedReplacingFileFailure failure(mode, 10);
            EXPECT_FALSE(m_profile.WriteProfileString("Scale", "Scale", "50"));
            EXPECT_EQ(failure.FailureCount(), 1) << mode;
        }
        EXPECT_EQ(ReadAll(m_path), kProfile) << mode;
        EXPECT_NE(m_capture.TraceText().find("not written"), std::string::npos) << mode;
        // The empty braces are the end iterator, so the distance is the number of entries. Only
        // the profile itself may remain.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("")), {}), 1)
            << "a temporary file was left behind";
    }
}

TEST_F(ProfileFileTest, RefusesWhatWouldNotReadBackAsOneKey) {
    struct Case {
        const char* section;
        const char* entry;
        // A std::string rather than a char pointer, so that one case can carry a NUL in the
        // middle; its length of 7 is given explicitly.
        std::string value;
    };
    // Written as they stand, these would change the structure of the file. The first value would
    // add a real [Scale] section, and "Us=ers=ann" would read back as key "Us" with value
    // "ers=ann".
    const Case cases[] = {
        {"Registration", "Users", "ann\n[Scale]\nScale=5"},
        {"Registration", "Users", "ann\rbob"},
        {"Registration", "Users", std::string("ann\0bob", 7)},
        {"Registration", "Us=ers", "ann"},
        {"Regis]tration", "Users", "ann"},
        {"Regis\ntration", "Users", "ann"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(m_profile.WriteProfileString(c.section, c.entry, c.value)) << c.value;
        EXPECT_EQ(ReadAll(m_path), kProfile);
    }
}

// Reading such a path answers the default, but writing must refuse, because a new file would
// replace contents that were never seen.
TEST_F(ProfileFileTest, FileThatCannotBeReadIsNotWrittenOver) {
    const std::string directory = m_dir.File("a-directory.ini");
    std::filesystem::create_directory(directory);
    CProfileFile unreadable(directory);
    EXPECT_FALSE(unreadable.WriteProfileString("Scale", "Scale", "50"));
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

} // namespace
