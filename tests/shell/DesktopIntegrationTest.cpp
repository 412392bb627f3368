/*
 * Registers the document file type into a temporary data directory and reads the results back as
 * text. The first call must create the MIME package and the desktop entry; a second call must
 * succeed without touching an entry that has since been edited.
 */
#include "shell/DesktopIntegration.h"

#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// A file that can't be opened gives an empty string, so a missing file fails the searches below.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RegisterDesktopFileTypesTest, WritesTheTypeAndTheEntryOnceAndKeepsWhatIsThere) {
    EnsureQApplication();
    TempDir data;
    ASSERT_TRUE(RegisterDesktopFileTypes(data.Path().string()));
    const auto mime = data.Path() / "mime" / "packages" / "tandrel.xml";
    const auto entry = data.Path() / "applications" / "tandrel.desktop";
    EXPECT_NE(Read(mime).find("<glob pattern=\"*.qvx\" case-sensitive=\"false\"/>"),
              std::string::npos);
    EXPECT_NE(Read(mime).find("<comment>Tandrel document</comment>"), std::string::npos);
    EXPECT_NE(Read(entry).find("MimeType=application/x-tandrel-document;"), std::string::npos);
    EXPECT_NE(Read(entry).find(" %f\n"), std::string::npos);

    // The unnamed stream closes at the end of this statement, so the edit is on disk before the
    // second call.
    std::ofstream(entry) << "[Desktop Entry]\nName=Mine\n";
    EXPECT_TRUE(RegisterDesktopFileTypes(data.Path().string()));
    EXPECT_EQ(Read(entry), "[Desktop Entry]\nName=Mine\n");
    EXPECT_FALSE(RegisterDesktopFileTypes(""));
}

} // namespace
