/*
 * Checks how the command line is sorted into an action, which arguments mean starting without a
 * document, and how a relative path becomes absolute. The classification looks at the file system,
 * so its test first creates a real file and a link; the other two tests work on strings alone.
 */
#include "platform/CommandLine.h"

#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

// After a dash any word beginning with e in either case counts, as -edit does. After a slash the
// match must be exact, because /export could equally be an absolute path.
TEST(IsNoDocumentSwitchTest, DashOrExactSlashE) {
    struct Case {
        const char* argument;
        bool isSwitch;
    };
    const Case cases[] = {
        {"-e", true},
        {"-E", true},
        {"-edit", true},
        {"/e", true},
        {"/E", true},
        {"/export", false},
        {"/export/a.qvx", false},
        {"-x", false},
        {"e", false},
        {"-", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNoDocumentSwitch(c.argument), c.isSwitch) << '"' << c.argument << '"';
}

TEST(ClassifyCommandLineTest, ActionPerCommandLine) {
    const TempDir dir;
    const std::string file = dir.File("a.qvx");
    std::ofstream(file) << "x";
    // The link must lead to an existing file to be opened, and the action keeps the path of the
    // link, not that of its target.
    const std::string link = dir.File("link.qvx");
    std::filesystem::create_symlink(file, link);

    struct Case {
        std::string commandLine;
        CommandLineAction expected;
    };
    const Case cases[] = {
        {"", {CommandLineAction::newDocument, {}}},
        {"-e", {CommandLineAction::noDocument, {}}},
        {"/E", {CommandLineAction::noDocument, {}}},
        {"-x", {CommandLineAction::nothing, {}}},
        {"/export/a.qvx", {CommandLineAction::nothing, {}}},
        {dir.File("missing.qvx"), {CommandLineAction::nothing, {}}},
        {dir.File(""), {CommandLineAction::nothing, {}}}, // a directory
        {file, {CommandLineAction::openFile, file}},
        {link, {CommandLineAction::openFile, link}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyCommandLine(c.commandLine), c.expected) << '"' << c.commandLine << '"';
}

TEST(AbsoluteCommandLineTest, RelativePathsJoinTheWorkingDirectory) {
    struct Case {
        const char* commandLine;
        const char* workingDirectory;
        std::optional<std::string> expected;
    };
    // A switch and an empty line come back unchanged, even without a working directory. -x is no
    // such switch and is joined like a file name. A relative path needs an absolute directory to
    // join, otherwise there is no result; the root directory adds no second slash.
    const Case cases[] = {
        {"notes.qvx", "/home/ann", "/home/ann/notes.qvx"},
        {"sub/notes.qvx", "/", "/sub/notes.qvx"},
        {"-x", "/home/ann", "/home/ann/-x"},
        {"/srv/notes.qvx", "/home/ann", "/srv/notes.qvx"},
        {"-e", "/home/ann", "-e"},
        {"/E", "", "/E"},
        {"", "/home/ann", ""},
        {"notes.qvx", "", std::nullopt},
        {"notes.qvx", "relative", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbsoluteCommandLine(c.commandLine, c.workingDirectory), c.expected)
            << '"' << c.commandLine << "\" in \"" << c.workingDirectory << '"';
}

} // namespace
