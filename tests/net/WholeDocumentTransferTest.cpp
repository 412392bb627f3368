/*
 * Sends whole documents between simulated stations and checks the bytes, the packet order, the
 * message boxes and what is left behind. A test invites a station and runs the harness until no
 * packets remain, while the onSent hook sees each packet as it is sent and can swap the transfer
 * file or break the environment at a chosen step. Sender and receiver keep their temporary files
 * in one shared directory, so the number of files there shows how far a transfer has come, and it
 * must be empty at the end.
 */
#include "document/ScopedCurrentDocument.h"
#include "net/NetPacket.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/StationHarness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so shorter content leaves no tail of the old file. The stream closes on return,
// and the bytes are then there for the sender to read.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The directory's order is unspecified, so callers check that there is exactly one file before
// taking the first.
std::vector<std::filesystem::path> TransferFiles(const StationHarness& harness) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(harness.TransferDirectory()))
        files.push_back(entry.path());
    return files;
}

WORD TypeOf(const std::vector<std::uint8_t>& packet) {
    return NetPacketReader(packet.data(), packet.size()).Type();
}

// The bar ends each box, so a search cannot match text that runs from one box into the next.
std::string BoxesOf(const StationHarness::Station& station) {
    std::string text;
    for (const std::string& box : station.boxes)
        text += box + "|";
    return text;
}

// Two stations; the owner's transfer file is replaced by content when the owner sends 17, and
// everything the chunks carried, the receiver's file as it stands when the end goes, and the
// packet types in order are kept.
struct ReplacedTransfer {
    explicit ReplacedTransfer(
        StationHarness& harness,
        std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> replace) {
        // The hook writes into this object, which must therefore stay in place while the harness
        // runs. The replacement function is copied because the constructor's parameter is gone by
        // then.
        harness.onSent = [&, replace](std::size_t, std::size_t,
                                      const std::vector<std::uint8_t>& packet) {
            const WORD type = TypeOf(packet);
            types.push_back(type);
            if (type == NET_FILE_BEGIN) {
                const std::vector<std::filesystem::path> files = TransferFiles(harness);
                // At this point only the sender's file exists, and no chunk has been read from it
                // yet. A failed check leaves the hook, not the test.
                ASSERT_EQ(files.size(), 1u);
                original = ReadFile(files[0]);
                content = replace(original);
                WriteFile(files[0], content);
            } else if (type == NET_FILE_DATA) {
                // The length comes from the packet's reader, so only the payload behind the chunk
                // header is collected.
                const std::size_t length =
                    NetPacketReader(packet.data(), packet.size()).Data().size();
                chunks.push_back(length);
                carried.insert(carried.end(), packet.begin() + ChunkDataOffset,
                               packet.begin() +
                                   static_cast<std::ptrdiff_t>(ChunkDataOffset + length));
            } else if (type == NET_FILE_END) {
                const std::vector<std::filesystem::path> files = TransferFiles(harness);
                ASSERT_EQ(files.size(), 1u); // the sender's went before the end
                // Read now because the receiver's file is removed before the run is over.
                received = ReadFile(files[0]);
            }
        };
    }
    std::vector<std::uint8_t> original, content, carried, received;
    std::vector<std::size_t> chunks;
    std::vector<WORD> types;
};

TEST(WholeDocumentTransferTest, FilesOfEverySizeGoInFullChunksAndArriveByteForByte) {
    // Sizes on both sides of the 512-byte chunk and an exact multiple of it, where a wrong last
    // chunk would show.
    for (std::size_t size : {1u, 511u, 512u, 513u, 1024u}) {
        SCOPED_TRACE(size);
        CDiagnosticCapture capture;
        StationHarness harness(2, 5);
        ReplacedTransfer transfer(harness, [size](std::vector<std::uint8_t>) {
            std::vector<std::uint8_t> bytes(size);
            for (std::size_t i = 0; i < size; ++i)
                bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
            return bytes;
        });
        harness.Invite(0, 1);
        harness.RunUntilQuiet();
        EXPECT_EQ(transfer.carried, transfer.content) << BoxesOf(harness.At(1));

        EXPECT_EQ(transfer.received, transfer.content);
        // Rounds up: 513 bytes need (513 + 511) / 512 = 2 chunks, and 1024 bytes also need 2, with
        // no empty one after them.
        ASSERT_EQ(transfer.chunks.size(), (size + 511) / 512);
        // All chunks but the last are full; the last carries the rest, so 513 bytes go as 512 and
        // 1, and 1024 as 512 and 512.
        for (std::size_t i = 0; i < transfer.chunks.size(); ++i)
            EXPECT_EQ(transfer.chunks[i], i + 1 < transfer.chunks.size() ? 512u : size - 512 * i);
        // The end follows the last chunk's acknowledgement, full chunk or not.
        const auto end = std::find(transfer.types.begin(), transfer.types.end(), NET_FILE_END);
        // The two packets before the end are looked at next, so it has to be found; the begin and
        // at least one chunk precede it.
        ASSERT_NE(end, transfer.types.end());
        EXPECT_EQ(*(end - 1), NET_FILE_ACK);
        EXPECT_EQ(*(end - 2), NET_FILE_DATA);
        EXPECT_TRUE(TransferFiles(harness).empty());
        // Not a document: the copy is gone, and so are both talks.
        EXPECT_FALSE(harness.At(1).document->AcceptsPackets());
        EXPECT_EQ(harness.At(0).TalkCount(), 0);
        EXPECT_EQ(harness.At(1).TalkCount(), 0);
        EXPECT_NE(BoxesOf(harness.At(0)).find("Net Error : Can't update remote document "),
                  std::string::npos);
    }
}

TEST(WholeDocumentTransferTest, TheOwnersDocumentArrivesWithItsViewState) {
    CDiagnosticCapture capture;
    StationHarness harness(2, 11);
    harness.FillDocument(0);
    CVornDoc& owner = *harness.At(0).document;
    // View state set apart from the filled document, to show that it travels along with the
    // objects.
    owner.m_activeGuide.boxHeight = 1234;
    harness.At(0).frame.windowSize = {800, 600};
    harness.Invite(0, 1);
    harness.RunUntilQuiet();
    CVornDoc& copy = *harness.At(1).document;
    EXPECT_TRUE(copy.AcceptsPackets());
    EXPECT_TRUE(harness.At(1).Net().IsActive());
    // Compared twice: the tree dump shows which object differs, the saved bytes cover what a dump
    // may leave out.
    EXPECT_EQ(DumpObjectTree(copy.GetRootList()), DumpObjectTree(owner.GetRootList()));
    EXPECT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));
    EXPECT_EQ(copy.m_activeGuide.boxHeight, 1234);
    // The owner's window shape in thousandths, cut to a whole number: 800 * 1000 / 600 = 1333. The
    // receiving frame is given it exactly once.
    EXPECT_EQ(copy.m_windowAspect, 1333);
    EXPECT_EQ(harness.At(1).frame.aspectRatios, std::vector<int>{1333});
    EXPECT_TRUE(TransferFiles(harness).empty());
    EXPECT_EQ(BoxesOf(harness.At(0)).find("Net Error"), std::string::npos);
    EXPECT_EQ(BoxesOf(harness.At(1)).find("Net Error"), std::string::npos);
    // With the document loaded, the owner keeps no transfer step for this talk.
    EXPECT_FALSE(harness.At(0).Net().GetTransferStep(
        static_cast<CTalk*>(harness.At(0).Net().GetTalkList().GetHead())));
}

TEST(WholeDocumentTransferTest, AReceiverWithoutAFileEndsBothSidesWithTheirBoxes) {
    CDiagnosticCapture capture;
    StationHarness harness(2, 3);
    const std::string directory = harness.TransferDirectory().string();
    harness.onSent = [&](std::size_t, std::size_t, const std::vector<std::uint8_t>& packet) {
        // From here on temporary files would go to a directory that does not exist, so the
        // receiver cannot create its own. The variable belongs to the whole process and is set
        // back as soon as the run ends.
        if (TypeOf(packet) == NET_FILE_BEGIN) // the sender's file is made: none after it
            ::setenv("TMPDIR", (directory + "/missing").c_str(), 1);
    };
    harness.Invite(0, 1);
    harness.RunUntilQuiet();
    ::setenv("TMPDIR", directory.c_str(), 1);
    EXPECT_NE(BoxesOf(harness.At(1))
                  .find("Net Error : Can't create local tmp file to receive remote document "),
              std::string::npos);
    EXPECT_NE(
        BoxesOf(harness.At(0)).find("Net Error : Can't create remote tmp file for this document "),
        std::string::npos);
    // The failure ends the link on both sides, and the sender's file, already made, is removed as
    // well.
    EXPECT_EQ(harness.At(0).TalkCount(), 0);
    EXPECT_EQ(harness.At(1).TalkCount(), 0);
    EXPECT_TRUE(TransferFiles(harness).empty());
    EXPECT_EQ(capture.AssertionCount(), 0u);
}

TEST(WholeDocumentTransferTest, ACorruptArchiveEndsCleanlyAndDiscardsTheCopy) {
    using Cut = std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)>;
    const std::pair<const char*, Cut> cases[] = {
        {"cut",
         [](std::vector<std::uint8_t> bytes) {
             // Half an archive: loading runs out of data partway.
             bytes.resize(bytes.size() / 2);
             return bytes;
         }},
        {"end byte changed",
         [](std::vector<std::uint8_t> bytes) {
             // Flips all bits of the last byte, so it is sure to differ while the length stays the
             // same.
             bytes.back() ^= 0xFF;
             return bytes;
         }},
    };
    for (const auto& [name, cut] : cases) {
        SCOPED_TRACE(name);
        CDiagnosticCapture capture;
        StationHarness harness(2, 9);
        harness.FillDocument(0);
        ReplacedTransfer transfer(harness, cut);
        harness.Invite(0, 1);
        harness.RunUntilQuiet();
        // The transfer itself carries the damaged bytes faithfully; the damage comes to light when
        // the receiver loads them.
        EXPECT_EQ(transfer.received, transfer.content);
        EXPECT_FALSE(harness.At(1).document->AcceptsPackets()); // closed
        EXPECT_EQ(harness.At(0).TalkCount(), 0);
        EXPECT_EQ(harness.At(1).TalkCount(), 0);
        EXPECT_EQ(harness.At(0).Net().GetConnectionCount(), 0);
        EXPECT_TRUE(TransferFiles(harness).empty());
        EXPECT_EQ(capture.AssertionCount(), 0u);
    }
}

TEST(WholeDocumentTransferTest, TwoStationsAdmittedDuringATransferBothReceiveTheDocument) {
    CDiagnosticCapture capture;
    StationHarness harness(3, 21);
    harness.FillDocument(0);
    // Both stations are invited before the harness runs to quiet, so one is admitted while the
    // other's document is still on its way.
    harness.Invite(0, 1);
    harness.Invite(0, 2);
    harness.RunUntilQuiet();
    EXPECT_EQ(harness.At(0).Net().GetTalkList().GetCount(), 2);
    EXPECT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));
    EXPECT_EQ(harness.DocumentBytes(2, false), harness.DocumentBytes(0, false));
    EXPECT_TRUE(TransferFiles(harness).empty());
    EXPECT_EQ(capture.AssertionCount(), 0u);
}

TEST(WholeDocumentTransferTest, TransferPacketsFromTheWrongTalkOrOutOfStepDropIt) {
    struct Case {
        const char* name;
        bool fromChild;
        WORD type;
    };
    // The packets are well formed; what is wrong is the side they come from or the moment they
    // arrive.
    const Case cases[] = {
        {"document offered by a child", true, NET_FILE_BEGIN},
        {"chunk from a child", true, NET_FILE_DATA},
        {"end from a child", true, NET_FILE_END},
        {"loaded without a transfer", true, NET_FILE_LOADED},
        {"acknowledgement without a transfer", true, NET_FILE_ACK},
        {"ready without a transfer", true, NET_FILE_READY},
        {"a second document from the parent", false, NET_FILE_BEGIN},
        {"a chunk after the load", false, NET_FILE_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDiagnosticCapture capture;
        // Station 1 is the child of station 0, and the two are linked from the start, so a talk is
        // there to send on without an invitation.
        StationHarness harness({-1, 0}, 4, {}, true);
        const std::vector<std::uint8_t> before[2] = {harness.DocumentBytes(0),
                                                     harness.DocumentBytes(1)};
        const std::size_t from = c.fromChild ? 1 : 0;
        // With two stations the receiver is the other index: a child's packet goes from 1 to 0, a
        // parent's from 0 to 1.
        const std::size_t to = 1 - from;
        auto* talk = static_cast<CTalk*>(harness.At(from).Net().GetTalkList().GetHead());
        {
            // The packet is built and sent with the sender's document as the current one; the
            // scope closes before the harness delivers it.
            ScopedCurrentDocument current(harness.At(from).document);
            const BYTE chunk[3] = {1, 2, 3};
            // A chunk needs data behind its header, here three bytes; the other types are sent as
            // a header with the sender's cnid.
            if (c.type == NET_FILE_DATA)
                SendChunkPacket(NET_FILE_DATA, sizeof chunk, chunk, 0, talk);
            else
                SendHeaderPacket(c.type, harness.At(from).Net().GetCnid(), talk);
        }
        harness.RunUntilQuiet();
        // The receiver gives up the talk, and the packet leaves its document byte for byte as it
        // was.
        EXPECT_EQ(harness.At(to).TalkCount(), 0);
        EXPECT_EQ(harness.DocumentBytes(to), before[to]);
        EXPECT_TRUE(TransferFiles(harness).empty());
    }
}

} // namespace
