/*
 * Holds disk and memory files to one shared contract, then tests what is particular to each kind.
 * The parameterised fixture builds either kind behind a CFile pointer, so the same reads, writes
 * and seeks run on both. Separate tests cover open errors and pipes for CPosixFile, growth and
 * block ownership for CMemFile, and the failures CFailingFile produces on demand. ReadAll is the
 * common way to compare whole contents; it moves the file position.
 */
#include "platform/FailingFile.h"
#include "platform/FileException.h"
#include "platform/MemFile.h"
#include "platform/PosixFile.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes ReadAll(CFile& file) {
    file.SeekToBegin();
    // Asks for 8 bytes more than the reported length, so a file that delivers more than it claims
    // is caught; the resize then trims to what was really read.
    Bytes bytes(static_cast<std::size_t>(file.GetLength()) + 8);
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

// The behaviour every file shares, run on each kind.
class CFileTest : public ::testing::TestWithParam<const char*> {
protected:
    std::unique_ptr<CFile> MakeFile() {
        if (std::string(GetParam()) == "posix")
            return std::make_unique<CPosixFile>(m_dir.File("contract.bin"), CPosixFile::modeCreate);
        return std::make_unique<CMemFile>(16);
    }
    TempDir m_dir;
};

TEST_P(CFileTest, WritesReadsSeeksAndFillsGapsWithZeros) {
    auto file = MakeFile();
    const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
    file->Write(hello.data(), hello.size());
    EXPECT_EQ(file->GetPosition(), 5u);
    EXPECT_EQ(file->GetLength(), 5u);
    // From 5 back by 2 gives 3, so the next read takes the last two bytes and ends at 5 again.
    EXPECT_EQ(file->Seek(-2, CFile::current), 3u);
    BYTE two[2] = {};
    EXPECT_EQ(file->Read(two, 2), 2u);
    EXPECT_EQ(two[0], 'l');
    EXPECT_EQ(file->Read(two, 2), 0u); // at the end: a short read, no error

    EXPECT_EQ(file->Seek(40, CFile::begin), 40u); // past the end is allowed
    file->Write(hello.data(), 1);
    Bytes expected = hello;
    // Bytes 5 to 39 were never written and must read as zero; the one byte written at 40 makes the
    // length 41.
    expected.resize(40, 0);
    expected.push_back('h');
    EXPECT_EQ(ReadAll(*file), expected);
    EXPECT_EQ(file->SeekToEnd(), 41u);
    // 41 - 42 would be -1. The refused seek must also leave the position where it was.
    EXPECT_THROW(file->Seek(-42, CFile::end), CFileException);
    EXPECT_EQ(file->GetPosition(), 41u);

    file->Close();
    EXPECT_FALSE(file->IsOpen());
    file->Close(); // closing twice is harmless
}

TEST_P(CFileTest, LargeTransfersCrossTheGrowthSteps) {
    auto file = MakeFile();
    Bytes bytes(100000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<BYTE>(i * 7);
    // 33 is no multiple of the memory file's growth step of 16, so the second write starts in the
    // middle of a step.
    file->Write(bytes.data(), 33);
    file->Write(bytes.data() + 33, bytes.size() - 33);
    EXPECT_EQ(ReadAll(*file), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CFileTest, ::testing::Values("posix", "memory"));

TEST(CPosixFileTest, OpenFailureAnswersFalseWithTheSystemsReason) {
    TempDir dir;
    CPosixFile file;
    // Starts as generic with error 0, so the checks below prove that Open filled it in.
    CFileException error(CFileException::generic, 0, {});
    EXPECT_FALSE(file.Open(dir.File("missing"), CPosixFile::modeRead, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(error.GetCause(), CFileException::fileNotFound);
    EXPECT_EQ(error.GetOsError(), ENOENT);
    EXPECT_EQ(error.GetFileName(), dir.File("missing"));
    EXPECT_EQ(std::string(error.what()), dir.File("missing") + ": No such file or directory");
    EXPECT_THROW(CPosixFile(dir.File("missing"), CPosixFile::modeRead), CFileException);
    EXPECT_THROW(CPosixFile(dir.File("no/such/dir"), CPosixFile::modeCreate), CFileException);
}

TEST(CPosixFileTest, CreateTruncatesAndReadOnlyRefusesWrites) {
    TempDir dir;
    const std::string path = dir.File("data.bin");
    {
        CPosixFile file(path, CPosixFile::modeCreate);
        file.Write("abcdef", 6);
    }
    {
        CPosixFile file(path, CPosixFile::modeRead);
        EXPECT_EQ(file.GetLength(), 6u);
        EXPECT_THROW(file.Write("x", 1), CFileException);
    }
    CPosixFile file(path, CPosixFile::modeCreate);
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CPosixFileTest, ReadRetriesShortReadsUntilTheEnd) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Sends 100 pieces of 3 bytes with pauses, so one read call on the pipe is likely to get only
    // part of the 300 bytes. Closing the write end is what gives the reader its end of file;
    // without it the read would wait forever.
    std::thread writer([out = pipeEnds[1]] {
        for (int i = 0; i < 100; ++i) {
            const BYTE piece[3] = {static_cast<BYTE>(i), 1, 2};
            if (::write(out, piece, sizeof piece) != 3)
                break;
            ::usleep(100);
        }
        ::close(out);
    });
    CPosixFile reader(pipeEnds[0], "pipe");
    Bytes bytes(400);
    EXPECT_EQ(reader.Read(bytes.data(), bytes.size()), 300u); // short only at the end
    writer.join();
    // Byte 297 is 99 * 3, the first byte of the last piece, which carries its index.
    EXPECT_EQ(bytes[297], 99);
    EXPECT_THROW(reader.Seek(0, CFile::begin), CFileException);
}

// A memory file whose allocations fail on demand.
class StarvedMemFile final : public CMemFile {
public:
    using CMemFile::CMemFile;
    bool starve = false;

protected:
    // A null result imitates an exhausted heap.
    BYTE* Alloc(std::size_t size) override { return starve ? nullptr : CMemFile::Alloc(size); }
    BYTE* Realloc(BYTE* buffer, std::size_t size) override {
        return starve ? nullptr : CMemFile::Realloc(buffer, size);
    }
};

TEST(CMemFileTest, AFailedGrowthThrowsAndKeepsTheContents) {
    StarvedMemFile file(4);
    // Three bytes fit the first step of 4; the next five need 8, which forces the growth that then
    // fails.
    file.Write("abc", 3);
    file.starve = true;
    EXPECT_THROW(file.Write("defgh", 5), std::bad_alloc);
    EXPECT_EQ(ReadAll(file), (Bytes{'a', 'b', 'c'}));
}

TEST(CMemFileTest, AttachAndDetachHandTheBlockOver) {
    auto* block = static_cast<BYTE*>(std::malloc(4));
    std::memcpy(block, "wxyz", 4);
    CMemFile file;
    file.Attach(block, 4);
    EXPECT_EQ(file.GetLength(), 4u);
    EXPECT_EQ(ReadAll(file), (Bytes{'w', 'x', 'y', 'z'}));
    file.SeekToEnd();
    EXPECT_THROW(file.Write("!", 1), std::bad_alloc); // an attached block without growth
    // Detach must return the very same block and leave the file empty; from here on the test owns
    // the block and frees it.
    EXPECT_EQ(file.Detach(), block);
    EXPECT_EQ(file.GetLength(), 0u);
    std::free(block);
}

TEST(CFailingFileTest, FailsWritesReadsAndFlushOnDemand) {
    CFailingFile file;
    file.FailWritesAfter(5);
    file.Write("abc", 3);
    try {
        // Three of the five allowed bytes are used, so "de" is still stored before the throw, as
        // on a disk that fills up partway.
        file.Write("defg", 4);
        ADD_FAILURE() << "the write past the mark succeeded";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.GetCause(), CFileException::diskFull);
        EXPECT_EQ(error.GetOsError(), ENOSPC);
    }
    EXPECT_EQ(std::string(file.Data().begin(), file.Data().end()), "abcde");
    EXPECT_THROW(file.Write("h", 1), CFileException);

    file.FailReadsAfter(3);
    file.SeekToBegin();
    BYTE bytes[8];
    EXPECT_EQ(file.Read(bytes, 2), 2u);
    // Two of three bytes are used up, so a request for two more crosses the mark.
    EXPECT_THROW(file.Read(bytes, 2), CFileException);
    EXPECT_THROW(file.Read(bytes, 1), CFileException); // and every read after it

    file.Flush();
    file.FailFlush();
    EXPECT_THROW(file.Flush(), CFileException);
    file.Abort();
    file.Close();
    // Abort followed by Close counts as a single close.
    EXPECT_EQ(file.CloseCount(), 1);
}

TEST(CFailingFileTest, AShortReadAtTheEndIsNoFailure) {
    CFailingFile file;
    file.Write("abcd", 4);
    file.SeekToBegin();
    // The mark equals the data size. Asking for 16 bytes does not trip it, because only the 4
    // delivered bytes count.
    file.FailReadsAfter(4);
    BYTE bytes[16];
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
}

} // namespace
