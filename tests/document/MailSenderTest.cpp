// Sending a file through the mail library: what is refused before the library is loaded, the
// entry points it must have, and that it is freed after the send.
#include "document/MailSender.h"

#include "platform/RecordingMessageQueue.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class CMailSenderTest : public ::testing::Test {
protected:
    // The loaded state belongs to the class and not to sender, so it would carry over into the
    // next test. TearDown runs before the members are destroyed, while the recording library still
    // exists.
    void TearDown() override { CMailSender::UnloadMapi(); }

    CRecordingMailLibrary library;
    CMailSender sender;
    TempDir dir;
    const HWND owner = HWND::FromValue(77);
};

// Neither refusal may cost a load of the library, which the load count of 0 proves.
TEST_F(CMailSenderTest, RefusesAnEmptyPathAndAMissingFileBeforeLoading) {
    EXPECT_FALSE(sender.SendDocument(owner, CString("")));
    EXPECT_FALSE(sender.SendDocument(owner, CString((dir / "missing.QVX").c_str())));
    EXPECT_EQ(library.LoadCount(), 0);
    EXPECT_TRUE(library.Sends().empty());
}

TEST_F(CMailSenderTest, SendsNothingWithoutTheLibraryOrAnEntry) {
    const auto file = dir.Write("copy.QVX", std::span<const char>("x", 1));
    library.missing = true;
    EXPECT_FALSE(sender.SendDocument(owner, CString(file.c_str())));
    EXPECT_FALSE(CMailSender::IsMapiLoaded());
    library.missing = false;
    // All four entries are required, although a send calls just the first. Each case removes one
    // of them.
    for (const char* entry : {"MAPISendDocuments", "MAPILogon", "MAPILogoff", "MAPISendMail"}) {
        SCOPED_TRACE(entry);
        library.missingEntries = {entry};
        EXPECT_FALSE(sender.SendDocument(owner, CString(file.c_str())));
        EXPECT_TRUE(library.Sends().empty()); // not even with MAPISendDocuments there
        // Starts the next case with nothing loaded, so the entries are looked up again with
        // another one missing.
        CMailSender::UnloadMapi();
        EXPECT_FALSE(library.IsLoaded());
    }
}

TEST_F(CMailSenderTest, ASendHandsThePathOverAndFreesTheLibrary) {
    CRecordingMessageQueue queue;
    const auto file = dir.Write("my copy;1.QVX", std::span<const char>("x", 1));
    ASSERT_TRUE(sender.SendDocument(owner, CString(file.c_str())));
    ASSERT_EQ(library.Sends().size(), 1u);
    const auto& send = library.Sends()[0];
    // The owner's window value, 77, travels as the library's plain number for the parent window.
    EXPECT_EQ(send.uiParam, 77u);
    EXPECT_EQ(send.delimiters, ";");
    EXPECT_FALSE(send.namesGiven);
    EXPECT_EQ(library.OtherCalls(), 0); // looked up, never called
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_FALSE(CMailSender::IsMapiLoaded());
    // One free before TearDown shows that the send itself released the library.
    EXPECT_EQ(library.FreeCount(), 1);
}

// Empty pieces are dropped, so ";/a b;;" gives one path. Blanks stay, only the given delimiter
// splits, and a null list gives no paths.
TEST(SplitMailPathsTest, Table) {
    using Paths = std::vector<std::string>;
    EXPECT_EQ(SplitMailPaths("/a;/b", ";"), (Paths{"/a", "/b"}));
    EXPECT_EQ(SplitMailPaths(";/a b;;", ";"), (Paths{"/a b"}));
    EXPECT_EQ(SplitMailPaths("/a,b", ";"), (Paths{"/a,b"}));
    EXPECT_EQ(SplitMailPaths(nullptr, ";"), Paths{});
}

} // namespace
